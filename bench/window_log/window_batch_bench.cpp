// window-batch-bench [--runs N]: the window's decompile against the command
// line's, on the same folder of 40 tag-dense message files. The window's
// batch runs through MainWindowController over a view that keeps its log as
// both windows do (LogLines), in this process; the command line's is
// `scrivolt-cli decompile -j 1`, started as a user starts it. Runs are taken
// in turns and the medians compared (target: at most 1.2). The process's
// resident memory after the 9th window run is set against that after the
// first: the log the window holds is bounded, so the two should be close.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "app/window_controller/log_lines.h"
#include "app/window_controller/main_window_controller.h"
#include "app/window_controller/main_window_view.h"
#include "app/window_controller/window_batches.h"
#include "bench/support/bench_corpus.h"
#include "tests/support/workspace.h"

namespace {

namespace generator = scrivolt::generator;

constexpr int FileCount = 40;
constexpr int MemoryRuns = 9;
constexpr double RatioBar = 1.2;

// A window without a toolkit: it keeps the log as the views do and has no
// events to handle.
class LogKeepingView final : public scrivolt::MainWindowView {
public:
    void AppendLogLines(std::string_view lines) override { Log.Append(lines); }
    void ProcessMessages() override {}
    bool AnsiShiftChecked() const override { return false; }
    void SetAnsiShiftChecked(bool) override {}
    void SetStartControlsEnabled(bool) override {}
    void SetCloseCaption(std::string_view) override {}
    void FocusCloseButton() override {}
    void CloseWindow() override {}
    void SetFixEnabled(bool) override {}
    void SetTitle(std::string_view) override {}
    std::optional<std::filesystem::path> AskForFolder(const std::filesystem::path&) override { return std::nullopt; }
    scrivolt::WindowPlacement Placement() const override { return {}; }
    std::vector<scrivolt::ScreenArea> Screens() const override { return {}; }
    void ShowAt(const scrivolt::WindowPlacement&) override {}
    void ShowCentred() override {}
    void ShowError(std::string_view, std::string_view text) override {
        throw std::runtime_error("the window's batch failed: " + std::string(text));
    }

    scrivolt::LogLines Log;
};

// The corpus's mix of containers and .mes files, tag-dense, FileCount of them.
void WriteFolder(const std::filesystem::path& src) {
    std::filesystem::create_directories(src);
    std::filesystem::create_directories(src.parent_path() / "txt");
    std::filesystem::create_directories(src.parent_path() / "dst");
    bench::BuildCorpusOfFiles(src, FileCount, generator::Content::Coverage, false);
}

// This process's resident size, in megabytes.
double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    throw std::runtime_error("no VmRSS in /proc/self/status");
}

}  // namespace

int main(int argc, char** argv) {
    try {
        int runs = 5;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
            else throw std::runtime_error(std::string("usage: window-batch-bench [--runs N]"));
        }
        const testing_support::Workspace folder(false);
        const std::filesystem::path& root = folder.Root();
        WriteFolder(root / "src");
        const std::vector<std::string> cli = {SCRIVOLT_CLI_PATH, "decompile", "-j", "1"};
        // A first run of each, untimed, so that both meet the previous run's scripts.
        if (bench::RunTimed(cli, root, root / "log.txt").ExitCode != 0) throw std::runtime_error("scrivolt-cli failed");

        LogKeepingView view;
        scrivolt::MainWindowController window(view, scrivolt::WindowBatches(), root);
        window.FormCreate();
        const auto runWindow = [&] { window.ButtonDECClick(); };
        std::vector<double> windowSeconds;
        std::vector<double> cliSeconds;
        double afterFirst = 0;
        double afterLast = 0;
        const int total = std::max(runs, MemoryRuns);
        for (int run = 1; run <= total; ++run) {
            if (run <= runs) {
                const bench::ProgramRun ran = bench::RunTimed(cli, root, root / "log.txt");
                if (ran.ExitCode != 0) throw std::runtime_error("scrivolt-cli failed");
                cliSeconds.push_back(ran.Seconds);
                windowSeconds.push_back(bench::Seconds(runWindow));
            } else {
                runWindow();
            }
            if (run == 1) afterFirst = ResidentMegabytes();
            if (run == MemoryRuns) afterLast = ResidentMegabytes();
        }
        const double windowMedian = bench::Median(windowSeconds);
        const double cliMedian = bench::Median(cliSeconds);
        const double ratio = windowMedian / cliMedian;
        std::printf("%d tag-dense files (%.1f MB), median of %d runs in turns\n", FileCount,
                    bench::Megabytes(bench::TotalSize(bench::FilesOf(root / "src"))), runs);
        std::printf("window's decompile %8.3f s   scrivolt-cli decompile -j 1 %8.3f s   ratio %.2f (target <= %.1f)\n",
                    windowMedian, cliMedian, ratio, RatioBar);
        std::printf("window's log: %zu lines held, %zu dropped, %zu chunks\n", view.Log.Count(), view.Log.DroppedCount(),
                    view.Log.ChunkCount());
        std::printf("resident memory after 1 run %7.1f MB, after %d runs %7.1f MB\n", afterFirst, MemoryRuns, afterLast);
        return ratio <= RatioBar ? 0 : 1;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "window-batch-bench: %s\n", failure.what());
        return 2;
    }
}
