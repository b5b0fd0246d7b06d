// The Win32 main window over the real batches and the lint: a script with an
// error keeps the message file it had, with its findings in the log; the box
// follows the folder's settings file.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "app/window_controller/window_batches.h"
#include "app/window_win32/form_main.h"
#include "platform/utf8_path.h"
#include "format/message_format.h"
#include "platform/utf8_path.h"
#include "tests/app/window_win32/window_test_support.h"
#include "tests/support/window_fixtures.h"
#include "tests/support/workspace.h"

using scrivolt::TFormMain;
using testing_support::Bytes;
using testing_support::HexBytes;
using testing_support::LogLines;
using testing_support::OneMessageMes;
using testing_support::Workspace;
using Lines = std::vector<std::string>;

namespace {

// SendMessageW returns only once the click has been handled, so the tests can read the log and the
// files straight after it.
void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

// BM_SETCHECK changes the box without the click notification that BM_CLICK would cause, and gives
// a known state whatever the box showed before.
void SetChecked(HWND box, bool checked) { SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); }

bool Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// "Пр" in white, at the codes that the ANSI shift shows as Windows-1251 letters.
Bytes CyrillicMes() {
    Bytes file = HexBytes("01 00 2A 00");
    file.insert(file.end(), scrivolt::format::FillerBlock.begin(), scrivolt::format::FillerBlock.end());
    const Bytes message = HexBytes("00 80 FF 00 6F 90 FF FF 00 80");
    file.insert(file.end(), message.begin(), message.end());
    return file;
}

// `count` must not exceed the number of lines, or the start iterator would lie past the end.
Lines After(const Lines& lines, std::size_t count) { return Lines(lines.begin() + static_cast<std::ptrdiff_t>(count), lines.end()); }

// "Hello" made "He {lo": an unclosed tag, an error at line 2.
void Break(Workspace& workspace, const std::string& script) {
    std::string text = workspace.ReadText("txt/" + script);
    text.replace(text.find("Hello"), 5, "He {lo");
    workspace.WriteText("txt/" + script, text);
}

// Handles the window's messages for a while, as the program's loop does.
void Pump(TFormMain& form) {
    for (int i = 0; i < 5; ++i) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) form.DispatchQueuedMessage(message);
        Sleep(10);
    }
}

