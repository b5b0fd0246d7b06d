// The main window over the real batches and the lint: a script with an error
// keeps the message file it had, with its findings in the log; the box
// follows the folder's settings file.
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

#include <filesystem>

#include "app/window_controller/window_batches.h"
#include "app/window_qt/form_main.h"
#include "platform/utf8_path.h"
#include "format/message_format.h"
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
    // The bytes go in file order: four bytes, the format's own filler block, then the message. The
    // block is taken from the format code, so the fixture follows it instead of holding a second
    // copy.
    Bytes file = HexBytes("01 00 2A 00");
    file.insert(file.end(), scrivolt::format::FillerBlock.begin(), scrivolt::format::FillerBlock.end());
    const Bytes message = HexBytes("00 80 FF 00 6F 90 FF FF 00 80");
    file.insert(file.end(), message.begin(), message.end());
    return file;
}

// "Hello" made "He {lo": an unclosed tag, an error at line 2.
void Break(Workspace& workspace, const std::string& script) {
    // "Hello" must occur in the script: otherwise find returns npos and replace throws
    // std::out_of_range, so a changed fixture fails the test instead of leaving the script
    // unbroken.
    std::string text = workspace.ReadText("txt/" + script);
    text.replace(text.find("Hello"), 5, "He {lo");
    workspace.WriteText("txt/" + script, text);
}

// The arguments the stand-in editor was started with, once it has written them.
QStringList EditorArguments(const Workspace& workspace) {
    // No file yet reads as an empty list, so a caller that polls just tries again.
    if (!workspace.Exists("editor-arguments")) return {};
    // Splitting leaves a last piece after the final newline, which removeLast drops: "-n2\npath\n"
    // gives "-n2", "path" and an empty piece. A half-written last line is dropped the same way, so
    // polling can't match it. An empty file still splits into one empty piece, so there is
    // something to remove.
    QStringList lines = Utf8(workspace.ReadText("editor-arguments").c_str()).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

// Where the compile's results are.
QString ResultsLine(const Workspace& workspace) {
    return Utf8("Файлы сообщений в папке ") + QString::fromStdString(testing_support::GenericUtf8(workspace.Path("dst")));
}

// The batch's lines, where its results are, and how much is translated.
QStringList CompileLines(const Workspace& workspace) {
    return {Utf8("Компиляция..."), "A.MES", Utf8("Размер (ориг/всего): 1/1"), Utf8("...всё."), ResultsLine(workspace),
            Utf8("Переведено: 0 % (0 из 1 сообщения)")};
}

}  // namespace

