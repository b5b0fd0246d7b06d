#pragma once
// The window's log in Qt: a read-only pane that draws only the lines in sight,
// wrapped at the pane's width, so that appending costs a copy of the bytes
// whatever the log's length. It follows the newest line, redraws at most a
// few dozen times a second while lines pour in, and lets the user pick whole
// lines with the mouse or the keyboard and copy them.
#include <string>
#include <string_view>

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

#include "app/window_controller/log_layout.h"
#include "app/window_controller/log_lines.h"
#include "app/window_controller/log_pick.h"

namespace scrivolt {

class LogView final : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit LogView(QWidget* parent = nullptr);

    // Adds lines of UTF-8 text, separated by LF, and brings the last into view.
    void AppendLines(std::string_view lines);

    const LogLines& Lines() const { return lines_; }
    // The whole log, lines separated by LF.
    QString toPlainText() const;
    // The picked lines, separated by the platform's line end for the clipboard.
    QString SelectedText() const;
    void SelectAll();
    void Copy() const;
    // Whether appended lines still wait for the next redraw.
    bool RepaintPending() const { return repaintTimer_.isActive(); }
    // The first line drawn at the top of the pane.
    std::size_t FirstVisibleLine() const;

signals:
    // After every append, with the new number of lines.
    void linesAppended(qsizetype count);
    // Line `index` was double-clicked, or Enter was pressed on it.
    void lineActivated(qsizetype index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::vector<PlacedLine> PlaceVisibleLines() const;
    LogPane Pane() const;
    int LineHeight(std::size_t index) const;
    std::size_t LineAt(int y) const;
    void SyncScrollBar();
    void ScheduleRepaint();
    // Redraws, scrolls, copies and opens as the pick's step says.
    void Apply(const PickStep& step);

    LogLines lines_;
    LogPick pick_;
    bool following_ = true;   // the newest line stays at the bottom
    bool syncing_ = false;    // the scroll bar is being set by the view itself
    QElapsedTimer lastRepaint_;
    QTimer repaintTimer_;
};

}  // namespace scrivolt
