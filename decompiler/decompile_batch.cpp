#include "decompiler/decompile_batch.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "run_control/batch_bracket.h"
#include "run_control/ordered_jobs.h"
#include "run_control/workspace_settings.h"
#include "decompiler/file_decompiler.h"
#include "platform/folder_listing.h"
#include "platform/folder_tree.h"
#include "platform/input_file.h"
#include "platform/latin_case.h"
#include "platform/text_writer.h"
#include "platform/utf8_path.h"

namespace scrivolt {

namespace {

using DecompileFile = void (*)(platform::ByteSource&, platform::TextSink&, const DecompileServices&);

// A script written to its temporary file, waiting for its turn to replace the
// previous one.
struct PreparedScript {
    std::unique_ptr<platform::TextWriter> Script;
    bool KeepPrevious = false;
    std::uint64_t TextMessages = 0;
};

// One pass: every file of `src` that matches `pattern` becomes a script in
// `txt`, until the user asks the batch to stop. Before the first script is
// put in place, the folder's settings file records the setting it was made
// with, while `recordSetting` says it does not yet.
void RunPass(BatchBracket& bracket, BatchHost& host, const std::filesystem::path& workDir,
             const platform::FolderTree& tree, std::string_view pattern, std::string_view noneLine,
             DecompileFile decompile, bool ansiShift, OrderedJobs jobs, bool& recordSetting,
             bool (*holdsText)(std::string_view), DecompileSummary& summary) {
    const std::filesystem::path source = workDir / "src";
    const std::filesystem::path target = workDir / "txt";
    const std::vector<std::string> names = platform::TreeMatches(tree, pattern);
    if (names.empty()) host.AppendLine(noneLine);
    // Each thread's write buffers are kept from file to file.
    std::vector<platform::WriterRoom> rooms(std::max(1u, jobs.Jobs));
    RunOrderedJobs<PreparedScript>(
        names.size(), jobs, host, [&](std::size_t) { return bracket.MayBeginNextFile(); },
        [&](std::size_t i, platform::LogSink& log, unsigned worker) {
            const std::string& name = names[i];
            log.AppendLine(platform::UpperLatin(name));
            platform::InputFile input(platform::PathInTree(source, name));
            PreparedScript prepared;
            // The script's folder in txt mirrors the file's in src.
            const std::filesystem::path scriptPath = platform::PathInTree(target, name + ".txt");
            platform::StagingFolder folder =
                platform::OpenFolderInTree(target, platform::FolderInTree(name), scriptPath);
            prepared.Script = std::make_unique<platform::TextWriter>(scriptPath, rooms[worker], std::move(folder));
            TextMessageCount textMessages{holdsText};
            decompile(input, *prepared.Script,
                      DecompileServices{log, ansiShift, holdsText != nullptr ? &textMessages : nullptr});
            input.Close();
            prepared.TextMessages = textMessages.Count;
            prepared.KeepPrevious = prepared.Script->FinishReportingTargetDiffers();
            return prepared;
        },
        [&](std::size_t i, PreparedScript& prepared) {
            const std::string scriptName = names[i] + ".txt";
            if (recordSetting) {
                RecordAnsiSetting(workDir, ansiShift);
                recordSetting = false;
            }
            // A script that differs may hold the translator's edits: kept, not lost.
            prepared.Script->PutInPlace(platform::PathInTree(target, scriptName + ".bak"), prepared.KeepPrevious);
            if (prepared.KeepPrevious)
                host.AppendLine(scriptName + ": прежний скрипт сохранён как " + scriptName + ".bak");
            summary.Scripts.push_back(scriptName);
            summary.TextMessages += prepared.TextMessages;
        });
}

}  // namespace

DecompileSummary RunDecompileBatchWithJobs(BatchHost& host, const std::filesystem::path& workDir, OrderedJobs jobs,
                                           bool (*holdsText)(std::string_view messageText)) {
    BatchBracket bracket(host, "Декомпиляция...");
    DecompileSummary summary;
    // The check box is disabled while the batch runs, so the option holds for all of it.
    const bool ansiShift = host.AnsiShift();
    platform::RequireFolder(workDir);
    platform::RequireFolder(workDir / "src");
    // A settings file that cannot be understood stops the batch before it writes anything.
    bool recordSetting = ReadWorkspaceSettings(workDir).AnsiShift != ansiShift;
    const platform::FolderTree tree = platform::WalkFolderTree(workDir / "src");
    for (const std::string& link : tree.Links) host.AppendLine(platform::SkippedLinkLine(link, "src"));
    RunPass(bracket, host, workDir, tree, "*.mes", "Нет MES файлов!", DecompileMesFile, ansiShift, jobs,
            recordSetting, holdsText, summary);
    RunPass(bracket, host, workDir, tree, "message_*.bin", "Нет BIN файлов!", DecompileBinFile, ansiShift, jobs,
            recordSetting, holdsText, summary);
    bracket.Finish();
    return summary;
}

void RunDecompileBatch(BatchHost& host, const std::filesystem::path& workDir) {
    RunDecompileBatchWithJobs(host, workDir, {});
}

DecompileSummary RunCountedDecompileBatch(BatchHost& host, const std::filesystem::path& workDir,
                                          bool (*holdsText)(std::string_view messageText)) {
    return RunDecompileBatchWithJobs(host, workDir, {}, holdsText);
}

}  // namespace scrivolt