// Each test builds its own folder and window and presses the real buttons. A click returns only
// when its batch has ended, so log and files are compared straight after it; only the editor, a
// separate process, has to be waited for.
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

        // In "He {lo" the brace is the fourth character of the script's second line, hence 2:4.
        // The altered message counts as translated, 1 of 1, although no message file was written.
        QCOMPARE(LogLines(form).mid(before),
                 QStringList({Utf8("Компиляция..."), "A.MES",
                              Utf8("a.mes.txt:2:4: {@:0000}: «{lo» не закрыт «}» в своей строке: одиночную скобку в "
                                   "тексте пишите «{{», а тег закройте «}» в той же строке"),
                              Utf8("a.mes.txt: есть ошибки, файл сообщений не записан"), Utf8("...всё."),
                              ResultsLine(workspace), Utf8("Проверка: 1 ошибка, 0 предупреждений"),
                              Utf8("Переведено: 100 % (1 из 1 сообщения)")}));
        // These are the bytes left by the first, clean compile.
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
            // The inner scope destroys this window before the next one is made, so the tick can
            // reach the second window only through what was saved.
            TFormMain form(scrivolt::WindowBatches(), workspace.Root());
            QVERIFY(!form.ASCII_ANSI->isChecked());
            form.ASCII_ANSI->setChecked(true);
            form.ButtonDEC->click();
        }
        QVERIFY(workspace.ReadText("scrivolt.ini").find("ansi = yes") != std::string::npos);
        TFormMain form(scrivolt::WindowBatches(), workspace.Root());
        QVERIFY(form.ASCII_ANSI->isChecked());
        form.ButtonCOMP->click();
        // The whole log is compared, which also shows that opening the window on this folder logs
        // nothing.
        QCOMPARE(LogLines(form), CompileLines(workspace));
        QCOMPARE(workspace.ReadFile("dst/a.mes"), CyrillicMes());

        // A one-byte marker takes the place of the good result, so any write by the next compile
        // would show.
        workspace.WriteFile("dst/a.mes", HexBytes("00"));
        form.ASCII_ANSI->setChecked(false);
        form.ButtonCOMP->click();
        const QStringList lines = LogLines(form).mid(CompileLines(workspace).size());
        // The warning comes before the batch's own first line, and the compile still runs; the
        // finding in the script is what keeps the file from being written.
        QCOMPARE(lines,
                 QStringList({Utf8("Внимание: скрипты этой папки декомпилированы с включённым «Конверт ASCII/ANSI» "
                                   "(так записано в scrivolt.ini), а сейчас он выключен; включите его, если не "
                                   "декомпилировали заново"),
                              Utf8("Компиляция..."), "A.MES",
                              Utf8("a.mes.txt:2:1: {@:0000}: скрипт сделан с включённым «Конверт ASCII/ANSI»: "
                                   "нетронутые сообщения совпадают с оригиналом только так; включите его и "
                                   "скомпилируйте заново"),
                              Utf8("a.mes.txt: есть ошибки, файл сообщений не записан"), Utf8("...всё."),
                              ResultsLine(workspace), Utf8("Проверка: 1 ошибка, 0 предупреждений"),
                              Utf8("Переведено: 0 % (0 из 1 сообщения)")}));
        QCOMPARE(workspace.ReadFile("dst/a.mes"), HexBytes("00"));
    }

    // "Проверить" lints and writes nothing; what the fix can mend enables
    // "Исправить", which mends it, keeps the old script and checks again.
    void checkOffersTheFixAndTheFixMends() {
        Workspace workspace;
        workspace.WriteFile("src/a.mes", OneMessageMes());
        TFormMain form(scrivolt::WindowBatches(), workspace.Root());
        form.ButtonDEC->click();
        const std::string decompiled = workspace.ReadText("txt/a.mes.txt");
        std::string lf = decompiled;
        std::erase(lf, '\r');
        workspace.WriteText("txt/a.mes.txt", lf);
        QVERIFY(!form.ButtonFIX->isEnabled());

        form.ButtonCHECK->click();

        QVERIFY(workspace.ReadFolder("dst").empty());
        QVERIFY(form.ButtonFIX->isEnabled());
        QVERIFY(LogLines(form).contains(Utf8("Нажмите «Исправить», чтобы исправить 1 скрипт")));

        form.ButtonFIX->click();

        QCOMPARE(workspace.ReadText("txt/a.mes.txt"), decompiled);
        QCOMPARE(workspace.ReadText("txt/a.mes.txt.bak"), lf);
        QVERIFY(!form.ButtonFIX->isEnabled());
        // The last four lines belong to the check that the fix runs afterwards. It finds nothing,
        // which is why the button is disabled again.
        QCOMPARE(LogLines(form).mid(LogLines(form).size() - 4),
                 QStringList({Utf8("Проверка скриптов..."), Utf8("Проверка: замечаний нет"), Utf8("...всё."),
                              Utf8("Переведено: 0 % (0 из 1 сообщения)")}));
    }

    // A finding's line, double-clicked or picked and entered, opens its
    // script at its line in the editor of the settings; (other lines do nothing, as the
    // controller's tests show).
    void aFindingOpensItsScriptInTheEditor() {
        // The folder and the script both have a space in their names, to test the quoting of the
        // editor's command.
        Workspace workspace("мой перевод", true);
        workspace.WriteFile("src/a b.mes", OneMessageMes());
        { TFormMain(scrivolt::WindowBatches(), workspace.Root()).ButtonDEC->click(); }
        Break(workspace, "a b.mes.txt");
        TFormMain form(scrivolt::WindowBatches(), workspace.Root());
        form.show();
        const std::string recorder = SCRIVOLT_RECORD_ARGUMENTS;
        // The recorder and its output path are quoted because the folder's name has a space.
        // {file} stands unquoted, yet its path must arrive as one argument; {line} is filled in
        // inside its argument, giving "-n2".
        form.SetEditorCommand("\"" + recorder + "\" \"" + workspace.RootUtf8() + "/editor-arguments\" -n{line} {file}");
        form.ButtonCHECK->click();
        QCOMPARE(LogLines(form).value(2).left(16), Utf8("a b.mes.txt:2:4:"));
        // The mouse events below aim at rows by pixel, so the log must have finished drawing
        // first.
        QTRY_VERIFY(!form.LOG->RepaintPending());
        const QStringList expected{
            "-n2", Utf8(platform::PathToUtf8(std::filesystem::absolute(workspace.Path("txt/a b.mes.txt")).lexically_normal())
                            .c_str())};
        const int row = form.LOG->fontMetrics().height();
        // Right only while the log is scrolled to its top. With rows 16 pixels high, row 2 has its
        // centre at 2 + 32 + 8 = 42.
        const auto rowCentre = [row](int index) { return QPoint(10, 2 + index * row + row / 2); };

        QTest::mouseDClick(form.LOG->viewport(), Qt::LeftButton, {}, rowCentre(2));
        QTRY_COMPARE_WITH_TIMEOUT(EditorArguments(workspace), expected, 30000);

        // Without this the second comparison would pass on the arguments left by the double click.
        std::filesystem::remove(workspace.Path("editor-arguments"));
        // The click picks row 0, and two presses of Down move on to the finding in row 2, which
        // Return then opens.
        QTest::mouseClick(form.LOG->viewport(), Qt::LeftButton, {}, rowCentre(0));
        QTest::keyClick(form.LOG, Qt::Key_Down);
        QTest::keyClick(form.LOG, Qt::Key_Down);
        QTest::keyClick(form.LOG, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(EditorArguments(workspace), expected, 30000);

    }
};

QTEST_MAIN(FormLintTest)
#include "form_lint_test.moc"
