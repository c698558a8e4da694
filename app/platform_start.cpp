/*
 * Takes over Qt's message handler for the lifetime of a platform_start object. Messages are queued
 * under a mutex and replayed to the previous handler by the destructor, while a fatal one ends the
 * process from inside the handler.
 */
#include "app/platform_start.h"

#include "app/display_check.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

namespace kvq {
namespace {

//! One message of Qt's, with copies of the texts that its context points to.
struct held_message {
    QtMsgType type;
    std::string file;
    int line;
    std::string function;
    std::string category;
    QString text;
};

std::mutex held_mutex;
std::vector<held_message> held;
QtMessageHandler handed_on = nullptr;

std::string or_empty(const char* text) { return text ? text : ""; }

// _Exit() runs no destructors or exit handlers and need not flush anything, so the C++ and C
// streams are flushed by hand first.
[[noreturn]] void end_platform_failure()
{
    std::cout.flush();
    std::cerr << "quelvin_tuner: error: "
              << platform_failure(std::getenv("QT_QPA_PLATFORM"), std::getenv("XDG_SESSION_TYPE"),
                                  std::getenv("DISPLAY"))
              << std::endl;
    std::fflush(nullptr);
    std::_Exit(1);
}

void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Qt aborts once a handler returns from a fatal message, so this branch must not return.
    if (type == QtFatalMsg)
        end_platform_failure();
    const std::lock_guard<std::mutex> lock(held_mutex);
    held.push_back({ type, or_empty(context.file), context.line, or_empty(context.function),
                     or_empty(context.category), text });
}

} // namespace

platform_start::platform_start() { handed_on = qInstallMessageHandler(hold); }

platform_start::~platform_start()
{
    // The old handler goes back before the lock is taken: a message raised during the replay would
    // otherwise enter hold() and wait on the mutex this thread holds.
    qInstallMessageHandler(handed_on);
    const std::lock_guard<std::mutex> lock(held_mutex);
    for (const held_message& m : held) {
        const QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(),
                                         m.category.c_str());
        handed_on(m.type, context, m.text);
    }
    held.clear();
}

} // namespace kvq
