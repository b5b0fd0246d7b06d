#include "app/window_qt/form_main.h"

#include <algorithm>
#include <utility>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>

#include "app/window_controller/app_identity.h"
#include "platform/utf8_path.h"

namespace scrivolt {

namespace {

// The form is laid out in pixels at 96 pixels per inch.
constexpr QSize ClientSize{401, 257};
constexpr QRect ButtonDECPlace{8, 8, 75, 25};
constexpr QRect ButtonCOMPPlace{96, 8, 75, 25};
constexpr QRect AsciiAnsiPlace{184, 16, 121, 17};
constexpr QRect ButtonClosePlace{320, 8, 75, 25};
constexpr QRect ButtonFolderPlace{8, 40, 75, 25};
constexpr QRect ButtonCHECKPlace{96, 40, 75, 25};
constexpr QRect ButtonFIXPlace{184, 40, 75, 25};
constexpr QRect LogPlace{8, 72, 385, 177};
// LOG's right and bottom edges keep this distance from the client area's.
constexpr int LogMargin = 8;
constexpr int FontPointSize = 8;

// The close button's caption as the form is designed; FormCreate replaces it.
constexpr std::string_view DesignedCloseCaption = "---";

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

template <typename Control>
Control* Place(Control* control, const QRect& place) {
    control->setGeometry(place);
    return control;
}

QPushButton* MakeButton(QWidget* form, std::string_view caption, const QRect& place) {
    auto* button = Place(new QPushButton(FromUtf8(caption), form), place);
    // No button answers Enter: the form has no default button.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// The form's widths were made for a narrow face; the check box's caption is
// the one that a wider standard face can overrun. It then takes the room it
// needs, as far as the next control.
void FitCheckBoxCaption(QCheckBox* box, int nextControlLeft) {
    const int room = nextControlLeft - box->x();
    box->resize(std::clamp(box->sizeHint().width(), box->width(), room), box->height());
}

void ShowCriticalBox(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::critical(parent, title, text);
}

std::filesystem::path PathFromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return platform::PathFromUtf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString QStringFromPath(const std::filesystem::path& path) { return FromUtf8(platform::PathToUtf8(path)); }

std::optional<std::filesystem::path> ShowFolderDialog(QWidget* parent, const std::filesystem::path& start) {
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, FromUtf8("Папка перевода"), QStringFromPath(start));
    if (chosen.isEmpty()) return std::nullopt;
    return PathFromQString(chosen);
}

// The local folder a drag carries, if it carries exactly one thing.
std::optional<std::filesystem::path> DraggedPath(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
    const QUrl url = data->urls().front();
    if (!url.isLocalFile()) return std::nullopt;
    return PathFromQString(url.toLocalFile());
}

}  // namespace

TFormMain::TFormMain(BatchFunctions batches, std::filesystem::path workDir, QWidget* parent,
                     std::filesystem::path userSettingsFolder)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ButtonClose(MakeButton(this, DesignedCloseCaption, ButtonClosePlace)),
      LOG(Place(new LogView(this), LogPlace)),
      ButtonDEC(MakeButton(this, "Декомпиль", ButtonDECPlace)),
      ButtonCOMP(MakeButton(this, "Компиль", ButtonCOMPPlace)),
      ASCII_ANSI(Place(new QCheckBox(FromUtf8("Конверт ASCII/ANSI"), this), AsciiAnsiPlace)),
      ButtonFolder(MakeButton(this, "Папка…", ButtonFolderPlace)),
      ButtonCHECK(MakeButton(this, "Проверить", ButtonCHECKPlace)),
      ButtonFIX(MakeButton(this, "Исправить", ButtonFIXPlace)),
      controller_(*this, std::move(batches), std::move(workDir), std::move(userSettingsFolder)),
      reportError_([this](const QString& title, const QString& text) { ShowCriticalBox(this, title, text); }),
      askForFolder_([this](const std::filesystem::path& start) { return ShowFolderDialog(this, start); }) {
    setWindowIcon(QIcon(QStringLiteral(":/scrivolt.png")));
    // The designed size is the smallest the window may take.
    setMinimumSize(ClientSize);
    resize(ClientSize);
    setFont(QFont(QStringLiteral("Sans Serif"), FontPointSize));
    FitCheckBoxCaption(ASCII_ANSI, ButtonClosePlace.left());

    setTabOrder(ButtonClose, ButtonDEC);
    setTabOrder(ButtonDEC, ButtonCOMP);
    setTabOrder(ButtonCOMP, ASCII_ANSI);
    setTabOrder(ASCII_ANSI, ButtonFolder);
    setTabOrder(ButtonFolder, ButtonCHECK);
    setTabOrder(ButtonCHECK, ButtonFIX);
    setTabOrder(ButtonFIX, LOG);
    // Only a check with something to mend enables it.
    ButtonFIX->setEnabled(false);
    setAcceptDrops(true);
    // The first control in the tab order has the focus when the window opens.
    ButtonClose->setFocus();

    connect(ButtonClose, &QPushButton::clicked, this, [this] { controller_.ButtonCloseClick(); });
    connect(ButtonDEC, &QPushButton::clicked, this, [this] { controller_.ButtonDECClick(); });
    connect(ButtonCOMP, &QPushButton::clicked, this, [this] { controller_.ButtonCOMPClick(); });
    connect(ButtonFolder, &QPushButton::clicked, this, [this] { controller_.ButtonFolderClick(); });
    connect(ButtonCHECK, &QPushButton::clicked, this, [this] { controller_.ButtonCHECKClick(); });
    connect(ButtonFIX, &QPushButton::clicked, this, [this] { controller_.ButtonFIXClick(); });
    connect(LOG, &LogView::lineActivated, this, [this](qsizetype index) {
        controller_.LogLineActivated(LOG->Lines().Line(static_cast<std::size_t>(index)));
    });
    // The close button is the form's cancel button: Escape alone clicks it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, ButtonClose, &QPushButton::click);

    controller_.FormCreate();
}

TFormMain::~TFormMain() = default;

void TFormMain::SetEditorCommand(std::string command) { controller_.SetEditorCommand(std::move(command)); }

void TFormMain::SetErrorReporter(ErrorReporter reporter) { reportError_ = std::move(reporter); }

void TFormMain::SetFolderAsker(FolderAsker asker) { askForFolder_ = std::move(asker); }

void TFormMain::ShowRemembered() { controller_.ShowWindow(); }

void TFormMain::ShowCentred() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Places the client area itself: the frame's size is not known before
        // the window manager has framed the window.
        QRect place(QPoint(), size());
        place.moveCenter(screen->availableGeometry().center());
        setGeometry(place);
    }
    show();
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the log grows: every other control keeps its designed place.
    LOG->setGeometry(LogPlace.left(), LogPlace.top(), std::max(0, width() - LogPlace.left() - LogMargin),
                     std::max(0, height() - LogPlace.top() - LogMargin));
}

