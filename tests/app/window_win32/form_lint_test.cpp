// The Win32 main window over the real batches and the lint: after a compile,
// the findings on the scripts it compiled follow the batch's own lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "app/window_win32/form_main.h"
#include "compiler/compile_batch.h"
#include "decompiler/decompile_batch.h"
#include "lint/workspace_lint.h"
#include "run_control/filler_block.h"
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

// The third function is the lint. In these tests its lines reach the log after the compile's own
// end line.
const scrivolt::BatchFunctions LintedBatches{scrivolt::RunDecompileBatch, scrivolt::RunCompileBatch,
                                             scrivolt::lint::LintCompiledScripts};

// SendMessageW returns only once the click has been handled, so the tests can read the log and the
// files straight after it.
void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

// BM_SETCHECK changes the box without the click notification that BM_CLICK would cause, and gives
// a known state whatever the box showed before.
void SetChecked(HWND box, bool checked) { SendMessageW(box, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); }

// "Пр" in white, at the codes that the ANSI shift shows as Windows-1251 letters.
Bytes CyrillicMes() {
    // The block is a global filled at run time, and this runs before any form is made in the test,
    // so it must be built before it is copied below.
    scrivolt::BuildFillerBlock();
    Bytes file = HexBytes("01 00 2A 00");
    file.insert(file.end(), scrivolt::FillerBlock.begin(), scrivolt::FillerBlock.end());
    const Bytes message = HexBytes("00 80 FF 00 6F 90 FF FF 00 80");
    file.insert(file.end(), message.begin(), message.end());
    return file;
}

// `count` must not exceed the number of lines, or the start iterator would lie past the end.
Lines After(const Lines& lines, std::size_t count) { return Lines(lines.begin() + static_cast<std::ptrdiff_t>(count), lines.end()); }

const Lines CompileLines{"Компиляция...", "A.MES", "Размер (ориг/всего): 1/1", "...всё."};

// `first` is taken by value, so the shared CompileLines stays unchanged.
Lines Joined(Lines first, const Lines& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class FormLintTest : public testing::Test {
protected:
    // Tests on one thread share its message queue, so it is drained on both sides to keep one
    // test's leftovers from the next.
    void SetUp() override { testing_support::DrainMessageQueue(); }
    void TearDown() override { testing_support::DrainMessageQueue(); }
};

TEST_F(FormLintTest, FindingsFollowTheCompilesLines) {
    Workspace workspace;
    workspace.WriteFile("src/a.mes", OneMessageMes());
    TFormMain form(LintedBatches, workspace.Root());
    form.ShowCentred();
    Click(form.ButtonDEC);
    const std::size_t decompileLines = LogLines(form).size();
    std::string script = workspace.ReadText("txt/a.mes.txt");
    // "He {lo" puts the brace in column 4 of its line, hence the 2:4 expected below. If "Hello"
    // were absent, replace would throw and fail the test.
    script.replace(script.find("Hello"), 5, "He {lo");
    workspace.WriteText("txt/a.mes.txt", script);

    Click(form.ButtonCOMP);

    EXPECT_EQ(After(LogLines(form), decompileLines),
              Joined(CompileLines, {"Проверка: 1 ошибка, 0 предупреждений",
                                    "a.mes.txt:2:4: {@:0000}: «{lo» не закрыт «}» в своей строке: одиночную скобку в "
                                    "тексте пишите «{{», а тег закройте «}» в той же строке"}));
    // An error found by the lint does not keep the compiled file from being written.
    EXPECT_TRUE(workspace.Exists("dst/a.mes"));
}

TEST_F(FormLintTest, ACleanCompileSaysSo) {
    Workspace workspace;
    workspace.WriteFile("src/a.mes", OneMessageMes());
    TFormMain form(LintedBatches, workspace.Root());
    form.ShowCentred();
    Click(form.ButtonDEC);
    const std::size_t decompileLines = LogLines(form).size();
    Click(form.ButtonCOMP);
    EXPECT_EQ(After(LogLines(form), decompileLines), Joined(CompileLines, {"Проверка: замечаний нет"}));
    EXPECT_EQ(workspace.ReadFile("dst/a.mes"), OneMessageMes());
}

// Decompiled with the box ticked, compiled with it clear.
TEST_F(FormLintTest, TheModeFindingNamesTheCheckBox) {
    Workspace workspace;
    workspace.WriteFile("src/a.mes", CyrillicMes());
    TFormMain form(LintedBatches, workspace.Root());
    form.ShowCentred();
    SetChecked(form.ASCII_ANSI, true);
    Click(form.ButtonDEC);
    SetChecked(form.ASCII_ANSI, false);
    Click(form.ButtonCOMP);
    const Lines lines = LogLines(form);
    // Stops the test here on a shorter log, since size() - 2 is unsigned and would wrap round.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Проверка: 1 ошибка, 0 предупреждений");
    EXPECT_EQ(lines.back(), "a.mes.txt:2:1: {@:0000}: скрипт сделан с включённым «Конверт ASCII/ANSI»: нетронутые "
                            "сообщения совпадают с оригиналом только так; включите его и скомпилируйте заново");
}

}  // namespace
