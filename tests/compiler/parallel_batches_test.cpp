// The decompile and compile batches with their files prepared on several
// threads: the log, the outputs, the failures and the summary must be exactly
// those of the one-by-one batch, file for file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "compiler/compile_batch.h"
#include "compiler/round_trip_check.h"
#include "decompiler/decompile_batch.h"
#include "tests/support/recording_host.h"
#include "tests/support/workspace.h"
#include "tools/message_generator/message_generator.h"

namespace scrivolt {
namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::RecordingHost;
using testing_support::Workspace;

// Canonical and damaged files of both kinds, so that files log lines of their own.
std::map<std::string, Bytes> MixedSources() {
    generator::Random random(20261218);
    const generator::GeneratorOptions options{false, 64 * 1024, 6, true, generator::Content::Coverage};
    std::map<std::string, Bytes> files;
    for (int i = 0; i < 14; ++i) {
        char name[32];
        const bool bin = i % 2 == 0;
        std::snprintf(name, sizeof name, bin ? "message_%02d.bin" : "file_%02d.mes", i);
        const generator::FileKind kind = bin ? generator::FileKind::Bin : generator::FileKind::Mes;
        files[name] = i % 3 == 0 ? generator::GenerateIrregularFile(random, kind, 8 * 1024)
                      : bin      ? generator::GenerateBinFile(random, options)
                                 : generator::GenerateMesFile(random, options);
    }
    return files;
}

// Every file of a folder of the workspace, by name.
std::map<std::string, Bytes> FilesIn(const Workspace& ws, const char* folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(ws.Path(folder)))
        files[entry.path().filename().string()] = ws.ReadFile(std::string(folder) + "/" + entry.path().filename().string());
    return files;
}

struct BatchRun {
    std::vector<std::string> Log;
    std::string Failure;  // with the workspace's path taken out
    bool Irregular = false;
    std::map<std::string, Bytes> Txt;
    std::map<std::string, Bytes> Dst;
};

enum class Batch { Decompile, Compile };

// Runs `batch` with `jobs` in a workspace that `prepare` fills.
template <typename Prepare>
BatchRun RunIn(Batch batch, unsigned jobs, Prepare prepare) {
    const Workspace ws;
    prepare(ws);
    RecordingHost host;
    BatchRun run;
    try {
        if (batch == Batch::Decompile) RunDecompileBatchWithJobs(host, ws.Root(), {jobs});
        else run.Irregular = RunCompileBatchWithJobs(host, ws.Root(), {jobs}).Irregular;
    } catch (const std::exception& failure) {
        run.Failure = failure.what();
        const std::string root = ws.Root().string();
        for (std::size_t at; (at = run.Failure.find(root)) != std::string::npos;) run.Failure.replace(at, root.size(), "WS");
        const std::string generic = testing_support::GenericUtf8(ws.Root());
        for (std::size_t at; (at = run.Failure.find(generic)) != std::string::npos;) run.Failure.replace(at, generic.size(), "WS");
    }
    run.Log = host.Log;
    run.Txt = FilesIn(ws, "txt");
    if (ws.Exists("dst")) run.Dst = FilesIn(ws, "dst");
    return run;
}

// Returns the one-by-one run, for what each case expects of it.
template <typename Prepare>
BatchRun ExpectSameForEveryJobCount(Batch batch, Prepare prepare, bool expectFailure) {
    const BatchRun one = RunIn(batch, 1, prepare);
    EXPECT_EQ(!one.Failure.empty(), expectFailure) << one.Failure;
    for (const unsigned jobs : {2u, 3u, 8u}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        const BatchRun many = RunIn(batch, jobs, prepare);
        EXPECT_EQ(many.Log, one.Log);
        EXPECT_EQ(many.Failure, one.Failure);
        EXPECT_EQ(many.Irregular, one.Irregular);
        EXPECT_TRUE(many.Txt == one.Txt);
        EXPECT_TRUE(many.Dst == one.Dst);
    }
    return one;
}

bool Logged(const BatchRun& run, const std::string& line) {
    return std::find(run.Log.begin(), run.Log.end(), line) != run.Log.end();
}

class ParallelBatches : public ::testing::Test {
protected:
    const std::map<std::string, Bytes> sources_ = MixedSources();

