// The log pane on its own: what it holds, that the user cannot change it, how
// it wraps and scrolls, and what it copies.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTest>

#include "app/window_qt/log_view.h"
#include "app/window_controller/log_lines.h"

using scrivolt::LogView;

namespace {

// A pane of the window's size, shown and drawn.
struct ShownLog {
    ShownLog() {
        View.setGeometry(0, 0, 385, 209);
        View.show();
    }
    void Settle() { QTRY_VERIFY(!View.RepaintPending()); }
    LogView View;
};

// Rows of the pane's drawing that hold any dark pixel.
int InkedRows(LogView& view) {
    const QImage image = view.viewport()->grab().toImage();
    const QColor background = view.palette().base().color();
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background) {
                ++rows;
                break;
            }
    return rows;
}

}  // namespace

class LogViewTest final : public QObject {
    Q_OBJECT

private slots:
    void holdsLinesAsAppended() {
        LogView view;
        view.AppendLines("Декомпиляция...\nDIALOG.MES");
        view.AppendLines("");
        view.AppendLines("Размер: 3\n...всё.");
        QCOMPARE(view.Lines().Count(), 5u);
        QCOMPARE(view.toPlainText(), QString::fromUtf8("Декомпиляция...\nDIALOG.MES\n\nРазмер: 3\n...всё."));
    }

    // Keys that would edit a text field leave the log as it is.
    void userCannotEdit() {
        ShownLog log;
        log.View.AppendLines("one\ntwo");
        log.View.setFocus();
        QTest::keyClicks(&log.View, "abc");
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete})
            QTest::keyClick(&log.View, key);
        QTest::keyClick(&log.View, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(log.View.toPlainText(), QStringLiteral("one\ntwo"));
    }

    // A line wider than the pane goes on in the next rows instead of being cut.
    void longLineWraps() {
        ShownLog log;
        log.View.AppendLines("short");
        log.Settle();
        const int oneRow = InkedRows(log.View);
        QVERIFY(oneRow > 0);

        LogView wide;
        wide.setGeometry(0, 0, 385, 209);
        wide.show();
        wide.AppendLines(QString(60, QLatin1Char('x')).append(QStringLiteral(" word")).repeated(3).toStdString());
        QTRY_VERIFY(!wide.RepaintPending());
        QVERIFY(InkedRows(wide) >= 3 * oneRow);
    }

    // Appending follows the newest line; scrolling back shows the first again.
    void followsAndScrollsBack() {
        ShownLog log;
        std::string block;
        for (int i = 0; i < 1000; ++i) block += "line " + std::to_string(i) + "\n";
        block += "last";
        log.View.AppendLines(block);
        log.Settle();
        QScrollBar* bar = log.View.verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        const std::size_t firstShown = log.View.FirstVisibleLine();
        QVERIFY(firstShown > 980 && firstShown < 1001);

        bar->setValue(0);
        QCOMPARE(log.View.FirstVisibleLine(), 0u);
        QTest::keyClick(&log.View, Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // Picked lines go to the clipboard whole; Ctrl+A takes every line.
    void copiesPickedLines() {
        ShownLog log;
        log.View.AppendLines("first\nsecond\nthird\nfourth");
        log.Settle();
        const int row = log.View.fontMetrics().height();
        QTest::mouseClick(log.View.viewport(), Qt::LeftButton, {}, QPoint(10, 2 + row + row / 2));
        QTest::mouseClick(log.View.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 2 + 2 * row + row / 2));
        QCOMPARE(log.View.SelectedText(), QStringLiteral("second\nthird"));
        QTest::keyClick(&log.View, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("second\nthird"));

        QTest::keyClick(&log.View, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(log.View.SelectedText(), QStringLiteral("first\nsecond\nthird\nfourth"));
    }

    // Past its limit the pane drops its oldest lines, says so once at the top,
    // and keeps the picked lines picked.
    void dropsOldLinesAndKeepsThePick() {
        ShownLog log;
        std::string block;
        for (std::size_t i = 0; i < scrivolt::LogLineLimit; ++i) block += "line " + std::to_string(i) + "\n";
        block.pop_back();
        log.View.AppendLines(block);
        log.View.SelectAll();
        log.View.AppendLines("next 1\nnext 2\nnext 3");
        log.View.AppendLines("next 4");
        log.Settle();
        QCOMPARE(log.View.Lines().Count(), scrivolt::LogLineLimit + 1);
        const QString text = log.View.toPlainText();
        QVERIFY(text.startsWith(QString::fromUtf8(scrivolt::DroppedLinesNotice.data()) + QStringLiteral("\nline 4\n")));
        QCOMPARE(text.count(QString::fromUtf8(scrivolt::DroppedLinesNotice.data())), 1);
        QVERIFY(text.endsWith(QStringLiteral("\nnext 4")));
        const QString picked = log.View.SelectedText();
        QVERIFY(picked.startsWith(QStringLiteral("line 4\n")));
        QVERIFY(picked.endsWith(QStringLiteral("\nline 99999")));
        // The keyboard goes on from the caret where it now lies.
        QTest::keyClick(&log.View, Qt::Key_Down, Qt::ShiftModifier);
        QVERIFY(log.View.SelectedText().endsWith(QStringLiteral("\nline 99999\nnext 1")));
    }

    // The context menu names each command's shortcut beside it.
    void contextMenuShowsShortcuts() {
        // As on desktops whose theme hides a context menu's shortcuts.
        QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, true);
        ShownLog log;
        log.View.AppendLines("one");
        QStringList seen;
        QTimer::singleShot(0, [&seen] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            for (const QAction* action : menu->actions())
                seen << action->text() + QLatin1Char('|') + action->shortcut().toString(QKeySequence::NativeText) +
                            QLatin1Char('|') + (action->isShortcutVisibleInContextMenu() ? "shown" : "hidden");
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), log.View.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(log.View.viewport(), &event);
        QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, false);
        QCOMPARE(seen, QStringList({QString::fromUtf8("Копировать|Ctrl+C|shown"), QString::fromUtf8("Выделить всё|Ctrl+A|shown")}));
    }
};

QTEST_MAIN(LogViewTest)
#include "log_view_test.moc"
