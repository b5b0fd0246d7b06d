/*
 * Draws a log as wrapped lines and measures only those it needs, keeping no heights between calls.
 * Appended text goes into lines_ at once, while the scroll bar and the picture catch up later,
 * when repaintTimer_ fires. The bar counts log lines, not pixels, and following_ says whether the
 * view sticks to the end. Keys and mouse events go to pick_, whose PickStep answer is carried out
 * by Apply.
 */
#include "app/window_qt/log_view.h"

#include <algorithm>
#include <climits>
#include <optional>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

namespace scrivolt {

namespace {

// Room between the frame and the text, as an edit control leaves it.
constexpr int SideMargin = 3;
constexpr int TopMargin = 1;
// While lines pour in, the pane is redrawn at most this often; drawing it at
// every pump would cost more than everything else the batch does.
constexpr int RepaintIntervalMs = 40;

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QTextOption WrapOption() {
    QTextOption option;
    // Breaks inside a word when it is wider than the pane, such as a long path, because there is
    // no horizontal bar to reach the rest.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lays `text` out in rows no wider than `width`; returns the height it takes.
int LayOut(QTextLayout& layout, int width) {
    layout.setTextOption(WrapOption());
    layout.beginLayout();
    qreal height = 0;
    while (true) {
        QTextLine row = layout.createLine();
        if (!row.isValid()) break;
        row.setLineWidth(width);
        row.setPosition(QPointF(0, height));
        height += row.height();
    }
    layout.endLayout();
    // Rounds to whole pixels, so 31.4 gives 31 and 31.5 gives 32; the minimum of 1 keeps a line
    // from having no height.
    return std::max(1, static_cast<int>(height + 0.5));
}

// The toolkit's key codes as the pick knows them.
LogKey KeyOf(int key) {
    switch (key) {
    case Qt::Key_Up: return LogKey::Up;
    case Qt::Key_Down: return LogKey::Down;
    case Qt::Key_PageUp: return LogKey::PageUp;
    case Qt::Key_PageDown: return LogKey::PageDown;
    case Qt::Key_Home: return LogKey::Home;
    case Qt::Key_End: return LogKey::End;
    case Qt::Key_Return:
    case Qt::Key_Enter: return LogKey::Enter;
    case Qt::Key_A: return LogKey::A;
    case Qt::Key_C: return LogKey::C;
    case Qt::Key_Insert: return LogKey::Insert;
    // The copy key of keyboards that have one.
    case Qt::Key_Copy:
    case Qt::Key_F16: return LogKey::CopyKey;
    default: return LogKey::Other;
    }
}

}  // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent) {
    // A bar that came and went would change the viewport's width, and with it the wrapping and
    // height of the lines.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    repaintTimer_.setSingleShot(true);
    connect(&repaintTimer_, &QTimer::timeout, this, [this] {
        // The bar is brought up to date before the paint, which places lines by its value.
        // Restarting lastRepaint_ here gives ScheduleRepaint the moment to count from.
        SyncScrollBar();
        lastRepaint_.start();
        viewport()->update();
    });
}

void LogView::AppendLines(std::string_view lines) {
    const LineShift shift = lines_.Append(lines);
    // Dropping old lines renumbers the rest, so the pick has to move by the same shift or it would
    // mark other lines.
    pick_.Follow(shift);
    if (shift.Dropped != 0) {
        // The bar's place keeps the same top line, as far as that line is held.
        QScrollBar* bar = verticalScrollBar();
        syncing_ = true;
        bar->setValue(static_cast<int>(shift.Moved(static_cast<std::size_t>(bar->value()))));
        syncing_ = false;
    }
    // Appending resumes following even if the user had scrolled up; the bar itself moves to the
    // end when the timer fires.
    following_ = true;
    ScheduleRepaint();
    // Sent before the redraw, so a receiver can find the bar's range still at its old value.
    emit linesAppended(static_cast<qsizetype>(lines_.Count()));
}

QString LogView::toPlainText() const { return FromUtf8(lines_.Text("\n")); }

QString LogView::SelectedText() const {
    const std::optional<std::string> text = pick_.Copied(lines_, "\n");
    return text ? FromUtf8(*text) : QString();
}

void LogView::SelectAll() { Apply(pick_.SelectAll(lines_.Count())); }

void LogView::Copy() const {
    // When the pick yields no text, the clipboard keeps what it held.
    if (const std::optional<std::string> text = pick_.Copied(lines_, "\n")) QGuiApplication::clipboard()->setText(FromUtf8(*text));
}

std::size_t LogView::FirstVisibleLine() const {
    const std::vector<PlacedLine> placed = PlaceVisibleLines();
    return placed.empty() ? 0 : placed.front().Index;
}

void LogView::ScheduleRepaint() {
    // A running timer is left alone: restarting it on each append would put the redraw off for as
    // long as lines keep coming.
    if (repaintTimer_.isActive()) return;
    const qint64 since = lastRepaint_.isValid() ? lastRepaint_.elapsed() : RepaintIntervalMs;
    // With the last redraw 15 ms ago the wait is 25 ms; after 100 ms, or before the first redraw,
    // it is 0 and the timer fires once the event loop runs.
    repaintTimer_.start(static_cast<int>(std::max<qint64>(0, RepaintIntervalMs - since)));
}

int LogView::LineHeight(std::size_t index) const {
    // Font and width must match those in paintEvent, or the drawn rows would not fit the heights
    // used to place them.
    QTextLayout layout(FromUtf8(lines_.Line(index)), font());
    return LayOut(layout, viewport()->width() - 2 * SideMargin);
}

LogPane LogView::Pane() const { return {viewport()->height(), TopMargin}; }

void LogView::SyncScrollBar() {
    const LastPage page = FindLastPage(lines_.Count(), Pane(), [this](std::size_t index) { return LineHeight(index); });
    QScrollBar* bar = verticalScrollBar();
    // Changing the range or value can call scrollContentsBy at once; the flag stops it from taking
    // that for a user's scroll and changing following_.
    syncing_ = true;
    bar->setRange(0, static_cast<int>(std::min<std::size_t>(page.FirstLine, INT_MAX)));
    bar->setPageStep(std::max<int>(1, static_cast<int>(page.LineCount)));
    if (following_) bar->setValue(bar->maximum());
    syncing_ = false;
}

std::vector<PlacedLine> LogView::PlaceVisibleLines() const {
    // following_ is passed along with the bar's value because that value can lag behind the log
    // until the next sync.
    return PlaceLogLines(lines_.Count(), following_, static_cast<std::size_t>(verticalScrollBar()->value()), Pane(),
                         [this](std::size_t index) { return LineHeight(index); });
}

std::size_t LogView::LineAt(int y) const { return LineAtHeight(PlaceVisibleLines(), y); }

void LogView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int width = viewport()->width() - 2 * SideMargin;
    for (const PlacedLine& line : PlaceVisibleLines()) {
        QTextLayout layout(FromUtf8(lines_.Line(line.Index)), font());
        LayOut(layout, width);
        const bool selected = pick_.Contains(line.Index);
        // The highlight is filled before the text is drawn, since it would otherwise cover it, and
        // spans the full width, margins included.
        if (selected) painter.fillRect(0, line.Top, viewport()->width(), line.Height, palette().highlight());
        painter.setPen(selected ? palette().highlightedText().color() : palette().text().color());
        layout.draw(&painter, QPointF(SideMargin, line.Top));
    }
}

