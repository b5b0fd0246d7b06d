#pragma once
// Scrivolt's main window in Qt: the two batch buttons, the ANSI shift check
// box, the close button that cancels a running batch, and the log. A thin view:
// its events go to MainWindowController, which runs the batches on the
// window's thread and decides what the controls show.
#include <filesystem>
#include <functional>
#include <string>
#include <optional>

#include <QWidget>

#include "app/window_controller/main_window_controller.h"
#include "app/window_controller/main_window_view.h"
#include "app/window_qt/log_view.h"

class QCheckBox;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QResizeEvent;
class QPushButton;

namespace scrivolt {

// Shows a failure that ended a batch; the default is the standard critical box.
using ErrorReporter = std::function<void(const QString& title, const QString& text)>;
// Asks for a working folder, opened at the one given; the default is the standard folder dialog.
using FolderAsker = std::function<std::optional<std::filesystem::path>(const std::filesystem::path& start)>;

class TFormMain final : public QWidget, private MainWindowView {
    Q_OBJECT

public:
    // `workDir` is the folder that holds src, txt and dst; `userSettingsFolder`
    // keeps what the window remembers between runs (none when empty).
    explicit TFormMain(BatchFunctions batches, std::filesystem::path workDir = ".", QWidget* parent = nullptr,
                       std::filesystem::path userSettingsFolder = {});
    ~TFormMain() override;

    // The per-user editor command ({file}, {line}); empty: the default program.
    void SetEditorCommand(std::string command);
    // Tests replace the message box so that a failure does not block them.
    void SetErrorReporter(ErrorReporter reporter);
    // Tests answer the folder dialog in its place.
    void SetFolderAsker(FolderAsker asker);
    // Centres the window on its screen and shows it.
    void ShowCentred() override;
    // Shows the window where it was last closed, else centred.
    void ShowRemembered();
    // The folder the window works in now.
    const std::filesystem::path& WorkDir() const noexcept { return controller_.WorkDir(); }
    // Whether a batch of this window runs, and whether its user asked it to stop.
    const RunState& Run() const noexcept { return controller_.Run(); }

    // The controls, in the order the form declares them.
    QPushButton* const ButtonClose;
    LogView* const LOG;
    QPushButton* const ButtonDEC;
    QPushButton* const ButtonCOMP;
    QCheckBox* const ASCII_ANSI;
    QPushButton* const ButtonFolder;
    QPushButton* const ButtonCHECK;
    QPushButton* const ButtonFIX;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A folder dragged from the file manager opens as the working folder.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // MainWindowView
    void AppendLogLines(std::string_view lines) override;
    void ProcessMessages() override;
    bool AnsiShiftChecked() const override;
    void SetAnsiShiftChecked(bool checked) override;
    void SetStartControlsEnabled(bool enabled) override;
    void SetFixEnabled(bool enabled) override;
    void SetCloseCaption(std::string_view caption) override;
    void FocusCloseButton() override;
    void CloseWindow() override;
    void ShowError(std::string_view title, std::string_view text) override;
    void SetTitle(std::string_view title) override;
    std::optional<std::filesystem::path> AskForFolder(const std::filesystem::path& start) override;
    WindowPlacement Placement() const override;
    std::vector<ScreenArea> Screens() const override;
    void ShowAt(const WindowPlacement& placement) override;

    MainWindowController controller_;
    ErrorReporter reportError_;
    FolderAsker askForFolder_;
};

}  // namespace scrivolt
