#include "compiler/compile_batch.h"

#include <string>
#include <vector>

#include "run_control/batch_bracket.h"
#include "compiler/compile_state.h"
#include "compiler/script_compiler.h"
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

void RunCompileBatch(BatchHost& host, const std::filesystem::path& workDir) {
    BatchBracket bracket(host, "Компиляция...");
    // The check box is disabled while the batch runs, so the option holds for all of it.
    const EncoderServices services{host, host.AnsiShift()};
    const std::filesystem::path source = workDir / "txt";
    const std::filesystem::path target = workDir / "dst";
    const std::vector<std::string> names = platform::FindMatches(source, "*.txt");
    if (names.empty()) host.AppendLine("Файлов НЕТ!");
    std::string script;
    for (const std::string& name : names) {
        if (!bracket.MayBeginNextFile()) break;
        LoadScript(source / platform::PathFromUtf8(name), script);
        const std::string outputName = name.substr(0, name.size() - ScriptSuffixLength);
        host.AppendLine(platform::UpperLatin(outputName));
        platform::OutputFile output(target / platform::PathFromUtf8(outputName));
        // A message file is seldom larger than its script: room for that much
        // spares the image its copies while it grows.
        output.Buffer().Reserve(script.size());
        CompileState state(std::move(script), output.Buffer());
        CompileScript(state, services);
        script = std::move(state.ScriptText);
        output.Close();
    }
    bracket.Finish();
}

}  // namespace scrivolt
