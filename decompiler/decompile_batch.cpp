#include "decompiler/decompile_batch.h"

#include <string>
#include <string_view>

#include "run_control/batch_bracket.h"
#include "decompiler/file_decompiler.h"
#include "platform/folder_listing.h"
#include "platform/folder_search.h"
#include "platform/input_file.h"
#include "platform/latin_case.h"
#include "platform/text_writer.h"
#include "platform/utf8_path.h"

namespace scrivolt {

namespace {

using DecompileFile = void (*)(platform::ByteSource&, platform::TextSink&, const DecompileServices&);

// One pass: every file of `src` that matches `pattern` becomes a script in
// `txt`, until the user asks the batch to stop.
void RunPass(BatchBracket& bracket, BatchHost& host, const std::filesystem::path& workDir, std::string_view pattern,
             std::string_view noneLine, DecompileFile decompile, const DecompileServices& services) {
    const std::filesystem::path source = workDir / "src";
    const std::filesystem::path target = workDir / "txt";
    const std::vector<std::string> names = platform::FindMatches(source, pattern);
    if (names.empty()) host.AppendLine(noneLine);
    for (const std::string& name : names) {
        if (!bracket.MayBeginNextFile()) break;
        host.AppendLine(platform::UpperLatin(name));
        platform::InputFile input(source / platform::PathFromUtf8(name));
        const std::string scriptName = name + ".txt";
        platform::TextWriter script(target / platform::PathFromUtf8(scriptName));
        decompile(input, script, services);
        input.Close();
        // A script that differs may hold the translator's edits: kept, not lost.
        if (script.CloseKeepingPrevious(target / platform::PathFromUtf8(scriptName + ".bak"))) {
            host.AppendLine(scriptName + ": прежний скрипт сохранён как " + scriptName + ".bak");
        }
    }
}

}  // namespace

void RunDecompileBatch(BatchHost& host, const std::filesystem::path& workDir) {
    BatchBracket bracket(host, "Декомпиляция...");
    // The check box is disabled while the batch runs, so the option holds for all of it.
    const DecompileServices services{host, host.AnsiShift()};
    platform::RequireFolder(workDir);
    platform::RequireFolder(workDir / "src");
    RunPass(bracket, host, workDir, "*.mes", "Нет MES файлов!", DecompileMesFile, services);
    RunPass(bracket, host, workDir, "message_*.bin", "Нет BIN файлов!", DecompileBinFile, services);
    bracket.Finish();
}

}  // namespace scrivolt
