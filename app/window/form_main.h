#pragma once
// Scrivolt's main window: the two batch buttons, the ANSI shift check box, the
// close button that cancels a running batch, and the log. It is the host of
// the batches, which run inside the click handlers on the window's thread and
// let the window handle its events only through ProcessMessages.
#include <filesystem>
#include <functional>

#include <QWidget>

#include "app/run_control/batch_host.h"

class QCheckBox;
class QCloseEvent;
class QPlainTextEdit;
class QPushButton;

namespace scrivolt {

// A batch as the window runs it: the decompile or the compile batch.
using BatchFunction = std::function<void(BatchHost& host, const std::filesystem::path& workDir)>;

struct BatchFunctions {
    BatchFunction Decompile;
    BatchFunction Compile;
};

// Shows a failure that ended a batch; the default is the standard critical box.
using ErrorReporter = std::function<void(const QString& title, const QString& text)>;

class TFormMain final : public QWidget, public BatchHost {
    Q_OBJECT

public:
    // `workDir` is the folder that holds src, txt and dst.
    explicit TFormMain(BatchFunctions batches, std::filesystem::path workDir = ".", QWidget* parent = nullptr);
    ~TFormMain() override;

    // Tests replace the message box so that a failure does not block them.
    void SetErrorReporter(ErrorReporter reporter);
    // Centres the window on its screen and shows it.
    void ShowCentred();

    // BatchHost
    void AppendLine(std::string_view line) override;
    void ProcessMessages() override;
    bool AnsiShift() const override;
    void SetStartControlsEnabled(bool enabled) override;
    void SetCloseCaption(std::string_view caption) override;

    // The controls, in the order the form declares them.
    QPushButton* const ButtonClose;
    QPlainTextEdit* const LOG;
    QPushButton* const ButtonDEC;
    QPushButton* const ButtonCOMP;
    QCheckBox* const ASCII_ANSI;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void ButtonCloseClick();
    void ButtonDECClick();
    void ButtonCOMPClick();
    void FormClose();

    void RunBatch(const BatchFunction& batch);

    BatchFunctions batches_;
    std::filesystem::path workDir_;
    ErrorReporter reportError_;
};

}  // namespace scrivolt