    void WriteSources(const Workspace& ws) const {
        for (const auto& [name, bytes] : sources_) ws.WriteFile("src/" + name, bytes);
    }
    // The sources decompiled one by one, as the translator's scripts.
    void WriteScripts(const Workspace& ws) const {
        WriteSources(ws);
        RecordingHost host;
        RunDecompileBatch(host, ws.Root());
    }
};

TEST_F(ParallelBatches, DecompileKeepsTheLogTheScriptsAndTheBackups) {
    const BatchRun one = ExpectSameForEveryJobCount(Batch::Decompile, [&](const Workspace& ws) {
        WriteSources(ws);
        // Edited scripts of two files: each is kept as .bak, with its log line.
        ws.WriteText("txt/file_03.mes.txt", "edited");
        ws.WriteText("txt/message_08.bin.txt", "edited");
    }, false);
    EXPECT_TRUE(Logged(one, "file_03.mes.txt: прежний скрипт сохранён как file_03.mes.txt.bak"));
    EXPECT_EQ(one.Txt.size(), sources_.size() + 2);
    EXPECT_GT(one.Log.size(), 3 * sources_.size()) << "the damaged files log lines of their own";
}

TEST_F(ParallelBatches, DecompileStopsAtTheFileThatFails) {
    const BatchRun one = ExpectSameForEveryJobCount(Batch::Decompile, [&](const Workspace& ws) {
        WriteSources(ws);
        // A folder that the pattern matches cannot be opened as a file.
        fs::create_directory(ws.Path("src/message_07.bin"));
    }, true);
    EXPECT_TRUE(one.Txt.count("message_06.bin.txt"));
    EXPECT_FALSE(one.Txt.count("message_08.bin.txt"));
}

TEST_F(ParallelBatches, CompileKeepsTheLogTheFilesAndTheSummary) {
    ExpectSameForEveryJobCount(Batch::Compile, [&](const Workspace& ws) { WriteScripts(ws); }, false);
}

TEST_F(ParallelBatches, CompileStopsAtTheScriptThatDoesNotConvert) {
    const BatchRun one = ExpectSameForEveryJobCount(Batch::Compile, [&](const Workspace& ws) {
        WriteScripts(ws);
        ws.WriteText("txt/message_06.bin.txt", "{BIN:0001}{MES:00G1}{/MES:0000}{/BIN}");
    }, true);
    EXPECT_EQ(one.Failure, "WS/txt/message_06.bin.txt:1:16: '$00G1' is not a valid integer value");
    EXPECT_TRUE(one.Dst.count("message_04.bin"));
    EXPECT_FALSE(one.Dst.count("message_08.bin"));
}

TEST_F(ParallelBatches, CompileReportsACountMismatchOfAnyFile) {
    const BatchRun one = ExpectSameForEveryJobCount(Batch::Compile, [&](const Workspace& ws) {
        WriteScripts(ws);
        ws.WriteText("txt/file_05.mes.txt", "{MES:0002}{@:0000}{/MES:0000}");
    }, false);
    EXPECT_TRUE(one.Irregular);
}

// The round-trip check: its lines, in order, and the file it stops at.
TEST_F(ParallelBatches, CheckGivesTheLinesOfTheOneByOneCheck) {
    for (const bool ansiShift : {false, true}) {
        for (const bool failing : {false, true}) {
            SCOPED_TRACE(std::string(ansiShift ? "shift" : "no shift") + (failing ? ", a file fails" : ""));
            const auto run = [&](unsigned jobs) {
                const Workspace ws;
                WriteSources(ws);
                if (failing) fs::create_directory(ws.Path("src/message_11.bin"));
                RecordingHost report;
                std::string failure;
                try {
                    RunRoundTripCheckWithJobs(ws.Root(), ansiShift, report, {jobs});
                } catch (const std::exception& error) {
                    failure = fs::path(error.what()).filename().string();
                }
                report.Log.push_back("failure: " + failure);
                return report.Log;
            };
            const std::vector<std::string> one = run(1);
            // Seven .mes files, then the containers before message_11.bin, then the failure.
            EXPECT_EQ(one.size(), failing ? 7u + 6 + 1 : sources_.size() + 1);
            for (const unsigned jobs : {2u, 8u}) EXPECT_EQ(run(jobs), one) << jobs << " jobs";
        }
    }
}

}  // namespace
}  // namespace scrivolt
