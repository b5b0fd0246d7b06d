// The Win32 main window over the real decompile and compile batches, in temporary workspaces.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "app/window_win32/form_main.h"
#include "compiler/compile_batch.h"
#include "decompiler/decompile_batch.h"
#include "platform/utf8_path.h"
#include "tests/app/window_win32/window_test_support.h"
#include "tests/support/window_fixtures.h"
#include "tests/support/workspace.h"

using scrivolt::TFormMain;
using testing_support::Bytes;
using testing_support::HexBytes;
using testing_support::LogLines;
using testing_support::TextOf;
using testing_support::Workspace;
using Lines = std::vector<std::string>;

using testing_support::OneMessageMes;

namespace {

const scrivolt::BatchFunctions RealBatches{scrivolt::RunDecompileBatch, scrivolt::RunCompileBatch};

void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }

void ExpectIdle(const TFormMain& form) {
    EXPECT_TRUE(IsWindowEnabled(form.ButtonDEC) && IsWindowEnabled(form.ButtonCOMP) && IsWindowEnabled(form.ASCII_ANSI) &&
                IsWindowEnabled(form.ButtonFolder));
    EXPECT_EQ(TextOf(form.ButtonClose), "Закрыть");
    EXPECT_FALSE(form.Run().Busy());
}

class FormBatchesTest : public testing::Test {
protected:
    void SetUp() override { testing_support::DrainMessageQueue(); }
    void TearDown() override { testing_support::DrainMessageQueue(); }
};

// A decompile click and a compile click give back the original file, and
// the log holds both batches' lines one after the other.
TEST_F(FormBatchesTest, DecompileThenCompileGivesOriginalBack) {
    Workspace workspace;
    TFormMain form(RealBatches, workspace.Root());
    form.ShowCentred();
    const Bytes original = OneMessageMes();
    workspace.WriteFile("src/a.mes", original);

    Click(form.ButtonDEC);
    ASSERT_TRUE(workspace.Exists("txt/a.mes.txt"));
    Click(form.ButtonCOMP);

    EXPECT_EQ(workspace.ReadFile("dst/a.mes"), original);
    EXPECT_EQ(LogLines(form), (Lines{"Декомпиляция...", "A.MES", "Размер: 1", "Нет BIN файлов!", "...всё.",
                                     "Компиляция...", "A.MES", "Размер (ориг/всего): 1/1", "...всё."}));
    ExpectIdle(form);
}

// ButtonClose clicked while the first file is decompiled: that file's script
// is complete, the second file is not begun, and the window stays open.
TEST_F(FormBatchesTest, CloseButtonStopsBeforeNextFile) {
    Workspace workspace;
    workspace.WriteFile("src/a.mes", OneMessageMes());
    workspace.WriteFile("src/b.mes", OneMessageMes());
    HWND closeButton = nullptr;
    // The user clicks while A.MES is decompiled; the click waits for the next pump.
    const auto decompile = [&](scrivolt::BatchHost& host, const std::filesystem::path& workDir) {
        testing_support::HookedHost hooked(host, [&](std::string_view line) {
            if (line == "A.MES") testing_support::PostClick(closeButton);
        });
        scrivolt::RunDecompileBatch(hooked, workDir);
    };
    TFormMain form({decompile, scrivolt::RunCompileBatch}, workspace.Root());
    closeButton = form.ButtonClose;
    form.ShowCentred();

    Click(form.ButtonDEC);

    EXPECT_TRUE(workspace.ReadText("txt/a.mes.txt").ends_with("{/MES:0001}"));
    EXPECT_FALSE(workspace.Exists("txt/b.mes.txt"));
    EXPECT_EQ(LogLines(form), (Lines{"Декомпиляция...", "A.MES", "Размер: 1", "Нет BIN файлов!", "...не всё."}));
    ExpectIdle(form);
    EXPECT_TRUE(IsWindowVisible(form.Handle()));
}

// A file failure ends the batch: the real error box names the file, no end
// line is logged, and the window is idle again.
TEST_F(FormBatchesTest, FileFailureIsReported) {
    Workspace workspace(false);
    std::filesystem::create_directory(workspace.Path("src"));
    workspace.WriteFile("src/a.mes", OneMessageMes());
    std::filesystem::create_directories(workspace.Path("txt/a.mes.txt"));  // a folder where the script goes
    TFormMain form(RealBatches, workspace.Root());
    form.ShowCentred();

    const auto seen = testing_support::WatchErrorBoxes(form, "Scrivolt by Dunmarrow", [&] { Click(form.ButtonDEC); });

    EXPECT_EQ(seen.Count, 1);
    // In Russian, with the full path in the platform's form and the system's reason and number.
    const std::string path = platform::PathToUtf8(workspace.Path("txt/a.mes.txt").make_preferred());
    EXPECT_TRUE(seen.Text.starts_with("Не удалось ")) << seen.Text;
    EXPECT_NE(seen.Text.find("«" + path + "»: "), std::string::npos) << seen.Text;
    EXPECT_NE(seen.Text.find(" (ошибка "), std::string::npos) << seen.Text;
    EXPECT_EQ(seen.Owner, form.Handle());
    EXPECT_EQ(LogLines(form), (Lines{"Декомпиляция...", "A.MES", seen.Text}));
    ExpectIdle(form);
}

}  // namespace