void LogView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new width wraps lines differently and a new height fits another number of them, so the
    // last page must be found again.
    SyncScrollBar();
}

void LogView::scrollContentsBy(int, int) {
    // A scroll away from the end stops the following, and one back to the end resumes it. Scrolls
    // from Apply count too, as it leaves syncing_ unset.
    if (!syncing_) following_ = verticalScrollBar()->value() == verticalScrollBar()->maximum();
    viewport()->update();
}

void LogView::Apply(const PickStep& step) {
    if (step.ScrollTo) verticalScrollBar()->setValue(static_cast<int>(std::min<std::size_t>(*step.ScrollTo, INT_MAX)));
    if (step.Redraw) viewport()->update();
    if (step.Copy) Copy();
    // Emitted last, so that receivers find the scrolling and copying of this step already done.
    if (step.Activated) emit lineActivated(static_cast<qsizetype>(*step.Activated));
}

void LogView::keyPressEvent(QKeyEvent* event) {
    const LogKey key = KeyOf(event->key());
    const Qt::KeyboardModifiers held = event->modifiers();
    const LogKeyModifiers modifiers{(held & Qt::ShiftModifier) != 0, (held & Qt::ControlModifier) != 0,
                                    (held & Qt::AltModifier) != 0};
    // The top line comes from the actual placement, not from the bar, while the page size is the
    // one set by the last SyncScrollBar.
    const LogSight sight{lines_.Count(), FirstVisibleLine(), static_cast<std::size_t>(verticalScrollBar()->pageStep())};
    const PickStep step = pick_.Key(key, modifiers, sight);
    // Keys the pick does not take go to the base class, so they keep their usual handling.
    if (!step.Taken) return QAbstractScrollArea::keyPressEvent(event);
    Apply(step);
}

void LogView::mousePressEvent(QMouseEvent* event) {
    // An empty log has no line under the pointer to pick.
    if (event->button() != Qt::LeftButton || lines_.Empty()) return QAbstractScrollArea::mousePressEvent(event);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    Apply(pick_.Press(LineAt(event->position().toPoint().y()), shift, lines_.Count()));
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || lines_.Empty()) return QAbstractScrollArea::mouseDoubleClickEvent(event);
    Apply(pick_.DoubleClick(LineAt(event->position().toPoint().y()), lines_.Count()));
}

void LogView::mouseMoveEvent(QMouseEvent* event) {
    // A move event names no single button as its cause, so the held ones are tested through
    // buttons().
    if (!(event->buttons() & Qt::LeftButton)) return;
    Apply(pick_.Drag(LineAt(event->position().toPoint().y())));
}

void LogView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(QString::fromUtf8("Копировать"), this, &LogView::Copy);
    copy->setShortcut(QKeySequence::Copy);
    // A context menu hides its shortcuts unless told; the user learns the keys from them.
    copy->setShortcutVisibleInContextMenu(true);
    // Both entries are enabled by the state at opening; exec runs its own event loop, so lines may
    // still arrive while the menu is up, and the chosen action works on the log as it is then.
    copy->setEnabled(pick_.CanCopy(lines_.Count()));
    QAction* all = menu.addAction(QString::fromUtf8("Выделить всё"), this, &LogView::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setShortcutVisibleInContextMenu(true);
    all->setEnabled(!lines_.Empty());
    menu.exec(event->globalPos());
}

}  // namespace scrivolt
