// The folder's settings file: what it may say, how a decompile records its
// setting without losing the translator's other lines, and what a mistake in
// it is told.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run_control/workspace_settings.h"
#include "tests/support/workspace.h"

namespace {

using scrivolt::AnsiMismatchLine;
using scrivolt::ParseWorkspaceSettings;
using scrivolt::SettingAudience;
using scrivolt::WithAnsiSetting;
using scrivolt::WorkspaceSettings;
using scrivolt::WorkspaceSettingsError;
using testing_support::Workspace;

TEST(WorkspaceSettings, ReadsWhatATranslatorOrTheDecompileWrites) {
    struct Case {
        std::string Text;
        // Empty means that the file says nothing about it, which is not the same as `no`.
        std::optional<bool> Ansi;
        std::optional<std::size_t> MaxWidth;
    };
    // The fourth text has a byte order mark, both kinds of comment line, a blank line, a key in
    // capitals and spaces round key and value; none of them may disturb the reading. 1 and off
    // stand for yes and no.
    const std::vector<Case> cases = {
        {"", std::nullopt, std::nullopt},
        {"ansi = yes\r\n", true, std::nullopt},
        {"ansi=no", false, std::nullopt},
        {"\xEF\xBB\xBF# saved by Notepad\r\n  ANSI =  Yes  \r\n\r\n; width\r\nmax-width = 30\r\n", true, 30},
        {"ansi = 1\nansi = off\n", false, std::nullopt},  // the last line wins
        {"\tmax-width=7\t\n", std::nullopt, 7},
    };
    for (const Case& c : cases) {
        const WorkspaceSettings settings = ParseWorkspaceSettings(c.Text, "scrivolt.ini");
        EXPECT_EQ(settings.AnsiShift, c.Ansi) << c.Text;
        EXPECT_EQ(settings.MaxWidth, c.MaxWidth) << c.Text;
    }
}

TEST(WorkspaceSettings, AMistakeNamesItsLineAndWhatToWrite) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ansi = da", "F, строка 1: у ansi значение «da»; напишите ansi = yes (скрипты с --ansi) или ansi = no"},
        {"# x\r\nmax-width = 0", "F, строка 2: у max-width значение «0»; напишите целое число знаков от 1, например max-width = 30"},
        {"max-width = 3x", "F, строка 1: у max-width значение «3x»; напишите целое число знаков от 1, например max-width = 30"},
        {"max_width = 30", "F, строка 1: неизвестная настройка «max_width»; здесь бывают только ansi и max-width"},
        {"ansi yes", "F, строка 1: «ansi yes» — не настройка; пишите «ключ = значение», например «ansi = yes»"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseWorkspaceSettings(text, "F");
            // Reached only when the text was accepted without an exception.
            ADD_FAILURE() << text;
        } catch (const WorkspaceSettingsError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
}

TEST(WorkspaceSettings, RecordingTheSettingKeepsEveryOtherLine) {
    struct Case {
        std::string Before;
        bool Ansi;
        std::string After;
    };
    // An existing line is replaced where it stands, and a missing one is added at the end with the
    // file's own line ending, or CRLF when it has none to go by. The byte order mark stays, but
    // the old line's indent and capitals go. The last literal is in two parts because the `a` of
    // ansi would otherwise be read as another digit of the hex escape.
    const std::vector<Case> cases = {
        {"# mine\r\nansi = no\r\nmax-width = 30\r\n", true, "# mine\r\nansi = yes\r\nmax-width = 30\r\n"},
        {"max-width = 30", false, "max-width = 30\r\nansi = no\r\n"},
        {"max-width = 30\n", true, "max-width = 30\nansi = yes\n"},
        {"\xEF\xBB\xBF  Ansi = 1\n", false, "\xEF\xBB\xBF" "ansi = no\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithAnsiSetting(c.Before, c.Ansi), c.After) << c.Before;
        // What was written must also be read back as the same setting.
        EXPECT_EQ(ParseWorkspaceSettings(c.After, "F").AnsiShift, c.Ansi);
    }
    // A new file says what it is for, and reads back.
    const std::string fresh = WithAnsiSetting("", true);
    EXPECT_TRUE(fresh.starts_with("# Настройки Scrivolt")) << fresh;
    EXPECT_TRUE(fresh.ends_with("\r\nansi = yes\r\n")) << fresh;
    EXPECT_EQ(ParseWorkspaceSettings(fresh, "F").AnsiShift, true);
}

TEST(WorkspaceSettings, TheFileInTheFolderIsWrittenOnlyWhenItChanges) {
    Workspace ws;
    // With no file in the folder, reading gives an empty setting and does not fail; the check is
    // for presence, not for the value no.
    EXPECT_FALSE(scrivolt::ReadWorkspaceSettings(ws.Root()).AnsiShift);
    scrivolt::RecordAnsiSetting(ws.Root(), true);
    EXPECT_EQ(scrivolt::ReadWorkspaceSettings(ws.Root()).AnsiShift, true);

    ws.WriteText("scrivolt.ini", "max-width = 30\r\nansi = yes\r\n");
    // The file already says yes, so recording yes again must leave it untouched, its time
    // included.
    const auto written = std::filesystem::last_write_time(ws.Path("scrivolt.ini"));
    scrivolt::RecordAnsiSetting(ws.Root(), true);
    EXPECT_EQ(std::filesystem::last_write_time(ws.Path("scrivolt.ini")), written);
    scrivolt::RecordAnsiSetting(ws.Root(), false);
    EXPECT_EQ(ws.ReadText("scrivolt.ini"), "max-width = 30\r\nansi = no\r\n");
    // Looked for after both a first write and a replacement.
    for (const auto& entry : std::filesystem::directory_iterator(ws.Root()))
        EXPECT_FALSE(entry.path().filename().string().ends_with(".part")) << entry.path() << " left behind";

    // A file the translator got wrong is theirs to mend: not replaced.
    ws.WriteText("scrivolt.ini", "ansi = da\r\n");
    // The text already there is parsed before anything is written, so the mistake stops the
    // recording even though the new value itself is fine.
    EXPECT_THROW(scrivolt::RecordAnsiSetting(ws.Root(), true), WorkspaceSettingsError);
    EXPECT_EQ(ws.ReadText("scrivolt.ini"), "ansi = da\r\n");
}

// A line comes only when the file has a setting and the run differs from it; agreement or an unset
// value gives none.
TEST(WorkspaceSettings, AContradictedSettingIsToldInTheHostsWords) {
    const WorkspaceSettings ansi{true, std::nullopt};
    EXPECT_EQ(AnsiMismatchLine(ansi, true, SettingAudience::CommandLine), std::nullopt);
    EXPECT_EQ(AnsiMismatchLine({}, false, SettingAudience::CommandLine), std::nullopt);
    // The command line is told which switch to drop, the window below which option to turn off.
    // The two cases also run in opposite directions: yes in the file against no, then no against
    // yes.
    EXPECT_EQ(AnsiMismatchLine(ansi, false, SettingAudience::CommandLine),
              "Внимание: скрипты этой папки декомпилированы с --ansi (так записано в scrivolt.ini), а команда "
              "запущена с --no-ansi; уберите этот ключ, и настройка возьмётся из scrivolt.ini");
    EXPECT_EQ(AnsiMismatchLine({false, std::nullopt}, true, SettingAudience::Window),
              "Внимание: скрипты этой папки декомпилированы с выключенным «Конверт ASCII/ANSI» (так записано в "
              "scrivolt.ini), а сейчас он включён; выключите его, если не декомпилировали заново");
}

}  // namespace