// The height of one row of the log's text.
int RowHeight(HWND log) {
    HDC dc = GetDC(log);
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(log, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(log, dc);
    return metrics.tmHeight;
}

// The arguments the stand-in editor was started with, once it has written
// them; none when it has not within a generous time.
Lines EditorArguments(const Workspace& workspace) {
    for (int tries = 0; tries < 3000 && !workspace.Exists("editor-arguments"); ++tries) Sleep(10);
    if (!workspace.Exists("editor-arguments")) return {};
    Lines lines;
    const std::string text = workspace.ReadText("editor-arguments");
    for (std::size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    return lines;
}

// Where the compile's results are.
std::string ResultsLine(const Workspace& workspace) {
    return "Файлы сообщений в папке " + platform::PathToUtf8(workspace.Path("dst").make_preferred());
}

// The batch's lines, where its results are, and how much is translated.
Lines CompileLines(const Workspace& workspace) {
    return {"Компиляция...", "A.MES", "Размер (ориг/всего): 1/1", "...всё.", ResultsLine(workspace),
            "Переведено: 0 % (0 из 1 сообщения)"};
}

class FormLintTest : public testing::Test {
protected:
    // Tests on one thread share its message queue, so it is drained on both sides to keep one
    // test's leftovers from the next.
    void SetUp() override { testing_support::DrainMessageQueue(); }
    void TearDown() override { testing_support::DrainMessageQueue(); }
};

TEST_F(FormLintTest, ABrokenScriptKeepsItsMessageFileAndShowsItsFindings) {
    Workspace workspace;
    workspace.WriteFile("src/a.mes", OneMessageMes());
    TFormMain form(scrivolt::WindowBatches(), workspace.Root());
    form.ShowCentred();
    Click(form.ButtonDEC);
    Click(form.ButtonCOMP);
    const std::size_t before = LogLines(form).size();
    std::string script = workspace.ReadText("txt/a.mes.txt");
    script.replace(script.find("Hello"), 5, "He {lo");
    workspace.WriteText("txt/a.mes.txt", script);

    Click(form.ButtonCOMP);

    EXPECT_EQ(After(LogLines(form), before),
              (Lines{"Компиляция...", "A.MES",
                     "a.mes.txt:2:4: {@:0000}: «{lo» не закрыт «}» в своей строке: одиночную скобку в тексте пишите "
                     "«{{», а тег закройте «}» в той же строке",
                     "a.mes.txt: есть ошибки, файл сообщений не записан", "...всё.",
                     ResultsLine(workspace), "Проверка: 1 ошибка, 0 предупреждений",
                     "Переведено: 100 % (1 из 1 сообщения)"}));
    EXPECT_EQ(workspace.ReadFile("dst/a.mes"), OneMessageMes());
}

TEST_F(FormLintTest, ACleanCompileShowsTheBatchsLinesOnly) {
    Workspace workspace;
    workspace.WriteFile("src/a.mes", OneMessageMes());
    TFormMain form(scrivolt::WindowBatches(), workspace.Root());
    form.ShowCentred();
    Click(form.ButtonDEC);
    const std::size_t decompileLines = LogLines(form).size();
    Click(form.ButtonCOMP);
    EXPECT_EQ(After(LogLines(form), decompileLines), CompileLines(workspace));
    EXPECT_EQ(workspace.ReadFile("dst/a.mes"), OneMessageMes());
}

// Decompiled with the box ticked, the window started again: the box is
// ticked again. Cleared by hand, the compile says so and writes nothing.
TEST_F(FormLintTest, TheBoxFollowsTheFoldersSettingsFile) {
    Workspace workspace;
    workspace.WriteFile("src/a.mes", CyrillicMes());
    {
        TFormMain form(scrivolt::WindowBatches(), workspace.Root());
        form.ShowCentred();
        EXPECT_FALSE(Checked(form.ASCII_ANSI));
        SetChecked(form.ASCII_ANSI, true);
        Click(form.ButtonDEC);
    }
    EXPECT_NE(workspace.ReadText("scrivolt.ini").find("ansi = yes"), std::string::npos);
    TFormMain form(scrivolt::WindowBatches(), workspace.Root());
    form.ShowCentred();
    EXPECT_TRUE(Checked(form.ASCII_ANSI));
    Click(form.ButtonCOMP);
    EXPECT_EQ(LogLines(form), CompileLines(workspace));
    EXPECT_EQ(workspace.ReadFile("dst/a.mes"), CyrillicMes());

    workspace.WriteFile("dst/a.mes", HexBytes("00"));
    SetChecked(form.ASCII_ANSI, false);
    Click(form.ButtonCOMP);
    EXPECT_EQ(After(LogLines(form), CompileLines(workspace).size()),
              (Lines{"Внимание: скрипты этой папки декомпилированы с включённым «Конверт ASCII/ANSI» (так записано в "
                     "scrivolt.ini), а сейчас он выключен; включите его, если не декомпилировали заново",
                     "Компиляция...", "A.MES",
                     "a.mes.txt:2:1: {@:0000}: скрипт сделан с включённым «Конверт ASCII/ANSI»: нетронутые сообщения "
                     "совпадают с оригиналом только так; включите его и скомпилируйте заново",
                     "a.mes.txt: есть ошибки, файл сообщений не записан", "...всё.",
                     ResultsLine(workspace), "Проверка: 1 ошибка, 0 предупреждений",
                     "Переведено: 0 % (0 из 1 сообщения)"}));
    EXPECT_EQ(workspace.ReadFile("dst/a.mes"), HexBytes("00"));
}

// "Проверить" lints and writes nothing; what the fix can mend enables
// "Исправить", which mends it, keeps the old script and checks again.
TEST_F(FormLintTest, CheckOffersTheFixAndTheFixMends) {
    Workspace workspace;
    workspace.WriteFile("src/a.mes", OneMessageMes());
    TFormMain form(scrivolt::WindowBatches(), workspace.Root());
    form.ShowCentred();
    Click(form.ButtonDEC);
    const std::string decompiled = workspace.ReadText("txt/a.mes.txt");
    std::string lf = decompiled;
    std::erase(lf, '\r');
    workspace.WriteText("txt/a.mes.txt", lf);
    EXPECT_FALSE(IsWindowEnabled(form.ButtonFIX));

    Click(form.ButtonCHECK);

    EXPECT_TRUE(workspace.ReadFolder("dst").empty());
    EXPECT_TRUE(IsWindowEnabled(form.ButtonFIX));
    const Lines checked = LogLines(form);
    EXPECT_NE(std::find(checked.begin(), checked.end(), "Нажмите «Исправить», чтобы исправить 1 скрипт"), checked.end());

    Click(form.ButtonFIX);

    EXPECT_EQ(workspace.ReadText("txt/a.mes.txt"), decompiled);
    EXPECT_EQ(workspace.ReadText("txt/a.mes.txt.bak"), lf);
    EXPECT_FALSE(IsWindowEnabled(form.ButtonFIX));
    const Lines fixed = LogLines(form);
    EXPECT_EQ(After(fixed, fixed.size() - 4), (Lines{"Проверка скриптов...", "Проверка: замечаний нет", "...всё.",
                                                     "Переведено: 0 % (0 из 1 сообщения)"}));
}

// A finding's line, double-clicked or picked and entered, opens its script
// at its line in the editor of the settings (other lines do nothing, as the
// controller's tests show).
TEST_F(FormLintTest, AFindingOpensItsScriptInTheEditor) {
    Workspace workspace("мой перевод", true);
    workspace.WriteFile("src/a b.mes", OneMessageMes());
    {
        TFormMain decompiler(scrivolt::WindowBatches(), workspace.Root());
        Click(decompiler.ButtonDEC);
    }
    Break(workspace, "a b.mes.txt");
    TFormMain form(scrivolt::WindowBatches(), workspace.Root());
    form.ShowCentred();
    const std::string recorder = SCRIVOLT_RECORD_ARGUMENTS;
    form.SetEditorCommand("\"" + recorder + "\" \"" + platform::PathToUtf8(workspace.Path("editor-arguments")) +
                          "\" -n{line} {file}");
    Click(form.ButtonCHECK);
    ASSERT_GE(LogLines(form).size(), 3u);
    EXPECT_EQ(LogLines(form)[2].substr(0, 16), "a b.mes.txt:2:4:");
    Pump(form);
    const Lines expected{
        "-n2", platform::PathToUtf8(std::filesystem::absolute(workspace.Path("txt/a b.mes.txt")).lexically_normal())};
    const int row = RowHeight(form.LOG);
    const LPARAM thirdRow = MAKELPARAM(10, 1 + 2 * row + row / 2);

    SendMessageW(form.LOG, WM_LBUTTONDBLCLK, MK_LBUTTON, thirdRow);
    SendMessageW(form.LOG, WM_LBUTTONUP, 0, thirdRow);
    EXPECT_EQ(EditorArguments(workspace), expected);

    std::filesystem::remove(workspace.Path("editor-arguments"));
    SendMessageW(form.LOG, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 1 + row / 2));
    SendMessageW(form.LOG, WM_LBUTTONUP, 0, MAKELPARAM(10, 1 + row / 2));
    for (const WPARAM key : {VK_DOWN, VK_DOWN}) PostMessageW(form.LOG, WM_KEYDOWN, key, 0);
    PostMessageW(form.LOG, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    Pump(form);
    EXPECT_EQ(EditorArguments(workspace), expected);
}

}  // namespace
