// The main window over scripted batches: layout, run state, cancel, close and failure.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>

#include "run_control/batch_bracket.h"
#include "app/window_qt/form_main.h"
#include "tests/app/window_qt/window_test_support.h"
#include "tests/support/window_fixtures.h"

using scrivolt::TFormMain;
using testing_support::LogLines;
using testing_support::OnLogLine;
using testing_support::PostToEventLoop;
using testing_support::Utf8;

using testing_support::ScriptedBatch;

namespace {

// The window's state as the user sees it.
struct RunState {
    bool StartControlsEnabled;
    QString CloseCaption;
    int Busy;

    static RunState Of(const TFormMain& form) {
        const bool enabled = form.ButtonDEC->isEnabled();
        // The start controls always change together.
        if (form.ButtonCOMP->isEnabled() != enabled || form.ASCII_ANSI->isEnabled() != enabled ||
            form.ButtonFolder->isEnabled() != enabled)
            return {false, "MIXED", -1};
        return {enabled, form.ButtonClose->text(), form.Run().Busy()};
    }
};

void CompareRunState(const RunState& actual, bool enabled, const char* caption, int busy) {
    QCOMPARE(actual.StartControlsEnabled, enabled);
    QCOMPARE(actual.CloseCaption, Utf8(caption));
    QCOMPARE(actual.Busy, busy);
}

void CompareIdle(const TFormMain& form) { CompareRunState(RunState::Of(form), true, "Закрыть", 0); }

// Runs the application's event loop until the program is asked to quit;
// -1 when it is still running after a generous time.
int RunUntilQuit(const std::function<void()>& start) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    guard.start(10000);
    QTimer::singleShot(0, start);
    return QCoreApplication::exec();
}

}  // namespace

class FormMainTest : public QObject {
    Q_OBJECT

private slots:
    void startState() {
        ScriptedBatch batch;
        TFormMain form({batch.Function("DEC"), batch.Function("COMP")}, "/work/dir");

        // The title names the working folder in full.
        QCOMPARE(form.windowTitle(), Utf8("Scrivolt V1.00 by Dunmarrow — /work/dir"));
        QCOMPARE(form.size(), QSize(401, 257));
        // The designed size is also the smallest; the window may grow and be maximized.
        QCOMPARE(form.minimumSize(), QSize(401, 257));
        QVERIFY(form.maximumSize().width() > 4000 && form.maximumSize().height() > 4000);
        QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!form.windowIcon().isNull());
        QCOMPARE(form.windowIcon().availableSizes().value(0), QSize(32, 32));
        QCOMPARE(form.font().pointSize(), 8);

        // FormCreate: idle run flags.
        CompareIdle(form);
        QVERIFY(!form.Run().CancelAsked());

