// window-log-bench [--lines N] [--runs N]: times a batch that logs N lines
// (500,000 by default) in the Qt window, offscreen, against the same batch
// logging through the command line's path (standard output, redirected to a
// file). Two shapes: one file that logs every line, as a damaged file does,
// and files of 100 lines each. Each figure is the best of a few runs; the
// window's time per line should stay within a few times the command line's.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/window_qt/form_main.h"
#include "platform/standard_stream.h"
#include "run_control/batch_bracket.h"
#include "run_control/batch_host.h"
#include "tests/support/workspace.h"

namespace {

using Clock = std::chrono::steady_clock;

// The command line's host, as scrivolt-cli has it: lines to standard output,
// written out at each pump.
class StreamHost final : public scrivolt::BatchHost {
public:
    explicit StreamHost(platform::StandardStream& output) : output_(output) {}
    void AppendLine(std::string_view line) override {
        output_.Write(line);
        output_.Write("\n");
    }
    void ProcessMessages() override { output_.Flush(); }
    bool AnsiShift() const override { return false; }
    scrivolt::RunState& Run() override { return run_; }

private:
    platform::StandardStream& output_;
    scrivolt::RunState run_;
};

// Lines shaped like the decoder's reports, Cyrillic included.
std::vector<std::string> MakeLines(std::size_t count) {
    std::vector<std::string> lines;
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(std::to_string(i % 65536) + ": Неизвестный код FF" + std::to_string(10 + i % 90) +
                        ", проверяй исходник!");
    return lines;
}

// A batch with the real bracket: `perFile` lines between pumps.
scrivolt::BatchFunction LoggingBatch(const std::vector<std::string>& lines, std::size_t perFile) {
    return [&lines, perFile](scrivolt::BatchHost& host, const std::filesystem::path&) {
        scrivolt::BatchBracket bracket(host, "Декомпиляция...");
        for (std::size_t at = 0; at < lines.size(); at += perFile) {
            if (!bracket.MayBeginNextFile()) break;
            const std::size_t end = std::min(lines.size(), at + perFile);
            for (std::size_t i = at; i < end; ++i) host.AppendLine(lines[i]);
        }
        bracket.Finish();
    };
}

double Seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

// Standard output goes to a file while the command line's host writes.
double TimeCommandLine(const scrivolt::BatchFunction& batch, const std::filesystem::path& file) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int target = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (saved < 0 || target < 0 || dup2(target, STDOUT_FILENO) < 0) throw std::runtime_error("cannot redirect standard output");
    close(target);
    const Clock::time_point start = Clock::now();
    {
        platform::StandardStream output(platform::StreamId::Output, platform::StreamContent::Utf8Text);
        StreamHost host(output);
        batch(host, ".");
    }
    const double seconds = Seconds(Clock::now() - start);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return seconds;
}

// From the click to the window shown with every line in its log (and in
// the scrivolt.log it keeps in `workDir`).
double TimeWindow(const scrivolt::BatchFunction& batch, std::size_t expectedLines, const std::filesystem::path& workDir) {
    scrivolt::TFormMain form({batch, batch}, workDir);
    form.show();
    QCoreApplication::processEvents();
    const Clock::time_point start = Clock::now();
    form.ButtonDEC->click();
    // The log redraws a little after the last lines came: the user sees them then.
    do QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    while (form.LOG->RepaintPending());
    QCoreApplication::processEvents();
    const double seconds = Seconds(Clock::now() - start);
    if (static_cast<std::size_t>(form.LOG->Lines().Count()) != expectedLines)
        throw std::runtime_error("the log holds " + std::to_string(form.LOG->Lines().Count()) + " lines, not " +
                                 std::to_string(expectedLines));
    return seconds;
}

std::size_t NumberAfter(int& i, int argc, char** argv) {
    if (i + 1 >= argc) throw std::runtime_error(std::string(argv[i]) + " needs a number");
    return static_cast<std::size_t>(std::stoul(argv[++i]));
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::size_t lineCount = 500000;
        std::size_t runs = 3;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--lines") == 0) lineCount = NumberAfter(i, argc, argv);
            else if (std::strcmp(argv[i], "--runs") == 0) runs = std::max<std::size_t>(1, NumberAfter(i, argc, argv));
            else throw std::runtime_error(std::string("unknown argument ") + argv[i]);
        }
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QApplication application(argc, argv);
        const testing_support::Workspace folder(false);
        const std::vector<std::string> lines = MakeLines(lineCount);

        std::printf("%zu log lines, best of %zu runs\n", lineCount, runs);
        for (const std::size_t perFile : {lineCount, std::size_t{100}}) {
            const scrivolt::BatchFunction batch = LoggingBatch(lines, perFile);
            double commandLine = 1e300;
            double window = 1e300;
            for (std::size_t run = 0; run < runs; ++run) {
                commandLine = std::min(commandLine, TimeCommandLine(batch, folder.Root() / "log.txt"));
                window = std::min(window, TimeWindow(batch, lineCount + 2, folder.Root()));
            }
            const double perLine = 1e6 / static_cast<double>(lineCount);
            std::printf("%-24s command line %8.3f s (%6.3f us/line)   window %8.3f s (%6.3f us/line)   ratio %.2f\n",
                        perFile == lineCount ? "one file of all lines:" : "files of 100 lines:", commandLine,
                        commandLine * perLine, window, window * perLine, window / commandLine);
        }
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "window-log-bench: %s\n", failure.what());
        return 1;
    }
}
