// The Win32 main window over the real batches and the lint: a script with an
// error keeps the message file it had, with its findings in the log; the box
// follows the folder's settings file.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "app/window_controller/window_batches.h"
#include "app/window_win32/form_main.h"
#include "run_control/filler_block.h"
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

void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

void SetChecked(HWND box, bool checked) { SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); }

bool Checked(HWND box) { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// "Пр" in white, at the codes that the ANSI shift shows as Windows-1251 letters.
Bytes CyrillicMes() {
    scrivolt::BuildFillerBlock();
    Bytes file = HexBytes("01 00 2A 00");
    file.insert(file.end(), scrivolt::FillerBlock.begin(), scrivolt::FillerBlock.end());
    const Bytes message = HexBytes("00 80 FF 00 6F 90 FF FF 00 80");
    file.insert(file.end(), message.begin(), message.end());
    return file;
}

Lines After(const Lines& lines, std::size_t count) { return Lines(lines.begin() + static_cast<std::ptrdiff_t>(count), lines.end()); }

// The batch's lines, then where its results are.
Lines CompileLines(const Workspace& workspace) {
    return {"Компиляция...", "A.MES", "Размер (ориг/всего): 1/1", "...всё.",
            "Файлы сообщений в папке " + platform::PathToUtf8(workspace.Path("dst").make_preferred())};
}

class FormLintTest : public testing::Test {
protected:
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
                     "a.mes.txt: есть ошибки, файл сообщений не записан", "...всё.", CompileLines(workspace).back()}));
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
                     "a.mes.txt: есть ошибки, файл сообщений не записан", "...всё.", CompileLines(workspace).back()}));
    EXPECT_EQ(workspace.ReadFile("dst/a.mes"), HexBytes("00"));
}

}  // namespace
