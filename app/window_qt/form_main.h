#pragma once
// Scrivolt's main window in Qt: the two batch buttons, the ANSI shift check
// box, the close button that cancels a running batch, and the log. A thin view:
// its events go to MainWindowController, which runs the batches on the
// window's thread and decides what the controls show.
#include <filesystem>
#include <functional>

#include <QWidget>

#include "app/window_controller/main_window_controller.h"
#include "app/window_controller/main_window_view.h"
#include "app/window_qt/log_view.h"

class QCheckBox;
class QCloseEvent;
class QResizeEvent;
class QPushButton;

namespace scrivolt {

// Shows a failure that ended a batch; the default is the standard critical box.
using ErrorReporter = std::function<void(const QString& title, const QString& text)>;

class TFormMain final : public QWidget, private MainWindowView {
    Q_OBJECT

public:
    // `workDir` is the folder that holds src, txt and dst.
    explicit TFormMain(BatchFunctions batches, std::filesystem::path workDir = ".", QWidget* parent = nullptr);
    ~TFormMain() override;

    // Tests replace the message box so that a failure does not block them.
    void SetErrorReporter(ErrorReporter reporter);
    // Centres the window on its screen and shows it.
    void ShowCentred();

    // The controls, in the order the form declares them.
    QPushButton* const ButtonClose;
    LogView* const LOG;
    QPushButton* const ButtonDEC;
    QPushButton* const ButtonCOMP;
    QCheckBox* const ASCII_ANSI;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // MainWindowView
    void AppendLogLines(std::string_view lines) override;
    void ProcessMessages() override;
    bool AnsiShiftChecked() const override;
    void SetAnsiShiftChecked(bool checked) override;
    void SetStartControlsEnabled(bool enabled) override;
    void SetCloseCaption(std::string_view caption) override;
    void FocusCloseButton() override;
    void CloseWindow() override;
    void ShowError(std::string_view title, std::string_view text) override;

    MainWindowController controller_;
    ErrorReporter reportError_;
};

}  // namespace scrivolt