        QVERIFY(!form.ASCII_ANSI->isChecked());
        QVERIFY(form.LOG->toPlainText().isEmpty());
        QCOMPARE(form.LOG->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

        struct Control {
            QWidget* Widget;
            QRect Place;
            const char* Caption;
        };
        const Control controls[] = {
            {form.ButtonClose, {320, 8, 75, 25}, "Закрыть"},
            {form.ButtonDEC, {8, 8, 75, 25}, "Декомпиль"},
            {form.ButtonCOMP, {96, 8, 75, 25}, "Компиль"},
            {form.ASCII_ANSI, {184, 16, 121, 17}, "Конверт ASCII/ANSI"},
            {form.ButtonFolder, {8, 40, 75, 25}, "Папка…"},
            {form.ButtonCHECK, {96, 40, 75, 25}, "Проверить"},
            {form.ButtonFIX, {184, 40, 75, 25}, "Исправить"},
            {form.LOG, {8, 72, 385, 177}, nullptr},
        };
        for (const Control& control : controls) {
            if (auto* button = qobject_cast<QPushButton*>(control.Widget)) {
                QCOMPARE(button->geometry(), control.Place);
                QCOMPARE(button->text(), Utf8(control.Caption));
                QVERIFY(!button->isDefault() && !button->autoDefault());
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                const QRect label = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
                QVERIFY2(QFontMetrics(button->font()).horizontalAdvance(button->text()) <= label.width(), control.Caption);
            } else if (auto* box = qobject_cast<QCheckBox*>(control.Widget)) {
                // The check box may grow to hold its caption, but not into ButtonClose.
                QCOMPARE(box->pos(), control.Place.topLeft());
                QCOMPARE(box->height(), control.Place.height());
                QVERIFY(box->width() >= control.Place.width());
                QVERIFY(box->geometry().right() < form.ButtonClose->x());
                QCOMPARE(box->text(), Utf8(control.Caption));
                QVERIFY2(box->sizeHint().width() <= box->width(), control.Caption);
            } else {
                QCOMPARE(control.Widget->geometry(), control.Place);
            }
        }

        // Nothing to mend before a check has found it.
        QVERIFY(form.ButtonCHECK->isEnabled());
        QVERIFY(!form.ButtonFIX->isEnabled());

        // Tab order: ButtonClose, ButtonDEC, ButtonCOMP, ASCII_ANSI, ButtonFolder, ButtonCHECK, ButtonFIX, LOG,
        // and round again.
        QWidget* const tabOrder[] = {form.ButtonClose,  form.ButtonDEC,   form.ButtonCOMP, form.ASCII_ANSI,
                                     form.ButtonFolder, form.ButtonCHECK, form.ButtonFIX,  form.LOG,
                                     form.ButtonClose};
        for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i) {
            QWidget* next = tabOrder[i]->nextInFocusChain();
            while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
            QCOMPARE(next, tabOrder[i + 1]);
        }

