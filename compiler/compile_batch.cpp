#include "compiler/compile_batch.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "run_control/batch_bracket.h"
#include "compiler/compile_state.h"
#include "compiler/conversion_error_place.h"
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
            const std::u8string script = scriptPath.lexically_normal().generic_u8string();
            throw platform::ConversionError(std::string(script.begin(), script.end()) + ":" +
                                            LocateConversionError(state, error.what()));
        }
        script = std::move(state.ScriptText);
        summary.Irregular = summary.Irregular || state.CountMismatch || state.TooLarge;
        // An output that would not read back is not written: the previous file stays.
        if (!state.TooLarge) output.Close();
    }
    bracket.Finish();
    return summary;
}

void RunCompileBatch(BatchHost& host, const std::filesystem::path& workDir) {
    (void)RunCompileBatchWithSummary(host, workDir);
}

}  // namespace scrivolt
