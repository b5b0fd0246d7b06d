#include "lint/original_file.h"

#include <algorithm>

#include "decompiler/file_decompiler.h"
#include "lint/ansi_shift.h"
#include "platform/folder_search.h"
#include "platform/folder_tree.h"
#include "platform/input_file.h"
#include "platform/log_sink.h"
#include "platform/text_sink.h"
#include "platform/utf8_path.h"

namespace scrivolt::lint {

namespace {

constexpr std::string_view ScriptSuffix = ".txt";

std::optional<MessageFileKind> KindOf(std::string_view name) {
    // The decompile batch's patterns.
    if (platform::MatchesWildcard("message_*.bin", name)) return MessageFileKind::BinContainer;
    if (platform::MatchesWildcard("*.mes", name)) return MessageFileKind::MesBlock;
    return std::nullopt;
}

}  // namespace

// names_ walks source_ rather than the parameter, which is moved from by then; this relies on
// source_ being declared first.
OriginalFinder::OriginalFinder(std::filesystem::path source)
    : source_(std::move(source)), names_(platform::WalkFolderTree(source_).Files) {
    // The binary search in Find needs this order.
    std::sort(names_.begin(), names_.end());
}

std::optional<OriginalPlace> OriginalFinder::Find(std::string_view scriptName) const {
    if (scriptName.size() <= ScriptSuffix.size()) return std::nullopt;
    // Cut by length alone, so the name must end in the suffix: "a/b.mes.txt" gives "a/b.mes",
    // which must be in names_ exactly.
    const std::string_view name = scriptName.substr(0, scriptName.size() - ScriptSuffix.size());
    const auto kind = KindOf(platform::NameInTree(name));
    if (!kind || !std::binary_search(names_.begin(), names_.end(), name)) return std::nullopt;
    return OriginalPlace{platform::PathInTree(source_, name), *kind};
}

std::optional<OriginalFile> OriginalFinder::Original(std::string_view scriptName) const {
    std::optional<OriginalPlace> place = Find(scriptName);
    if (!place) return std::nullopt;
    return OriginalFile(std::move(place->Path), place->Kind);
}

void OriginalFile::Decompile(bool ansiShift, std::string& script, FileReservation* reservation) const {
    if (path_.empty()) DecompileInMemory(bytes_, kind_, ansiShift, script, reservation);
    else DecompileFile(path_, kind_, ansiShift, script, reservation);
}

namespace {

// Thrown by the comparing sink at the first difference: what follows cannot
// change the answer.
struct Differs {};

// Compares the decompiled text, made without the shift, with the script as
// it comes.
class ComparingSink final : public platform::TextSink {
public:
    ComparingSink(std::string_view script, bool ansiShift) : script_(script), ansiShift_(ansiShift) {}
    void Write(std::string_view text) override {
        // compared_ stays within the script's size, so the subtraction cannot wrap. With 8 of 10
        // bytes compared, a piece of 3 exceeds the 2 left and ends the run.
        if (text.size() > script_.size() - compared_) throw Differs{};
        const std::string_view own = script_.substr(compared_, text.size());
        if (ansiShift_ ? !ReadsAsShifted(own, text) : own != text) throw Differs{};
        compared_ += text.size();
    }
    bool ReachedEnd() const { return compared_ == script_.size(); }

private:
    std::string_view script_;
    bool ansiShift_;
    std::size_t compared_ = 0;
};

}  // namespace

// Only Differs becomes false; a read error passes on to the caller.
bool OriginalFile::ReadsAs(std::string_view script, bool ansiShift) const {
    ComparingSink sink(script, ansiShift);
    try {
        if (path_.empty()) {
            DecompileInMemory(bytes_, kind_, false, sink);
        } else {
            platform::SilentLog noLog;
            platform::InputFile input(path_);
            const DecompileServices services{noLog, false};
            if (kind_ == MessageFileKind::BinContainer) DecompileBinFile(input, sink, services);
            else DecompileMesFile(input, sink, services);
            input.Close();
        }
    } catch (const Differs&) {
        return false;
    }
    return sink.ReachedEnd();
}

}  // namespace scrivolt::lint