void TFormMain::closeEvent(QCloseEvent* event) {
    controller_.FormClose();
    // Closing the main window always ends the program. During a batch the
    // application's quit waits until the click handler that runs the batch
    // has returned to the event loop.
    event->accept();
}

void TFormMain::dragEnterEvent(QDragEnterEvent* event) {
    if (ButtonFolder->isEnabled() && DraggedPath(event->mimeData())) event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* event) {
    if (const auto folder = DraggedPath(event->mimeData())) {
        event->acceptProposedAction();
        controller_.FolderDropped(*folder);
    }
}

void TFormMain::AppendLogLines(std::string_view lines) { LOG->AppendLines(lines); }

void TFormMain::ProcessMessages() { QCoreApplication::processEvents(); }

bool TFormMain::AnsiShiftChecked() const { return ASCII_ANSI->isChecked(); }

void TFormMain::SetAnsiShiftChecked(bool checked) { ASCII_ANSI->setChecked(checked); }

void TFormMain::SetStartControlsEnabled(bool enabled) {
    ButtonDEC->setEnabled(enabled);
    ButtonCOMP->setEnabled(enabled);
    ButtonCHECK->setEnabled(enabled);
    ASCII_ANSI->setEnabled(enabled);
    ButtonFolder->setEnabled(enabled);
}

void TFormMain::SetFixEnabled(bool enabled) { ButtonFIX->setEnabled(enabled); }

void TFormMain::SetCloseCaption(std::string_view caption) { ButtonClose->setText(FromUtf8(caption)); }

void TFormMain::FocusCloseButton() { ButtonClose->setFocus(); }

void TFormMain::CloseWindow() { close(); }

void TFormMain::ShowError(std::string_view title, std::string_view text) { reportError_(FromUtf8(title), FromUtf8(text)); }

void TFormMain::SetTitle(std::string_view title) { setWindowTitle(FromUtf8(title)); }

std::optional<std::filesystem::path> TFormMain::AskForFolder(const std::filesystem::path& start) {
    return askForFolder_(start);
}

WindowPlacement TFormMain::Placement() const {
    const QRect frame = isMaximized() ? normalGeometry() : geometry();
    return {frame.x(), frame.y(), frame.width(), frame.height(), isMaximized()};
}

std::vector<ScreenArea> TFormMain::Screens() const {
    std::vector<ScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        areas.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    return areas;
}

void TFormMain::ShowAt(const WindowPlacement& placement) {
    setGeometry(placement.Left, placement.Top, placement.Width, placement.Height);
    if (placement.Maximized)
        showMaximized();
    else
        show();
}

}  // namespace scrivolt
