#include "compiler/compile_batch.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "run_control/batch_bracket.h"
#include "compiler/compile_state.h"
#include "compiler/script_compiler.h"
#include "platform/cp1251.h"
#include "platform/file_error.h"
#include "platform/folder_listing.h"
#include "platform/folder_search.h"
#include "platform/input_file.h"
#include "platform/latin_case.h"
#include "platform/output_file.h"
#include "platform/utf8_path.h"

namespace scrivolt {

namespace {

// The output of "abc.mes.txt" is "abc.mes": the name less its last four characters.
constexpr std::size_t ScriptSuffixLength = 4;

// Reads the script into `text`, whose storage is reused from file to file:
// pages already touched cost no faults, and only growth is zero-filled.
void LoadScript(const std::filesystem::path& path, std::string& text) {
    platform::InputFile file(path);
    text.resize(static_cast<std::size_t>(file.Size()));
    file.ReadExact(text.data(), text.size());
    file.Close();
}

// Where the field of a conversion error starts. The error's text is
// "'$FIELD' is not ...", FIELD upper-cased; the read position is then just
// past the tag or the EXT unit that held it, so the field is the last match
// of its text after the tag's "{".
std::size_t FieldStart(const CompileState& state, std::string_view message) {
    const std::string_view text(state.ScriptText);
    const std::size_t end = std::min(state.ScriptPos, text.size());
    const std::size_t open = text.rfind('{', end == 0 ? 0 : end - 1);
    const std::size_t lowest = open == std::string_view::npos ? 0 : open;
    std::string_view field;
    if (message.starts_with("'$")) {
        const std::size_t close = message.find('\'', 2);
        if (close != std::string_view::npos) field = message.substr(2, close - 2);
    }
    if (field.empty()) return end > lowest && text[end - 1] == '}' ? end - 1 : end;
    for (std::size_t start = end >= field.size() ? end - field.size() + 1 : 0; start-- > lowest;) {
        const std::string_view candidate = text.substr(start, field.size());
        if (std::equal(candidate.begin(), candidate.end(), field.begin(),
                       [](char a, char b) { return platform::UpperLatin(a) == b; })) {
            return start;
        }
    }
    return lowest;
}

// "txt/NAME.txt:LINE:COLUMN: " and the error's text, all in UTF-8.
std::string Located(const std::filesystem::path& script, const CompileState& state, std::string_view message) {
    const std::size_t start = FieldStart(state, message);
    const std::string_view before = std::string_view(state.ScriptText).substr(0, start);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = start - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    const std::u8string name = script.lexically_normal().generic_u8string();
    return std::string(name.begin(), name.end()) + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " +
           platform::Cp1251ToUtf8(message);
}

}  // namespace

CompileSummary RunCompileBatchWithSummary(BatchHost& host, const std::filesystem::path& workDir) {
    BatchBracket bracket(host, "Компиляция...");
    // The check box is disabled while the batch runs, so the option holds for all of it.
    const EncoderServices services{host, host.AnsiShift()};
    const std::filesystem::path source = workDir / "txt";
    const std::filesystem::path target = workDir / "dst";
    platform::RequireFolder(workDir);
    platform::RequireFolder(source);
    platform::EnsureFolder(target);
    const std::vector<std::string> names = platform::FindMatches(source, "*.txt");
    if (names.empty()) host.AppendLine("Файлов НЕТ!");
    CompileSummary summary;
    std::string script;
    for (const std::string& name : names) {
        if (!bracket.MayBeginNextFile()) break;
        const std::filesystem::path scriptPath = source / platform::PathFromUtf8(name);
        LoadScript(scriptPath, script);
        const std::string outputName = name.substr(0, name.size() - ScriptSuffixLength);
        host.AppendLine(platform::UpperLatin(outputName));
        platform::OutputFile output(target / platform::PathFromUtf8(outputName));
        // A message file is seldom larger than its script: room for that much
        // spares the image its copies while it grows.
        output.Buffer().Reserve(script.size());
        CompileState state(std::move(script), output.Buffer());
        try {
            CompileScript(state, services);
        } catch (const platform::ConversionError& error) {
            throw platform::ConversionError(Located(scriptPath, state, error.what()));
        }
        script = std::move(state.ScriptText);
        summary.Irregular = summary.Irregular || state.CountMismatch || state.TooLarge;
        // An output that would not read back is not written: the previous file stays.
        if (!state.TooLarge) output.Close();
        host.ScriptCompiled(name);
    }
    bracket.Finish();
    return summary;
}

void RunCompileBatch(BatchHost& host, const std::filesystem::path& workDir) {
    (void)RunCompileBatchWithSummary(host, workDir);
}

}  // namespace scrivolt
