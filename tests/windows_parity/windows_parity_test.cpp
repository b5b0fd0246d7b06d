// The Windows programs, run under wine, against the Linux programs on the same
// inputs: every script, message file, extracted file, console byte and exit
// code must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/workspace.h"
#include "tests/unpacker/archive_builder.h"
#include "tools/message_generator/message_generator.h"
#include "tools/sample/sample_workspace.h"

namespace {

namespace fs = std::filesystem;
namespace generator = scrivolt::generator;
using testing_support::Bytes;
using testing_support::ProgramResult;
using testing_support::Workspace;

// A working folder's name with a space and letters outside any ANSI code page.
constexpr const char* WorkFolder = "Папка Ωμέγα";

// One platform's pair of programs. UnderWine decides how Run starts them: directly, or as an
// argument to wine.
struct Programs {
    fs::path Cli;
    fs::path Crateling;
    bool UnderWine;
};

const Programs LinuxPrograms{LINUX_CLI_PATH, LINUX_CRATELING_PATH, false};
const Programs WindowsPrograms{WINDOWS_CLI_PATH, WINDOWS_CRATELING_PATH, true};

// The command line that starts `program` of `programs` with `arguments`.
std::vector<std::string> Command(const Programs& programs, const fs::path& program, std::vector<std::string> arguments) {
    if (!programs.UnderWine) {
        arguments.insert(arguments.begin(), program.string());
        return arguments;
    }
    // wine makes host file names through the locale: UTF-8 whatever the caller has.
    arguments.insert(arguments.begin(), {"/usr/bin/env", "LC_ALL=C.UTF-8", WINE_PATH, program.string()});
    return arguments;
}

// On a loaded machine wine now and then ends a program before it has run:
// a failing status and not a byte on either stream. Such a start alone is
// made again, at most twice; each of these programs says why whenever it
// fails, so a program that ran is never run twice.
template <typename Start>
ProgramResult StartedUnderWine(const Programs& programs, Start start) {
    ProgramResult result = start();
    for (int again = 0; programs.UnderWine && again < 2 && result.ExitCode != 0 && result.Stdout.empty() &&
                        result.Stderr.empty();
         ++again) {
        std::fprintf(stderr, "wine ended the program with status %d before it ran; starting it again\n",
                     result.ExitCode);
        result = start();
    }
    return result;
}

ProgramResult Run(const Programs& programs, const fs::path& program, const std::vector<std::string>& arguments,
                  const fs::path& folder) {
    std::vector<std::string> command = Command(programs, program, arguments);
    const fs::path started = command.front();
    command.erase(command.begin());
    return StartedUnderWine(programs, [&] { return testing_support::RunProgram(started, command, folder); });
}

// The same with standard output on /dev/full, a disk with no room left.
ProgramResult RunIntoFullOutput(const Programs& programs, const fs::path& program,
                                const std::vector<std::string>& arguments, const fs::path& folder) {
    std::vector<std::string> shell{"-c", "exec \"$0\" \"$@\" >/dev/full"};
    const std::vector<std::string> command = Command(programs, program, arguments);
    shell.insert(shell.end(), command.begin(), command.end());
    return StartedUnderWine(programs, [&] { return testing_support::RunProgram("/bin/sh", shell, folder); });
}

// Every file below `root`, by its path inside it, with its bytes.
std::map<std::string, Bytes> Tree(const fs::path& root) {
    // An ordered map, so two trees holding the same files list their names in the same order,
    // whatever order the directory walk gave.
    std::map<std::string, Bytes> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        // Folders themselves are not recorded, so a folder without files takes no part in the
        // comparison.
        if (!item.is_regular_file()) continue;
        std::ifstream in(item.path(), std::ios::binary);
        // Keys are relative to the root, since the two trees lie in different places and their
        // full paths could never match.
        files[fs::relative(item.path(), root).generic_string()] =
            Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Compares names first, then contents, with the Linux tree as the expected one.
void ExpectSameTree(const fs::path& linux, const fs::path& windows) {
    const auto linuxFiles = Tree(linux);
    const auto windowsFiles = Tree(windows);
    // Two empty trees would compare equal and prove nothing.
    ASSERT_FALSE(linuxFiles.empty());
    std::vector<std::string> linuxNames, windowsNames;
    for (const auto& [name, bytes] : linuxFiles) linuxNames.push_back(name);
    for (const auto& [name, bytes] : windowsFiles) windowsNames.push_back(name);
    // Must stop here on a mismatch: the loop below looks up each Linux name with at(), which
    // throws for a name the Windows tree lacks.
    ASSERT_EQ(windowsNames, linuxNames);
    for (const auto& [name, bytes] : linuxFiles) {
        EXPECT_TRUE(windowsFiles.at(name) == bytes) << name << " differs";
    }
}

// The Linux result is the expected one; step names the command in a failure's output.
void ExpectSameResult(const ProgramResult& linux, const ProgramResult& windows, const std::string& step) {
    EXPECT_EQ(windows.ExitCode, linux.ExitCode) << step;
    EXPECT_EQ(windows.Stdout, linux.Stdout) << step;
    EXPECT_EQ(windows.Stderr, linux.Stderr) << step;
}

// The same input tree in two folders, one for each platform's programs.
class Twins {
public:
    Twins() {
        for (Workspace* space : {&linux_, &windows_}) fs::create_directories(space->Root() / WorkFolder);
    }
    // Writes the same bytes to both copies, making parent folders as needed. An existing file is
    // replaced, and the stream closes at the end of its statement, so a program started next finds
    // the whole file.
    void Write(const std::string& relative, const Bytes& bytes) const {
        for (const Workspace* space : {&linux_, &windows_}) {
            const fs::path path = space->Root() / WorkFolder / relative;
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    // Kept apart from the constructor because the crateling tests run without these folders.
    void MakeFolders() const {
        for (const char* folder : {"src/", "txt/", "dst/"}) {
            for (const Workspace* space : {&linux_, &windows_}) fs::create_directories(space->Root() / WorkFolder / folder);
        }
    }

    // Runs a program of each platform on its own copy, with the working
    // folder given relative to its parent, so that reports read alike.
    // Returns the Linux program's exit code.
    int RunScrivolt(const std::vector<std::string>& command) const {
        std::vector<std::string> arguments = command;
        arguments.insert(arguments.end(), {"-C", WorkFolder});
        const ProgramResult linux = Run(LinuxPrograms, LinuxPrograms.Cli, arguments, linux_.Root());
        ExpectSameResult(linux, Run(WindowsPrograms, WindowsPrograms.Cli, arguments, windows_.Root()), command.front());
        return linux.ExitCode;
    }
    int RunCrateling() const {
        const ProgramResult linux = Run(LinuxPrograms, LinuxPrograms.Crateling, {}, linux_.Root() / WorkFolder);
        ExpectSameResult(linux, Run(WindowsPrograms, WindowsPrograms.Crateling, {}, windows_.Root() / WorkFolder),
                         "crateling");
        return linux.ExitCode;
    }
    // Returns the Linux program's result.
    ProgramResult RunCratelingIntoFullOutput(const std::vector<std::string>& arguments) const {
        const ProgramResult linux =
            RunIntoFullOutput(LinuxPrograms, LinuxPrograms.Crateling, arguments, linux_.Root() / WorkFolder);
        ExpectSameResult(
            linux, RunIntoFullOutput(WindowsPrograms, WindowsPrograms.Crateling, arguments, windows_.Root() / WorkFolder),
            "crateling into a full disk");
        return linux;
    }
    void ExpectSameFiles() const { ExpectSameTree(linux_.Root(), windows_.Root()); }
    // A link at `relative` in each copy to a folder "outside" beside it that
    // holds `file`; wine shows the Windows program a reparse point.
    void LinkOutside(const std::string& relative, const std::string& file, const Bytes& bytes) const {
        for (const Workspace* space : {&linux_, &windows_}) {
            fs::create_directories(space->Root() / "outside");
            std::ofstream(space->Root() / "outside" / file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            fs::create_directory_symlink(space->Root() / "outside", space->Root() / WorkFolder / relative);
        }
    }
    bool OutsideHolds(std::size_t count) const {
        return Tree(linux_.Root() / "outside").size() == count && Tree(windows_.Root() / "outside").size() == count;
    }
    bool BothHave(const std::string& relative) const {
        return fs::is_regular_file(linux_.Root() / WorkFolder / relative) &&
               fs::is_regular_file(windows_.Root() / WorkFolder / relative);
    }

private:
    Workspace linux_{false};
    Workspace windows_{false};
};

// Decompile, compile and check; irregular files may end a compile or differ
// in the check, so only a workspace that round-trips is held to exit code 0.
void RunCycle(const Twins& twins, bool ansiShift, bool roundTrips) {
    const std::vector<std::string> shift = ansiShift ? std::vector<std::string>{"--ansi"} : std::vector<std::string>{};
    // All three commands run on the same folders, each starting from what the earlier ones left.
    // Output and exit codes are compared after each command, the files once after the last.
    for (const char* command : {"decompile", "compile", "check"}) {
        std::vector<std::string> arguments{command};
        arguments.insert(arguments.end(), shift.begin(), shift.end());
        const int exitCode = twins.RunScrivolt(arguments);
        // Checking the Linux code is enough, as RunScrivolt has already compared the Windows one
        // with it.
        if (roundTrips) {
            EXPECT_EQ(exitCode, 0) << command;
        }
    }
    twins.ExpectSameFiles();
}

// The parameter says whether the commands get --ansi.
class WindowsParityTest : public ::testing::TestWithParam<bool> {};

TEST_P(WindowsParityTest, SampleWorkspace) {
    Twins twins;
    twins.MakeFolders();
    for (const auto& file : scrivolt::sample::SampleFiles()) twins.Write("src/" + file.Name, file.Bytes);
    RunCycle(twins, GetParam(), true);
}

TEST_P(WindowsParityTest, GeneratedWorkspaces) {
    const bool ansiShift = GetParam();
    // Fixed seeds repeat the same files on each run. One Random feeds all the generator calls of a
    // seed, so reordering the Write calls changes the files' contents.
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        generator::Random random(seed);
        generator::GeneratorOptions options;
        options.AnsiShift = ansiShift;
        // Below the generator's 64 KiB block target, so the size forces no extra blocks in the
        // .bin file: (16384 + 65535) / 65536 is 1, and the block count stays the randomly drawn
        // one.
        options.TargetSize = 16 * 1024;
        Twins twins;
        twins.MakeFolders();
        twins.Write("src/canonical.mes", generator::GenerateMesFile(random, options));
        twins.Write("src/Диалог.mes", generator::GenerateMesFile(random, options));
        twins.Write("src/message_10.bin", generator::GenerateBinFile(random, options));
        options.Mix = generator::Content::Prose;
        twins.Write("src/prose.mes", generator::GenerateMesFile(random, options));
        twins.Write("src/irregular.mes", generator::GenerateIrregularFile(random, generator::FileKind::Mes, 4096));
        twins.Write("src/message_99.bin", generator::GenerateIrregularFile(random, generator::FileKind::Bin, 4096));
        // The irregular files need not round-trip, so the platforms must agree here but need not
        // exit with 0.
        RunCycle(twins, ansiShift, false);
    }
}

// The sample in folders, as Crateling extracts an archive: two files of one
// name, a folder name beyond ASCII; the scripts, message files and PO files
// land in the same trees, and every log names them alike.
TEST_P(WindowsParityTest, SampleInFolders) {
    Twins twins;
    twins.MakeFolders();
    const std::map<std::string, std::string> places = {{"dialog.mes", "msg/jp/talk/dialog.mes"},
                                                       {"mixed.mes", "msg/en/talk/dialog.mes"},
                                                       {"message_01.bin", "Меню/message_01.bin"}};
    for (const auto& file : scrivolt::sample::SampleFiles()) {
        const auto place = places.find(file.Name);
        twins.Write("src/" + (place == places.end() ? file.Name : place->second), file.Bytes);
    }
    RunCycle(twins, GetParam(), true);
    for (const char* command : {"lint", "export", "status"}) EXPECT_EQ(twins.RunScrivolt({command}), 0) << command;
    twins.ExpectSameFiles();
    for (const char* made : {"txt/msg/jp/talk/dialog.mes.txt", "dst/msg/en/talk/dialog.mes",
                             "dst/Меню/message_01.bin", "po/Меню/message_01.bin.po"})
        EXPECT_TRUE(twins.BothHave(made)) << made;
}

// A link to a folder under src is named and skipped alike by the commands
// that walk src, and nothing where it leads is read or written.
TEST(WindowsParity, ALinkInTheTreeIsSkippedAlike) {
    Twins twins;
    twins.MakeFolders();
    const Bytes names = [] {
        for (const auto& file : scrivolt::sample::SampleFiles())
            if (file.Name == "names.mes") return file.Bytes;
        return Bytes{};
    }();
    twins.Write("src/msg/names.mes", names);
    twins.LinkOutside("src/msg/link", "other.mes", names);
    for (const char* command : {"decompile", "check", "compile"}) EXPECT_EQ(twins.RunScrivolt({command}), 0) << command;
    twins.ExpectSameFiles();
    EXPECT_TRUE(twins.BothHave("dst/msg/names.mes"));
    EXPECT_TRUE(twins.OutsideHolds(1));
}

INSTANTIATE_TEST_SUITE_P(Shift, WindowsParityTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ansi" : "Plain"; });

TEST(WindowsParity, ErrorsEndBatchesAlike) {
    Twins twins;
    twins.MakeFolders();
    // A number that is not hexadecimal: the lint refuses the script, and
    // without it the compile ends with a conversion error.
    const std::string script = "{MES:00XZ}";
    twins.Write("txt/bad.mes.txt", Bytes(script.begin(), script.end()));
    // A folder named like an input cannot be opened as one.
    twins.Write("src/folder.mes/keep", {});
    EXPECT_EQ(twins.RunScrivolt({"compile"}), 3);
    EXPECT_EQ(twins.RunScrivolt({"compile", "--force"}), 1);
    EXPECT_EQ(twins.RunScrivolt({"decompile"}), 1);
    EXPECT_EQ(twins.RunScrivolt({"check"}), 1);
    EXPECT_EQ(twins.RunScrivolt({"frobnicate"}), 2);
    twins.ExpectSameFiles();
}

TEST(WindowsParity, CratelingExtraction) {
    namespace archive = crateling_testing;
    const Bytes a = testing_support::HexBytes("00 80 FF 00 28 45 4C 4C 4F FF FF 00 00 80");
    const Bytes withControlBytes = testing_support::HexBytes("1A 0D 0A 0A 00 FF 1A");
    // "a.mes\\c.mes" needs a folder where the file a.mes is: the same line, reason included, on both.
    archive::DirectorySection section{
        "msg", {{0, "a.mes"}, {1, "sub\\b.mes"}, {3, "..\\escape.mes"}, {4, "Имя.mes"}, {5, "a.mes\\c.mes"}}};
    const Bytes directory = archive::BuildDirectory({section});
    for (const bool withSubFolder : {true, false}) {
        SCOPED_TRACE(withSubFolder ? "sub exists" : "sub missing");
        Twins twins;
        twins.Write("arc.arc", archive::Gzip(directory));
        twins.Write("msg.arc", archive::BuildMessageArchive({a, withControlBytes, a, a, withControlBytes, a}));
        if (withSubFolder) twins.Write("sub/old.mes", a);
        EXPECT_EQ(twins.RunCrateling(), 3);  // a missing sub is made; the unsafe name is skipped
        twins.ExpectSameFiles();
    }
}

// Lines that cannot be written fail the run alike, and the files are still written.
TEST(WindowsParity, CratelingIntoAFullStandardOutput) {
    const Bytes a = testing_support::HexBytes("00 80 FF 00 28 45 4C 4C 4F FF FF 00 00 80");
    const crateling_testing::DirectorySection section{"msg", {{0, "a.mes"}, {1, "Имя.mes"}}};
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"list"}, std::vector<std::string>{"--version"}}) {
        SCOPED_TRACE(arguments.empty() ? "extract" : arguments.front());
        Twins twins;
        twins.Write("arc.arc", crateling_testing::Gzip(crateling_testing::BuildDirectory({section})));
        twins.Write("msg.arc", crateling_testing::BuildMessageArchive({a, a}));
        const ProgramResult linux = twins.RunCratelingIntoFullOutput(arguments);
        EXPECT_EQ(linux.ExitCode, 1);
        EXPECT_NE(linux.Stderr.find("\"standard output\": "), std::string::npos) << linux.Stderr;
        twins.ExpectSameFiles();
    }
}

// The steps share one pair of folders and build on each other. The last still has no msg.arc, yet
// ends with 22 and not 4: a broken arc.arc is reported first.
TEST(WindowsParity, CratelingNamedFailures) {
    Twins twins;
    EXPECT_EQ(twins.RunCrateling(), 1);  // no arc.arc
    twins.Write("arc.arc", crateling_testing::Gzip(crateling_testing::BuildDirectory({})));
    EXPECT_EQ(twins.RunCrateling(), 4);  // no msg.arc
    twins.Write("arc.arc", testing_support::HexBytes("1F 8B 00"));
    EXPECT_EQ(twins.RunCrateling(), 22);  // too short for its trailer
}

}  // namespace