        form.ShowCentred();
        const QRect screen = form.screen()->availableGeometry();
        QVERIFY((form.geometry().center() - screen.center()).manhattanLength() <= 1);
        QCOMPARE(form.focusWidget(), form.ButtonClose);
    }

    // Only the log follows the window's size, 8 pixels in from its right and
    // bottom edges; the window never gets smaller than its design.
    void logFollowsTheWindowsSize() {
        ScriptedBatch batch;
        TFormMain form({batch.Function("DEC"), batch.Function("COMP")});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QRect logAtDesign = form.LOG->geometry();
        QCOMPARE(logAtDesign.right() + 1 + 8, 401);
        QCOMPARE(logAtDesign.bottom() + 1 + 8, 257);
        QWidget* const fixed[] = {form.ButtonClose, form.ButtonDEC, form.ButtonCOMP, form.ASCII_ANSI};
        std::vector<QRect> fixedPlaces;
        for (QWidget* control : fixed) fixedPlaces.push_back(control->geometry());

        struct Case {
            const char* Name;
            QSize Asked;
            QSize Expected;
        };
        const Case cases[] = {
            {"larger", {900, 640}, {900, 640}},
            {"wider only", {700, 257}, {700, 257}},
            {"smaller than the design", {200, 100}, {401, 257}},
            {"back to the design", {401, 257}, {401, 257}},
        };
        for (const Case& c : cases) {
            form.resize(c.Asked);
            QCoreApplication::processEvents();
            QVERIFY2(form.size() == c.Expected, c.Name);
            const QRect log = form.LOG->geometry();
            QVERIFY2(log.topLeft() == logAtDesign.topLeft(), c.Name);
            QVERIFY2(log.right() + 1 + 8 == c.Expected.width(), c.Name);
            QVERIFY2(log.bottom() + 1 + 8 == c.Expected.height(), c.Name);
            for (std::size_t i = 0; i < std::size(fixed); ++i) QVERIFY2(fixed[i]->geometry() == fixedPlaces[i], c.Name);
        }

        form.showMaximized();
        QTRY_VERIFY(form.isMaximized());
        QTRY_VERIFY(form.width() > 401);
        QCOMPARE(form.LOG->geometry().right() + 1 + 8, form.width());
        QCOMPARE(form.LOG->geometry().bottom() + 1 + 8, form.height());
        for (std::size_t i = 0; i < std::size(fixed); ++i) QCOMPARE(fixed[i]->geometry(), fixedPlaces[i]);
    }

    // Both buttons start their own batch in the work folder, with the check
    // box's state, and the log keeps the lines of every batch in order.
    void batchButtonsRunTheirBatches() {
        ScriptedBatch decompile;
        ScriptedBatch compile;
        compile.Files = {"ONE"};
        TFormMain form({decompile.Function("DEC"), compile.Function("COMP")}, "/work/dir");

        form.ButtonDEC->click();
        form.ASCII_ANSI->setChecked(true);
        form.ButtonCOMP->click();

        QCOMPARE(decompile.WorkDirs, std::vector<std::filesystem::path>{"/work/dir"});
        QCOMPARE(compile.WorkDirs, std::vector<std::filesystem::path>{"/work/dir"});
        QCOMPARE(decompile.AnsiShifts, std::vector<bool>{false});
        QCOMPARE(compile.AnsiShifts, std::vector<bool>{true});
        QCOMPARE(LogLines(form), QStringList({"DEC", "FILE1", "FILE2", "FILE3", Utf8("...всё."), "COMP", "ONE",
                                               Utf8("...всё.")}));
        CompareIdle(form);
    }

    // The log scrolls to its newest line, however many lines it holds.
    void logFollowsNewestLine() {
        ScriptedBatch batch;
        for (int i = 0; i < 300; ++i) batch.Files.push_back("LINE " + std::to_string(i));
        TFormMain form({batch.Function("DEC"), batch.Function("COMP")});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        form.ButtonDEC->click();
        QTRY_VERIFY(!form.LOG->RepaintPending());
        // The user scrolls back to the first lines; the next batch brings the newest into view.
        QScrollBar* scroll = form.LOG->verticalScrollBar();
        QVERIFY(scroll->maximum() > 0);
        scroll->setValue(0);
        QCOMPARE(form.LOG->FirstVisibleLine(), 0u);
        form.ButtonCOMP->click();
        QTRY_VERIFY(!form.LOG->RepaintPending());

        QCOMPARE(LogLines(form).size(), 2 * 305);
        QCOMPARE(scroll->value(), scroll->maximum());
        QVERIFY(form.LOG->FirstVisibleLine() > 2 * 305 - 30);
    }

    // What the user sees while a batch runs, as an event handled by the pump sees it.
    void busyStateSeenFromPump() {
        ScriptedBatch batch;
        TFormMain form({batch.Function("DEC"), batch.Function("COMP")});
        std::vector<RunState> seen;
        PostToEventLoop(&form, [&] { seen.push_back(RunState::Of(form)); });

        form.ButtonDEC->click();

        QCOMPARE(seen.size(), std::size_t{1});
        CompareRunState(seen[0], false, "Отмена", 1);
        CompareIdle(form);
        QCOMPARE(batch.Handled.size(), std::size_t{3});
    }

    // A click on ButtonClose while a file is processed is handled at the check
    // before the next file: that file is not begun, the batch ends with
    // "...не всё." and the window stays open. Repeated clicks change nothing;
    // the next batch starts with cancel cleared; a click when idle closes.
    void closeButtonCancelsBetweenFiles() {
        ScriptedBatch batch;
        TFormMain form({batch.Function("DEC"), batch.Function("COMP")});
        form.show();
        OnLogLine(form, "FILE1", [&] {
            for (int click = 0; click < 3; ++click) PostToEventLoop(&form, [&] { form.ButtonClose->click(); });
        });

        form.ButtonDEC->click();

        QCOMPARE(batch.Handled, std::vector<std::string>{"FILE1"});
        QCOMPARE(LogLines(form).constLast(), Utf8("...не всё."));
        CompareIdle(form);
        QVERIFY(form.isVisible());

        form.ButtonCOMP->click();
        QCOMPARE(batch.Handled.size(), std::size_t{4});
        QCOMPARE(LogLines(form).constLast(), Utf8("...всё."));

        form.ButtonClose->click();
        QVERIFY(!form.isVisible());
    }

    // Escape alone is a click on ButtonClose: while a batch runs it cancels,
    // when idle it closes the window. With a modifier it does nothing.
    void escapeClicksCloseButton() {
        ScriptedBatch batch;
        TFormMain form({batch.Function("DEC"), batch.Function("COMP")});
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        const std::pair<Qt::KeyboardModifier, const char*> modifiers[] = {
            {Qt::ShiftModifier, "Shift"}, {Qt::ControlModifier, "Ctrl"}, {Qt::AltModifier, "Alt"}};
        for (const auto& [modifier, name] : modifiers) {
            QTest::keyClick(form.ButtonDEC, Qt::Key_Escape, modifier);
            QVERIFY2(form.isVisible(), name);
        }

        OnLogLine(form, "FILE2", [&] { PostToEventLoop(&form, [&] { QTest::keyClick(form.LOG, Qt::Key_Escape); }); });
        form.ButtonDEC->click();
        QCOMPARE(batch.Handled, std::vector<std::string>({"FILE1", "FILE2"}));
        QCOMPARE(LogLines(form).constLast(), Utf8("...не всё."));
        QVERIFY(form.isVisible());

        QTest::keyClick(form.LOG, Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }

    // Closing the window during a batch lets the batch finish the file in
    // hand and its end step; then the program ends.
    void closingDuringBatchEndsProgramAfterBatch() {
        ScriptedBatch batch;
        TFormMain form({batch.Function("DEC"), batch.Function("COMP")});
        form.show();
        OnLogLine(form, "FILE1", [&] { PostToEventLoop(&form, [&] { form.close(); }); });

        const int exitCode = RunUntilQuit([&] { form.ButtonDEC->click(); });

        QCOMPARE(exitCode, 0);
        QCOMPARE(batch.Handled, std::vector<std::string>{"FILE1"});
        QCOMPARE(LogLines(form).constLast(), Utf8("...не всё."));
        CompareIdle(form);
    }

    // A click on ButtonClose, or Escape, made while the last file is processed
    // waits in the event queue past the batch's last check. It is handled
    // while the batch still runs, so it never closes the window and its log,
    // whether the batch ends normally or by a failure.
    void actionDuringLastFileKeepsTheWindow() {
        const std::pair<const char*, std::function<void(TFormMain&)>> actions[] = {
            {"click", [](TFormMain& form) { form.ButtonClose->click(); }},
            {"Escape", [](TFormMain& form) { QTest::keyClick(form.LOG, Qt::Key_Escape); }},
        };
        for (const bool fails : {false, true}) {
            for (const auto& [name, action] : actions) {
                ScriptedBatch batch;
                TFormMain* shown = nullptr;
                batch.AfterFile = [&, action = action](const std::string& file) {
                    if (file != "FILE3") return;
                    PostToEventLoop(shown, [&, action] { action(*shown); });
                    if (fails) throw std::runtime_error("failure");
                };
                TFormMain form({batch.Function("DEC"), batch.Function("COMP")});
                shown = &form;
                form.SetErrorReporter([](const QString&, const QString&) {});
                form.show();
                form.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&form));

                form.ButtonDEC->click();
                QCoreApplication::processEvents();  // whatever the batch left for the event loop

                QVERIFY2(form.isVisible(), name);
                QCOMPARE(batch.Handled.size(), std::size_t{3});
                // A failure's text stays in the log after its box.
                QCOMPARE(LogLines(form).constLast(), fails ? QString("failure") : Utf8("...всё."));
                CompareIdle(form);
                // When idle, the same action closes.
                action(form);
                QVERIFY2(!form.isVisible(), name);
            }
        }
    }

    void closingWhenIdleEndsProgram() {
        ScriptedBatch batch;
        TFormMain form({batch.Function("DEC"), batch.Function("COMP")});
        form.show();

        QCOMPARE(RunUntilQuit([&] { form.ButtonClose->click(); }), 0);
        QVERIFY(batch.Handled.empty());
    }

    // A failure ends the batch without an end line; its text goes to the error
    // box under the application title, and the window returns to idle.
    void failureIsReportedAndWindowReturnsToIdle() {
        ScriptedBatch batch;
        const auto failing = [](scrivolt::BatchHost& host, const std::filesystem::path&) {
            scrivolt::BatchBracket bracket(host, "DEC");
            host.AppendLine("FILE1");
            throw std::runtime_error("Нельзя открыть \"src/a.mes\" (error 13)");
        };
        TFormMain form({failing, batch.Function("COMP")});
        std::vector<std::pair<QString, QString>> boxes;
        form.SetErrorReporter([&](const QString& title, const QString& text) {
            boxes.emplace_back(title, text);
            // The box is shown over a window that is idle again.
            CompareIdle(form);
        });

        form.ButtonDEC->click();

        QCOMPARE(boxes.size(), std::size_t{1});
        QCOMPARE(boxes[0].first, Utf8("Scrivolt by Dunmarrow"));
        QCOMPARE(boxes[0].second, Utf8("Нельзя открыть \"src/a.mes\" (error 13)"));
        QCOMPARE(LogLines(form), QStringList({"DEC", "FILE1", Utf8("Нельзя открыть \"src/a.mes\" (error 13)")}));
        CompareIdle(form);

        form.ButtonCOMP->click();
        QCOMPARE(LogLines(form).constLast(), Utf8("...всё."));
    }

    // "Папка…" asks for a folder, and a folder dragged from the file manager
    // is taken on its drop; either becomes the working folder, named in the title.
    void folderButtonAndDropChangeTheFolder() {
        testing_support::Workspace first;
        testing_support::Workspace chosen;
        testing_support::Workspace dropped("Брошенная папка", true);
        ScriptedBatch batch;
        TFormMain form({batch.Function("DEC"), batch.Function("COMP")}, first.Root());
        const auto title = [](const testing_support::Workspace& w) {
            return Utf8("Scrivolt V1.00 by Dunmarrow — ") + QString::fromStdString(w.RootUtf8());
        };
        QCOMPARE(form.windowTitle(), title(first));
        QVERIFY(form.acceptDrops());

        std::vector<std::filesystem::path> askedAt;
        form.SetFolderAsker([&](const std::filesystem::path& start) -> std::optional<std::filesystem::path> {
            askedAt.push_back(start);
            return chosen.Root();
        });
        form.ButtonFolder->click();
        QCOMPARE(askedAt, std::vector<std::filesystem::path>{first.Root()});
        QCOMPARE(form.windowTitle(), title(chosen));

        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped.RootUtf8()))});
        // As the toolkit delivers a drag: entered first, which the form accepts, then dropped.
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&form, &drop);
        QCOMPARE(form.windowTitle(), title(dropped));
        form.ButtonDEC->click();
        QCOMPARE(batch.WorkDirs, std::vector<std::filesystem::path>{dropped.Root()});
    }

    // Closed, the window remembers its place for the user and opens there again.
    void theWindowOpensWhereItWasClosed() {
        testing_support::Workspace settings(false);
        testing_support::Workspace work;
        ScriptedBatch batch;
        QRect closedAt;
        {
            TFormMain form({batch.Function("DEC"), batch.Function("COMP")}, work.Root(), nullptr, settings.Root());
            form.ShowRemembered();
            form.move(40, 50);
            closedAt = form.geometry();
            form.close();
        }
        TFormMain form({batch.Function("DEC"), batch.Function("COMP")}, work.Root(), nullptr, settings.Root());
        form.ShowRemembered();
        QVERIFY(form.isVisible());
        QCOMPARE(form.geometry(), closedAt);
    }
};

QTEST_MAIN(FormMainTest)
#include "form_main_test.moc"
