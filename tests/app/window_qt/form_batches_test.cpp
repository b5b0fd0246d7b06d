// The main window over the real decompile and compile batches, in temporary workspaces.
#include <filesystem>

#include <QPushButton>
#include <QtTest>

#include "app/window_qt/form_main.h"
#include "compiler/compile_batch.h"
#include "decompiler/decompile_batch.h"
#include "tests/app/window_qt/window_test_support.h"
#include "tests/support/window_fixtures.h"
#include "tests/support/workspace.h"

using scrivolt::TFormMain;
using testing_support::Bytes;
using testing_support::HexBytes;
using testing_support::LogLines;
using testing_support::OnLogLine;
using testing_support::PostToEventLoop;
using testing_support::Utf8;
using testing_support::Workspace;

using testing_support::OneMessageMes;

namespace {

const scrivolt::BatchFunctions RealBatches{scrivolt::RunDecompileBatch, scrivolt::RunCompileBatch};

void CompareIdle(const TFormMain& form) {
    QVERIFY(form.ButtonDEC->isEnabled() && form.ButtonCOMP->isEnabled());
    QCOMPARE(form.ButtonClose->text(), Utf8("Закрыть"));
    QVERIFY(!form.Run().Busy());
}

}  // namespace

class FormBatchesTest : public QObject {
    Q_OBJECT

private slots:
    // A decompile click and a compile click give back the original file, and
    // the log holds both batches' lines one after the other.
    void decompileThenCompileGivesOriginalBack() {
        Workspace workspace;
        TFormMain form(RealBatches, workspace.Root());
        const Bytes original = OneMessageMes();
        workspace.WriteFile("src/a.mes", original);

        form.ButtonDEC->click();
        QVERIFY(workspace.Exists("txt/a.mes.txt"));
        form.ButtonCOMP->click();

        QCOMPARE(workspace.ReadFile("dst/a.mes"), original);
        QCOMPARE(LogLines(form), QStringList({Utf8("Декомпиляция..."), "A.MES", Utf8("Размер: 1"),
                                               Utf8("Нет BIN файлов!"), Utf8("...всё."), Utf8("Компиляция..."),
                                               "A.MES", Utf8("Размер (ориг/всего): 1/1"), Utf8("...всё.")}));
        CompareIdle(form);
    }

    // ButtonClose while the first file is decompiled: that file's script is
    // complete, the second file is not begun, and the window stays open.
    void closeButtonStopsBeforeNextFile() {
        Workspace workspace;
        TFormMain form(RealBatches, workspace.Root());
        form.show();
        workspace.WriteFile("src/a.mes", OneMessageMes());
        workspace.WriteFile("src/b.mes", OneMessageMes());
        // The user clicks while A.MES is decompiled; the click waits for the next pump.
        OnLogLine(form, "A.MES", [&] { PostToEventLoop(&form, [&] { form.ButtonClose->click(); }); });

        form.ButtonDEC->click();

        QVERIFY(workspace.ReadText("txt/a.mes.txt").ends_with("{/MES:0001}"));
        QVERIFY(!workspace.Exists("txt/b.mes.txt"));
        QCOMPARE(LogLines(form).mid(3), QStringList({Utf8("Нет BIN файлов!"), Utf8("...не всё.")}));
        CompareIdle(form);
        QVERIFY(form.isVisible());
    }

    // A file failure ends the batch: the box shows the file and the system's
    // error, no end line is logged, and the window is idle again.
    void fileFailureIsReported() {
        Workspace workspace(false);
        std::filesystem::create_directory(workspace.Path("src"));
        workspace.WriteFile("src/a.mes", OneMessageMes());
        std::filesystem::create_directories(workspace.Path("txt/a.mes.txt"));  // a folder where the script goes
        TFormMain form(RealBatches, workspace.Root());
        QStringList boxes;
        form.SetErrorReporter([&](const QString& title, const QString& text) { boxes << title << text; });

        form.ButtonDEC->click();

        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0], Utf8("Scrivolt by Dunmarrow"));
        // In Russian, with the full path and the system's reason and number.
        const QString expected = Utf8("Не удалось открыть «") +
                                 QString::fromStdString(testing_support::GenericUtf8(workspace.Path("txt/a.mes.txt"))) +
                                 Utf8("»: это папка, а не файл (ошибка 21).");
        QCOMPARE(boxes[1], expected);
        QCOMPARE(LogLines(form), QStringList({Utf8("Декомпиляция..."), "A.MES", expected}));
        CompareIdle(form);
    }
};

QTEST_MAIN(FormBatchesTest)
#include "form_batches_test.moc"
