#include "lint/workspace_lint.h"

#include <algorithm>
#include <optional>

#include "lint/original_file.h"
#include "lint/report_text.h"
#include "platform/folder_listing.h"
#include "platform/folder_search.h"
#include "platform/input_file.h"
#include "platform/utf8_path.h"
#include "run_control/ordered_jobs.h"

namespace scrivolt::lint {

namespace {

// The whole file into `bytes`, whose storage is kept from file to file.
template <typename Buffer>
void ReadInto(const std::filesystem::path& path, Buffer& bytes) {
    platform::InputFile file(path);
    bytes.resize(static_cast<std::size_t>(file.Size()));
    file.ReadExact(bytes.data(), bytes.size());
    file.Close();
}

template <typename Count>
std::size_t Sum(const std::vector<ScriptLint>& scripts, Count count) {
    std::size_t total = 0;
    for (const ScriptLint& script : scripts) total += count(script.Result);
    return total;
}

// The lint logs nothing: its findings are its result.
class NoLog final : public platform::LogSink {
public:
    void AppendLine(std::string_view) override {}
};

}  // namespace

std::size_t WorkspaceLint::Errors() const { return Sum(Scripts, [](const ScriptResult& r) { return r.Errors; }); }
std::size_t WorkspaceLint::Warnings() const { return Sum(Scripts, [](const ScriptResult& r) { return r.Warnings; }); }
std::size_t WorkspaceLint::OriginalMessages() const {
    return Sum(Scripts, [](const ScriptResult& r) { return r.OriginalMessages; });
}
std::size_t WorkspaceLint::DifferingMessages() const {
    return Sum(Scripts, [](const ScriptResult& r) { return r.DifferingMessages; });
}

WorkspaceLint LintWorkspace(const std::filesystem::path& workDir, const std::vector<std::string>& names,
                            const LintOptions& options) {
    const std::filesystem::path scripts = workDir / "txt";
    const std::filesystem::path source = workDir / "src";
    platform::RequireFolder(workDir);
    platform::RequireFolder(scripts);
    // By name, as the folder search gives them, so that findings come by script.
    std::vector<std::string> chosen = names.empty() ? platform::FindMatches(scripts, "*.txt") : names;
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    const OriginalFinder originals(source);
    WorkspaceLint lint;
    // Each thread's memory is kept from script to script.
    std::vector<LintMemory> memories(std::max(1u, options.Jobs));
    NoLog noLog;
    RunOrderedJobs<ScriptLint>(
        chosen.size(), OrderedJobs{options.Jobs}, noLog, [](std::size_t) { return true; },
        [&](std::size_t i, platform::LogSink&, unsigned worker) {
            const std::string& name = chosen[i];
            LintMemory& memory = memories[worker];
            ReadInto(scripts / platform::PathFromUtf8(name), memory.ScriptText);
            const std::optional<OriginalFile> original = originals.Read(name, memory.OriginalBytes);
            return ScriptLint{name, LintScript(memory.ScriptText, original ? &*original : nullptr, options, &memory)};
        },
        [&](std::size_t, ScriptLint& script) { lint.Scripts.push_back(std::move(script)); });
    return lint;
}

}  // namespace scrivolt::lint
