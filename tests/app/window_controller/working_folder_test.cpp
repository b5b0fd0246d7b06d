// What the window decides without a window: the starting folder, what it
// remembers for the user, the command line, the Russian failure texts and the
// log file on disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/window_controller/log_file.h"
#include "app/window_controller/user_settings.h"
#include "app/window_controller/window_arguments.h"
#include "app/window_controller/window_messages.h"
#include "app/window_controller/working_folder.h"
#include "platform/file_error.h"
#include "platform/user_folders.h"
#include "tests/support/workspace.h"

namespace {

using scrivolt::FolderFacts;
using scrivolt::WindowPlacement;
using testing_support::Workspace;
using Path = std::filesystem::path;

// The folder choice is a pure function of five facts passed in, so made-up paths such as /arg
// serve and the disk is not touched. The rows lock the order of precedence, and changing that
// order in ChooseWorkingFolder breaks at least one of them.
TEST(WorkingFolderTest, TheArgumentThenAFolderWithWorkThenTheRememberedOneThenTheCurrent) {
    struct Case {
        const char* Name;
        // Filled by position: the argument, the current folder, whether that one holds src or txt,
        // the remembered folder, and whether that one still exists. Swapping the two flags would
        // compile and silently test something else.
        FolderFacts Facts;
        Path Chosen;
    };
    // Neighbouring rows differ in little, so a failure points at one rule. Clearing the current
    // folder's flag moves the choice from /cur to /last, and clearing the remembered folder's flag
    // as well moves it back to /cur.
    const Case cases[] = {
        {"argument wins over all", {Path("/arg"), Path("/cur"), true, Path("/last"), true}, "/arg"},
        {"current with src or txt", {std::nullopt, Path("/cur"), true, Path("/last"), true}, "/cur"},
        {"remembered", {std::nullopt, Path("/cur"), false, Path("/last"), true}, "/last"},
        {"remembered but gone", {std::nullopt, Path("/cur"), false, Path("/last"), false}, "/cur"},
        {"nothing remembered", {std::nullopt, Path("/cur"), false, std::nullopt, false}, "/cur"},
        {"argument with nothing else", {Path("/arg"), Path("/cur"), false, std::nullopt, false}, "/arg"},
    };
    for (const Case& c : cases) EXPECT_EQ(scrivolt::ChooseWorkingFolder(c.Facts), c.Chosen) << c.Name;
}

TEST(WorkingFolderTest, StartingFolderLooksAtTheDisk) {
    Workspace remembered;
    Workspace empty(false);
    // Only the path is built and no folder is made there, so the remembered folder fails the
    // existence check and the current one is chosen.
    const Path gone = empty.Root() / "gone";
    // The current folder of the test holds neither src nor txt.
    ASSERT_FALSE(scrivolt::IsFolder("src") || scrivolt::IsFolder("txt"));
    // Expected values go through FullPath because StartingFolder is expected to give back full
    // paths; comparing with a bare "." would fail.
    const Path current = platform::FullPath(".");
    EXPECT_EQ(scrivolt::StartingFolder(std::nullopt, remembered.Root()), platform::FullPath(remembered.Root()));
    EXPECT_EQ(scrivolt::StartingFolder(std::nullopt, gone), current);
    // The argument wins over a remembered folder that also exists, which is the first rule of the
    // table above checked against real folders.
    EXPECT_EQ(scrivolt::StartingFolder(empty.Root(), remembered.Root()), platform::FullPath(empty.Root()));
}

TEST(UserSettingsTest, WrittenAndReadBackThroughTheFile) {
    Workspace home(false);
    // The settings folder and its parent are made as needed.
    const Path folder = home.Path("config/scrivolt");
    // Reading before anything was written must give settings without a folder rather than fail, as
    // on a user's first start.
    EXPECT_FALSE(scrivolt::ReadUserSettings(folder).LastFolder);
    scrivolt::UserSettings settings;
    // Cyrillic letters and spaces show that the path survives both the text encoding and the
    // splitting of the line at its "=".
    settings.LastFolder = home.Path("Перевод с пробелом");
    // A negative left edge is legitimate, since a screen may lie to the left of the main one, so
    // the sign has to survive the round trip.
    settings.Window = WindowPlacement{-1200, 40, 640, 480, true};
    // Quotes, backslashes and braces must come back exactly as given, with nothing unescaped,
    // trimmed or filled in.
    settings.Editor = R"("C:\Program Files\Ed\ed.exe" -n{line} "{file}")";
    scrivolt::WriteUserSettings(folder, settings);
    const scrivolt::UserSettings back = scrivolt::ReadUserSettings(folder);
    EXPECT_EQ(back.LastFolder, settings.LastFolder);
    EXPECT_EQ(back.Window, settings.Window);
    // The editor the user named survives the window's own rewrites.
    EXPECT_EQ(back.Editor, settings.Editor);
    // Nothing is left beside it.
    EXPECT_EQ(home.ReadFolder("config/scrivolt").size(), 1u);
}

TEST(UserSettingsTest, LinesNotUnderstoodArePassedOver) {
    struct Case {
        const char* Text;
        std::optional<Path> Folder;
        std::optional<WindowPlacement> Window;
    };
    // The first row mixes a byte order mark, a comment line, CRLF ends and a folder with an inner
    // space. A window needs exactly four numbers and a width above zero, otherwise all of it is
    // dropped: three, five or non-numeric values leave no placement. An empty folder value counts
    // as no folder, not as an empty path.
    const Case cases[] = {
        {"\xEF\xBB\xBF# c\r\nfolder = /a b\r\nwindow = 1 2 400 300\r\nmaximized = no\r\n", Path("/a b"),
         WindowPlacement{1, 2, 400, 300, false}},
        {"window=1 2 400 300\nmaximized=yes\n", std::nullopt, WindowPlacement{1, 2, 400, 300, true}},
        {"window = 1 2 400\nfolder =\n", std::nullopt, std::nullopt},
        {"window = 1 2 400 300 5\n", std::nullopt, std::nullopt},
        {"window = 1 2 0 300\n", std::nullopt, std::nullopt},
        {"window = a b c d\njunk\n", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const scrivolt::UserSettings settings = scrivolt::ParseUserSettings(c.Text);
        EXPECT_EQ(settings.LastFolder, c.Folder) << c.Text;
        EXPECT_EQ(settings.Window, c.Window) << c.Text;
    }
}

TEST(UserSettingsTest, APlacementOffEveryScreenIsNotUsed) {
    // Each area is left, top, width and height. The second screen starts where the first ends and
    // reaches 1920 + 1280 = 3200, which is why a window at 3300 is off both.
    const std::vector<scrivolt::ScreenArea> screens{{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    struct Case {
        WindowPlacement Window;
        bool OnScreen;
    };
    // What counts is whether the title bar can be grabbed, not whether any part of the window
    // shows. At left -380 a width of 401 leaves 21 pixels visible, too few, while -300 leaves 101,
    // enough. At top 1030 only 10 rows remain above the work area's end at 1040.
    const Case cases[] = {
        {{100, 100, 401, 257, false}, true},
        {{2000, 500, 401, 257, false}, true},       // on the second screen
        {{-380, 10, 401, 257, false}, false},       // 21 pixels of it left of the first
        {{-300, 10, 401, 257, false}, true},        // enough of its title bar to drag
        {{100, 1030, 401, 257, false}, false},      // title bar below the work area
        {{100, -20, 401, 257, false}, false},       // title bar above it
        {{3300, 100, 401, 257, false}, false},      // right of every screen
        {{100, 100, 401, 257, true}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scrivolt::PlacementOnScreen(c.Window, screens), c.OnScreen) << c.Window.Left << "," << c.Window.Top;
    // With no screens known, even the placement accepted in the first row is refused.
    EXPECT_FALSE(scrivolt::PlacementOnScreen({100, 100, 401, 257, false}, {}));
}

TEST(WindowArgumentsTest, HelpVersionFolderAndBadUsage) {
    Workspace workspace;
    // This gives the last row a path that exists but is a file, so that case differs from the
    // missing folder.
    workspace.WriteText("scrivolt.ini", "ansi = yes\n");
    const std::string folder = workspace.RootUtf8();
    const std::string missing = folder + "/nowhere";
    struct Case {
        std::vector<std::string> Arguments;
        scrivolt::WindowRequest Request;
        int ExitCode;
        std::optional<Path> Folder;
        // Only the beginning is compared, because the rest may hold the system's own wording or
        // the whole help text.
        std::string TextStart;
    };
    // Help wins even after a valid folder, and the folder is then not reported. Bad usage gives
    // exit code 2, every other request 0.
    const Case cases[] = {
        {{}, scrivolt::WindowRequest::OpenWindow, 0, std::nullopt, ""},
        {{folder}, scrivolt::WindowRequest::OpenWindow, 0, workspace.Root(), ""},
        {{"--", folder}, scrivolt::WindowRequest::OpenWindow, 0, workspace.Root(), ""},
        {{"--help"}, scrivolt::WindowRequest::ShowHelp, 0, std::nullopt, "Использование: scrivolt [ПАПКА]\n"},
        {{folder, "-h"}, scrivolt::WindowRequest::ShowHelp, 0, std::nullopt, "Использование: scrivolt [ПАПКА]\n"},
        {{"--version"}, scrivolt::WindowRequest::ShowVersion, 0, std::nullopt, "Scrivolt 1.1.0.0\n"},
        {{"--bogus"}, scrivolt::WindowRequest::BadUsage, 2, std::nullopt,
         "Неизвестный ключ «--bogus».\nИспользование: scrivolt [ПАПКА]\n"},
        {{folder, folder}, scrivolt::WindowRequest::BadUsage, 2, std::nullopt, "Папка указана дважды"},
        {{missing}, scrivolt::WindowRequest::BadUsage, 2, std::nullopt,
         "Папки " + scrivolt::FolderText(platform::FullPath(workspace.Path("nowhere"))) + " нет (или это не папка): "},
        // A file dropped on the program in place of a folder.
        {{folder + "/scrivolt.ini"}, scrivolt::WindowRequest::BadUsage, 2, std::nullopt,
         "Папки " + scrivolt::FolderText(platform::FullPath(workspace.Path("scrivolt.ini"))) + " нет (или это не папка): "},
    };
    for (const Case& c : cases) {
        const scrivolt::WindowArguments parsed = scrivolt::ParseWindowArguments(c.Arguments);
        // The first argument names the failing row. The check for an empty list is needed because
        // front() on an empty vector is undefined.
        SCOPED_TRACE(c.Arguments.empty() ? "(none)" : c.Arguments.front());
        EXPECT_EQ(parsed.Request, c.Request);
        EXPECT_EQ(parsed.ExitCode, c.ExitCode);
        EXPECT_EQ(parsed.Folder, c.Folder);
        EXPECT_TRUE(parsed.Text.starts_with(c.TextStart)) << parsed.Text;
    }
    // The help is the whole text the unknown option shows after its line.
    EXPECT_TRUE(scrivolt::ParseWindowArguments({"-x"}).Text.ends_with(scrivolt::WindowHelpText()));
}

TEST(WindowMessagesTest, AFileErrorInRussianWithTheFullNativePath) {
    struct Case {
        // The English operation phrase selects the Russian opening, so a new phrase in a FileError
        // needs a row here.
        const char* Operation;
        int Error;
        std::string Start;
        std::string Reason;
    };
    const Case cases[] = {
        {"open", ENOENT, "Не удалось открыть «", "нет такого файла или папки"},
        {"create", EACCES, "Не удалось создать «", "нет доступа"},
        {"read", EIO, "Не удалось прочитать «", "ошибка ввода-вывода"},
        {"replace", EACCES, "Не удалось заменить «", "нет доступа"},
        {"write", ENOSPC, "Не удалось записать «", "на диске нет места"},
        {"get the size of", EIO, "Не удалось узнать размер «", "ошибка ввода-вывода"},
        // A reason without a Russian text is the system's own.
        {"open", EDOM, "Не удалось открыть «", std::strerror(EDOM)},
    };
    // The file need not exist, since the error is built by hand and only its text is examined.
    const Path path = platform::FullPath("Перевод/src/a.mes");
    for (const Case& c : cases) {
        const std::string text = scrivolt::RussianFileError(platform::FileError(c.Operation, path, c.Error));
        // The whole sentence is compared. For ENOENT, number 2, it reads: Не удалось открыть
        // «path»: нет такого файла или папки (ошибка 2).
        EXPECT_EQ(text, c.Start + scrivolt::FolderText(path) + "»: " + c.Reason + " (ошибка " +
                            std::to_string(c.Error) + ").");
    }
    // The path in the platform's own form: no "/" on Windows.
    EXPECT_EQ(scrivolt::FolderText(path).find('/') == std::string::npos, SCRIVOLT_TESTS_ON_WINDOWS != 0);
}

// The log file's first bytes: the platform's mark only in a file that is new.
TEST(LogFileTest, AppendsEachRunUnderItsHeaderAndMarksOnlyANewFile) {
    Workspace workspace;
    // The same text is handed to LogFile as its mark and expected as the file's first bytes.
    for (const std::string start : {"", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(start.size());
        workspace.WriteText("scrivolt.log", "");
        // Each pass has to begin without a log file; otherwise the second would append to the
        // first one's lines and its mark would not be written.
        std::filesystem::remove(workspace.Path("scrivolt.log"));
        {
            // The inner block ends this object's life, closing the file before the next run opens
            // it.
            scrivolt::LogFile log(start, "\r\n");
            EXPECT_EQ(log.Open(workspace.Root(), "HEAD 1"), std::nullopt);
            // Callers write "\n" and the log turns each into the line end given to the
            // constructor, so this one call yields two CRLF lines.
            EXPECT_EQ(log.Write("a\nb\n"), std::nullopt);
            EXPECT_EQ(log.Write("c\n"), std::nullopt);
            // Written through: on disk before the file is closed.
            EXPECT_EQ(workspace.ReadText("scrivolt.log"), start + "HEAD 1\r\na\r\nb\r\nc\r\n");
        }
        // A second object plays the next start of the program. The earlier lines stay, HEAD 2
        // follows them, and the mark is not repeated in the middle of the file.
        scrivolt::LogFile again(start, "\r\n");
        EXPECT_EQ(again.Open(workspace.Root(), "HEAD 2"), std::nullopt);
        EXPECT_EQ(again.Write("d\n"), std::nullopt);
        EXPECT_EQ(workspace.ReadText("scrivolt.log"), start + "HEAD 1\r\na\r\nb\r\nc\r\nHEAD 2\r\nd\r\n");
    }
}

TEST(LogFileTest, AFileThatCannotBeWrittenIsSaidOnceAndThenLeftAlone) {
    Workspace workspace;
    // A folder under the log's name makes opening fail whatever rights the user running the tests
    // has.
    std::filesystem::create_directory(workspace.Path("scrivolt.log"));
    scrivolt::LogFile log("", "\n");
    const std::optional<std::string> failure = log.Open(workspace.Root(), "HEAD");
    // ASSERT rather than EXPECT, because the failure text is dereferenced below.
    ASSERT_TRUE(failure);
    const std::string path = scrivolt::FolderText(workspace.Path("scrivolt.log"));
    EXPECT_TRUE(failure->starts_with("Журнал не записывается в файл: Не удалось открыть «" + path + "»")) << *failure;
    EXPECT_FALSE(log.IsOpen());
    // After a failed open, Write drops the line and reports nothing, so the one message from Open
    // is all the user sees.
    EXPECT_EQ(log.Write("line\n"), std::nullopt);
}

TEST(LogFileTest, TheHeaderNamesTheTimeTheProgramAndTheFolder) {
    const Path folder = platform::FullPath("Перевод");
    // The time is passed in as text instead of being read from the clock, which lets the whole
    // header be compared.
    EXPECT_EQ(scrivolt::LogFileHeader("2027-01-04 10:34:08", folder),
              "==== 2027-01-04 10:34:08 Scrivolt 1.1.0.0, папка " + scrivolt::FolderText(folder) + " ====");
}

}  // namespace
