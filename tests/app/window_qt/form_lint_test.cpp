// The main window over the real batches and the lint: after a compile, the
// findings on the scripts it compiled follow the batch's own lines.
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

#include "app/window_qt/form_main.h"
#include "compiler/compile_batch.h"
#include "decompiler/decompile_batch.h"
#include "lint/workspace_lint.h"
#include "run_control/filler_block.h"
#include "tests/app/window_qt/window_test_support.h"
#include "tests/support/window_fixtures.h"
#include "tests/support/workspace.h"

using scrivolt::TFormMain;
using testing_support::Bytes;
using testing_support::HexBytes;
using testing_support::LogLines;
using testing_support::OneMessageMes;
using testing_support::Utf8;
using testing_support::Workspace;

namespace {

// The third entry is the lint step. It runs when the compile batch is done, so its lines land in
// the same log after the batch's end line.
const scrivolt::BatchFunctions LintedBatches{scrivolt::RunDecompileBatch, scrivolt::RunCompileBatch,
                                             scrivolt::lint::LintCompiledScripts};

// "Пр" in white, at the codes that the ANSI shift shows as Windows-1251 letters.
Bytes CyrillicMes() {
    // Fills the global FillerBlock, which the insert below copies. It must come first, because
    // this function is called before a window exists to build the block.
    scrivolt::BuildFillerBlock();
    Bytes file = HexBytes("01 00 2A 00");
    file.insert(file.end(), scrivolt::FillerBlock.begin(), scrivolt::FillerBlock.end());
    const Bytes message = HexBytes("00 80 FF 00 6F 90 FF FF 00 80");
    file.insert(file.end(), message.begin(), message.end());
    return file;
}

// The full log of a one-file compile. Tests append the expected lint lines to it, so an extra or
// misplaced line fails the comparison.
const QStringList CompileLines{Utf8("Компиляция..."), "A.MES", Utf8("Размер (ориг/всего): 1/1"), Utf8("...всё.")};

}  // namespace

class FormLintTest : public QObject {
    Q_OBJECT

private slots:
    void findingsFollowTheCompilesLines() {
        Workspace workspace;
        workspace.WriteFile("src/a.mes", OneMessageMes());
        TFormMain form(LintedBatches, workspace.Root());
        form.ButtonDEC->click();
        // The log keeps growing across batches, so this count marks where the compile's lines
        // begin.
        const qsizetype decompileLines = LogLines(form).size();
        std::string script = workspace.ReadText("txt/a.mes.txt");
        // Five characters give way to six. The brace becomes the fourth character of the text,
        // after "H", "e" and the space, which is the 2:4 in the expected finding. If the script
        // did not hold "Hello", find would return npos and replace would throw.
        script.replace(script.find("Hello"), 5, "He {lo");
        workspace.WriteText("txt/a.mes.txt", script);

        form.ButtonCOMP->click();

        QCOMPARE(LogLines(form).mid(decompileLines),
                 CompileLines + QStringList({Utf8("Проверка: 1 ошибка, 0 предупреждений"),
                                             Utf8("a.mes.txt:2:4: {@:0000}: «{lo» не закрыт «}» в своей строке: "
                                                  "одиночную скобку в тексте пишите «{{», а тег закройте «}» в той же "
                                                  "строке")}));
        // An error from the lint does not withhold the output: the compiled file is still written.
        QVERIFY(workspace.Exists("dst/a.mes"));
    }

    void aCleanCompileSaysSo() {
        Workspace workspace;
        workspace.WriteFile("src/a.mes", OneMessageMes());
        TFormMain form(LintedBatches, workspace.Root());
        form.ButtonDEC->click();
        const qsizetype decompileLines = LogLines(form).size();
        form.ButtonCOMP->click();
        QCOMPARE(LogLines(form).mid(decompileLines), CompileLines + QStringList({Utf8("Проверка: замечаний нет")}));
        QCOMPARE(workspace.ReadFile("dst/a.mes"), OneMessageMes());
    }

    // Decompiled with the box ticked, compiled with it clear.
    void theModeFindingNamesTheCheckBox() {
        Workspace workspace;
        workspace.WriteFile("src/a.mes", CyrillicMes());
        TFormMain form(LintedBatches, workspace.Root());
        // The box is set before each click because a batch takes its state when it starts.
        form.ASCII_ANSI->setChecked(true);
        form.ButtonDEC->click();
        form.ASCII_ANSI->setChecked(false);
        form.ButtonCOMP->click();
        const QStringList lines = LogLines(form);
        // With one finding, the summary is second to last and the finding is last. A second
        // finding would shift both and fail the test.
        QCOMPARE(lines.at(lines.size() - 2), Utf8("Проверка: 1 ошибка, 0 предупреждений"));
        QCOMPARE(lines.last(), Utf8("a.mes.txt:2:1: {@:0000}: скрипт сделан с включённым «Конверт ASCII/ANSI»: "
                                    "нетронутые сообщения совпадают с оригиналом только так; включите его и "
                                    "скомпилируйте заново"));
    }
};

// Supplies the QApplication that the widgets need and runs the private slots as tests.
QTEST_MAIN(FormLintTest)
#include "form_lint_test.moc"
