// The main window over the real batches and the lint: a script with an error
// keeps the message file it had, with its findings in the log; the box
// follows the folder's settings file.
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

#include "app/window_controller/window_batches.h"
#include "app/window_qt/form_main.h"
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

// "Пр" in white, at the codes that the ANSI shift shows as Windows-1251 letters.
Bytes CyrillicMes() {
    scrivolt::BuildFillerBlock();
    Bytes file = HexBytes("01 00 2A 00");
    file.insert(file.end(), scrivolt::FillerBlock.begin(), scrivolt::FillerBlock.end());
    const Bytes message = HexBytes("00 80 FF 00 6F 90 FF FF 00 80");
    file.insert(file.end(), message.begin(), message.end());
    return file;
}

// The batch's lines, then where its results are.
QStringList CompileLines(const Workspace& workspace) {
    return {Utf8("Компиляция..."), "A.MES", Utf8("Размер (ориг/всего): 1/1"), Utf8("...всё."),
            Utf8("Файлы сообщений в папке ") + QString::fromStdString(testing_support::GenericUtf8(workspace.Path("dst")))};
}

}  // namespace

class FormLintTest : public QObject {
    Q_OBJECT

private slots:
    void aBrokenScriptKeepsItsMessageFileAndShowsItsFindings() {
        Workspace workspace;
        workspace.WriteFile("src/a.mes", OneMessageMes());
        TFormMain form(scrivolt::WindowBatches(), workspace.Root());
        form.ButtonDEC->click();
        form.ButtonCOMP->click();
        const qsizetype before = LogLines(form).size();
        std::string script = workspace.ReadText("txt/a.mes.txt");
        script.replace(script.find("Hello"), 5, "He {lo");
        workspace.WriteText("txt/a.mes.txt", script);

        form.ButtonCOMP->click();

        QCOMPARE(LogLines(form).mid(before),
                 QStringList({Utf8("Компиляция..."), "A.MES",
                              Utf8("a.mes.txt:2:4: {@:0000}: «{lo» не закрыт «}» в своей строке: одиночную скобку в "
                                   "тексте пишите «{{», а тег закройте «}» в той же строке"),
                              Utf8("a.mes.txt: есть ошибки, файл сообщений не записан"), Utf8("...всё."),
                              CompileLines(workspace).constLast()}));
        QCOMPARE(workspace.ReadFile("dst/a.mes"), OneMessageMes());
    }

    void aCleanCompileShowsTheBatchsLinesOnly() {
        Workspace workspace;
        workspace.WriteFile("src/a.mes", OneMessageMes());
        TFormMain form(scrivolt::WindowBatches(), workspace.Root());
        form.ButtonDEC->click();
        const qsizetype decompileLines = LogLines(form).size();
        form.ButtonCOMP->click();
        QCOMPARE(LogLines(form).mid(decompileLines), CompileLines(workspace));
        QCOMPARE(workspace.ReadFile("dst/a.mes"), OneMessageMes());
    }

    // Decompiled with the box ticked, the window started again: the box is
    // ticked again. Cleared by hand, the compile says so and writes nothing.
    void theBoxFollowsTheFoldersSettingsFile() {
        Workspace workspace;
        workspace.WriteFile("src/a.mes", CyrillicMes());
        {
            TFormMain form(scrivolt::WindowBatches(), workspace.Root());
            QVERIFY(!form.ASCII_ANSI->isChecked());
            form.ASCII_ANSI->setChecked(true);
            form.ButtonDEC->click();
        }
        QVERIFY(workspace.ReadText("scrivolt.ini").find("ansi = yes") != std::string::npos);
        TFormMain form(scrivolt::WindowBatches(), workspace.Root());
        QVERIFY(form.ASCII_ANSI->isChecked());
        form.ButtonCOMP->click();
        QCOMPARE(LogLines(form), CompileLines(workspace));
        QCOMPARE(workspace.ReadFile("dst/a.mes"), CyrillicMes());

        workspace.WriteFile("dst/a.mes", HexBytes("00"));
        form.ASCII_ANSI->setChecked(false);
        form.ButtonCOMP->click();
        const QStringList lines = LogLines(form).mid(CompileLines(workspace).size());
        QCOMPARE(lines,
                 QStringList({Utf8("Внимание: скрипты этой папки декомпилированы с включённым «Конверт ASCII/ANSI» "
                                   "(так записано в scrivolt.ini), а сейчас он выключен; включите его, если не "
                                   "декомпилировали заново"),
                              Utf8("Компиляция..."), "A.MES",
                              Utf8("a.mes.txt:2:1: {@:0000}: скрипт сделан с включённым «Конверт ASCII/ANSI»: "
                                   "нетронутые сообщения совпадают с оригиналом только так; включите его и "
                                   "скомпилируйте заново"),
                              Utf8("a.mes.txt: есть ошибки, файл сообщений не записан"), Utf8("...всё."),
                              CompileLines(workspace).constLast()}));
        QCOMPARE(workspace.ReadFile("dst/a.mes"), HexBytes("00"));
    }
};

QTEST_MAIN(FormLintTest)
#include "form_lint_test.moc"
