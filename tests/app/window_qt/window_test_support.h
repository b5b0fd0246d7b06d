#pragma once
// Helpers of the window tests: the log as lines, and actions timed by the log.
#include <functional>
#include <memory>
#include <utility>

#include <QObject>
#include <QStringList>

#include "app/window_qt/form_main.h"

namespace testing_support {

inline QString Utf8(const char* text) { return QString::fromUtf8(text); }

inline QStringList LogLines(const scrivolt::TFormMain& form) {
    return form.LOG->toPlainText().split(QLatin1Char('\n'));
}

// Runs `action` the next time the event loop handles events: during a batch,
// at the batch's next pump, like a click made while a file is being processed.
inline void PostToEventLoop(QObject* context, std::function<void()> action) {
    QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

// Calls `action` once, when the log receives `line` (lines come in blocks).
inline void OnLogLine(scrivolt::TFormMain& form, const QString& line, std::function<void()> action) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(form.LOG, &scrivolt::LogView::linesAppended, &form, [&form, line, action, connection] {
        if (!LogLines(form).contains(line)) return;
        QObject::disconnect(*connection);
        action();
    });
}

}  // namespace testing_support
