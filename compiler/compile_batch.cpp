#include "compiler/compile_batch.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run_control/batch_bracket.h"
#include "run_control/memory_budget.h"
#include "run_control/ordered_jobs.h"
#include "compiler/compile_state.h"
#include "compiler/conversion_error_place.h"
#include "compiler/script_compiler.h"
#include "platform/cp1251.h"
#include "platform/file_error.h"
#include "platform/folder_listing.h"
#include "platform/folder_tree.h"
#include "platform/input_file.h"
#include "platform/latin_case.h"
#include "platform/seekable_buffer.h"
#include "platform/target_comparison.h"
#include "platform/temporary_output.h"
#include "platform/utf8_path.h"

namespace scrivolt {

namespace {

// The output of "abc.mes.txt" is "abc.mes": the name less its last four characters.
constexpr std::size_t ScriptSuffixLength = 4;

// A script's memory in bytes per byte of the script: the compile holds the
// script and a window of the image; the gate in front of it holds the lint's
// own on top.
constexpr unsigned ForcedCompileCost = 1;
constexpr unsigned GatedCompileCost = 2;

// Reads the script into the first bytes of `text`, whose storage is reused
// from file to file and returns its size. Pages already touched cost no
// faults, and the text never shrinks, so that only growth past the largest
// script so far is zero-filled. Room too small for the script is let go first
// rather than copied into the new, and the new room has a quarter to spare,
// so that a run of scripts of about the same size does not take new room for
// each one that is a little larger (untouched room costs no memory).
std::size_t LoadScript(const std::filesystem::path& path, std::string& text) {
    platform::InputFile file(path);
    const auto size = static_cast<std::size_t>(file.Size());
    if (size > text.capacity()) {
        std::string().swap(text);
        text.reserve(size + size / 4);
    }
    if (size > text.size()) text.resize(size);
    file.ReadExact(text.data(), size);
    file.Close();
    return size;
}

// A large script's room goes with its file: kept, it would hold that much
// memory on every job however few large scripts run at once.
struct LargeScriptRoom {
    std::string& Script;
    bool Large;
    ~LargeScriptRoom() {
        if (Large) std::string().swap(Script);
    }
};

// Ends an image's spilling when its file's work ends, by an error too, so
// that the image never keeps a pointer to an output that is gone.
struct SpillEnd {
    platform::SeekableBuffer& Image;
    ~SpillEnd() { Image.Clear(); }
};

// A message file stored in its temporary file, waiting for its turn.
struct PreparedMessageFile {
    std::unique_ptr<platform::TemporaryOutput> Output;
    bool CountMismatch = false;
    bool TooLarge = false;
    bool Unchanged = false;  // the target holds exactly these bytes: nothing to put in place
    bool Refused = false;    // the gate kept the script from being compiled
};

// The file that the output will replace, for the image to compare itself
// with; none when it cannot be read (a folder, a file without read
// permission), which the output's own steps then report as before.
std::optional<platform::TargetComparison> CompareWith(const std::filesystem::path& target,
                                                      std::unique_ptr<char[]>& scratch) {
    try {
        return std::optional<platform::TargetComparison>(std::in_place, target, std::move(scratch));
    } catch (const platform::FileError&) {
        return std::nullopt;
    }
}

}  // namespace

CompileSummary RunCompileBatchWithJobs(BatchHost& host, const std::filesystem::path& workDir, OrderedJobs jobs,
                                       ScriptGate* gate) {
    BatchBracket bracket(host, "Компиляция...");
    // The check box is disabled while the batch runs, so the option holds for all of it.
    const bool ansiShift = host.AnsiShift();
    const std::filesystem::path source = workDir / "txt";
    const std::filesystem::path target = workDir / "dst";
    platform::RequireFolder(workDir);
    platform::RequireFolder(source);
    platform::EnsureFolder(target);
    const platform::FolderTree tree = platform::WalkFolderTree(source);
    for (const std::string& link : tree.Links) host.AppendLine(platform::SkippedLinkLine(link, "txt"));
    const std::vector<std::string> names = platform::TreeMatches(tree, "*.txt");
    if (names.empty()) host.AppendLine("Файлов НЕТ!");
    // Each thread's script and image window are reused from file to file:
    // pages already touched cost no faults.
    std::vector<std::string> scripts(std::max(1u, jobs.Jobs));
    std::vector<platform::SeekableBuffer> images(std::max(1u, jobs.Jobs));
    std::vector<std::unique_ptr<char[]>> scratches(std::max(1u, jobs.Jobs));  // for reading the targets
    const FileCosts costs = CostsOfFiles(source, names, gate != nullptr ? GatedCompileCost : ForcedCompileCost);
    CompileSummary summary;
    RunOrderedJobs<PreparedMessageFile>(
        names.size(), jobs, host, [&](std::size_t) { return bracket.MayBeginNextFile(); },
        [&](std::size_t i, platform::LogSink& log, unsigned worker, FileReservation& reservation) {
            const std::string& name = names[i];
            std::string& script = scripts[worker];
            const LargeScriptRoom room{script, !MemoryBudget::KeepsRooms(costs.Each[i])};
            const std::filesystem::path scriptPath = platform::PathInTree(source, name);
            const std::size_t scriptSize = LoadScript(scriptPath, script);
            const std::string outputName = name.substr(0, name.size() - ScriptSuffixLength);
            log.AppendLine(platform::UpperLatin(outputName));
            PreparedMessageFile prepared;
            if (gate != nullptr && !gate->Admit(worker, name, std::string_view(script.data(), scriptSize), log, reservation)) {
                prepared.Refused = true;
                return prepared;
            }
            // The message file's folder in dst mirrors the script's in txt.
            const std::filesystem::path outputPath = platform::PathInTree(target, outputName);
            prepared.Output = std::make_unique<platform::TemporaryOutput>(
                outputPath, platform::OpenFolderInTree(target, platform::FolderInTree(outputName), outputPath));
            platform::SeekableBuffer& image = images[worker];
            // The image goes to the temporary file as it is built: memory holds
            // the script and a window of the image, not the image whole. An
            // image equal to the file already there is not written at all.
            std::optional<platform::TargetComparison> previous = CompareWith(outputPath, scratches[worker]);
            image.SpillInto(*prepared.Output, previous ? &*previous : nullptr);
            const SpillEnd spillEnd{image};
            CompileState state(std::move(script), scriptSize, image);
            try {
                CompileScript(state, EncoderServices{log, ansiShift});
            } catch (const platform::ConversionError& error) {
                const std::u8string path = scriptPath.lexically_normal().generic_u8string();
                throw platform::ConversionError(std::string(path.begin(), path.end()) + ":" +
                                                LocateConversionError(state, error.what()));
            }
            script = std::move(state.ScriptText);
            prepared.CountMismatch = state.CountMismatch;
            prepared.TooLarge = state.TooLarge;
            // An output that would not read back is not put in place: the
            // previous file stays, and the temporary file is removed with its
            // output.
            if (!prepared.TooLarge) {
                prepared.Unchanged = image.FinishReportingUnchanged();
                if (prepared.Unchanged) prepared.Output->Discard();
                else prepared.Output->Close();
            }
            if (previous) {
                previous->Release();
                scratches[worker] = previous->ReleaseScratch();
            }
            return prepared;
        },
        [&](std::size_t, PreparedMessageFile& prepared) {
            summary.Irregular = summary.Irregular || prepared.CountMismatch || prepared.TooLarge || prepared.Refused;
            if (prepared.Output && !prepared.TooLarge && !prepared.Unchanged) prepared.Output->Commit();
        },
        &costs);
    bracket.Finish();
    return summary;
}

CompileSummary RunCompileBatchWithSummary(BatchHost& host, const std::filesystem::path& workDir) {
    return RunCompileBatchWithJobs(host, workDir, {});
}

void RunCompileBatch(BatchHost& host, const std::filesystem::path& workDir) {
    (void)RunCompileBatchWithSummary(host, workDir);
}

}  // namespace scrivolt
