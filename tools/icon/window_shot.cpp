// Renders Scrivolt's main window after a decompile of a workspace, for the
// README's picture:
//   scrivolt-window-shot [--ansi] WORKSPACE OUTPUT.png
// --ansi checks "Конверт ASCII/ANSI" before the decompile.
// The message files of WORKSPACE/src are copied to a temporary workspace, so
// the given one is left as it was. Renders offscreen unless a platform is set.
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/window_controller/app_identity.h"
#include "app/window_qt/form_main.h"
#include "compiler/compile_batch.h"
#include "decompiler/decompile_batch.h"

namespace {

namespace fs = std::filesystem;

// A fresh workspace holding a copy of `source`'s message files.
bool CopyWorkspace(const fs::path& source, const fs::path& target) {
    std::error_code error;
    fs::copy(source / "src", target / "src", fs::copy_options::recursive, error);
    for (const char* folder : {"txt", "dst"}) fs::create_directory(target / folder, error);
    return !error;
}

}  // namespace

int main(int argc, char** argv) {
    const bool ansiShift = argc == 4 && std::string_view(argv[1]) == "--ansi";
    if (argc != 3 + (ansiShift ? 1 : 0)) {
        std::fprintf(stderr, "Usage: scrivolt-window-shot [--ansi] WORKSPACE OUTPUT.png\n");
        return 2;
    }
    const char* workspace = argv[argc - 2];
    const char* output = argv[argc - 1];
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(scrivolt::ProductName.data(), scrivolt::ProductName.size()));

    QTemporaryDir workDir;
    if (!workDir.isValid() || !CopyWorkspace(workspace, workDir.path().toStdString())) {
        std::fprintf(stderr, "scrivolt-window-shot: cannot copy %s/src\n", workspace);
        return 1;
    }
    bool failed = false;
    scrivolt::TFormMain form({scrivolt::RunDecompileBatch, scrivolt::RunCompileBatch}, workDir.path().toStdString());
    form.SetErrorReporter([&](const QString&, const QString& text) {
        std::fprintf(stderr, "scrivolt-window-shot: %s\n", qPrintable(text));
        failed = true;
    });
    form.ASCII_ANSI->setChecked(ansiShift);
    form.show();
    form.ButtonDEC->click();
    // The log redraws a moment after its last lines came.
    do QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    while (form.LOG->RepaintPending());
    QApplication::processEvents();
    if (failed) return 1;
    if (!form.grab().save(QString::fromLocal8Bit(output), "PNG")) {
        std::fprintf(stderr, "scrivolt-window-shot: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
