#include "app/run_loop.h"

#include "app/display_check.h"
#include "app/platform_start.h"
#include "kvq_tuner.h"
#include "receiver/quelvin_mono_tuner.h"
#include "receiver/receiver_window.h"
#include "stereo/quelvin_stereo_tuner.h"

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace kvq {
namespace {

// Set by the signal handler, read by the Qt main thread. Only an atomic flag
// may be touched inside a handler; quitting itself is not async-signal-safe.
volatile std::sig_atomic_t quit_requested = 0;

extern "C" void sig_handler(int) { quit_requested = 1; }

void install_sig_handler()
{
    struct sigaction action {};
    action.sa_handler = sig_handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Nothing here draws with OpenGL, and Qt's OpenGL integration for X11 loads the
// GL driver stack (tens of MiB) all the same. A setting the user made wins.
void skip_gl_integration() { setenv("QT_XCB_GL_INTEGRATION", "none", 0); }

// The rtl_tcp source writes its commands with plain send(): a server that has
// closed the connection would end the process by SIGPIPE, silently. Ignored,
// the send fails instead, and the run goes on to an orderly quit.
void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

// A flowgraph that does not stop would keep the process for ever, and the
// destructors would wait for it again: say so and end here, with what is
// written so far flushed. The geometry of a close is already on disk.
[[noreturn]] void end_stalled_run()
{
    std::cout.flush();
    std::cerr << "quelvin_tuner: error: the receiver did not stop within " << stop_bound.count()
              << " s of the quit (front end \"" << DEV_ARG
              << "\"); ending without waiting for it" << std::endl;
    std::fflush(nullptr);
    std::_Exit(stalled_stop_status);
}

} // namespace

void run_loop(int& argc,
              char** argv,
              const std::function<std::unique_ptr<receiver_window>()>& make_receiver)
{
    x11_connection checked = check_display();
    skip_gl_integration();
    auto starting = std::make_unique<platform_start>();
    QApplication app(argc, argv);
    starting.reset();
    checked.reset();
    ignore_broken_pipes();
    const std::unique_ptr<receiver_window> tb = make_receiver();
    tb->start(max_noutput_items);
    tb->show();

    install_sig_handler();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (quit_requested)
            QApplication::quit();
    });
    timer.start(500);

    const auto quitting = [&tb] {
        tb->stop();
        if (!tb->wait_for(stop_bound))
            end_stalled_run();
    };
    QObject::connect(&app, &QApplication::aboutToQuit, quitting);
    QApplication::exec();
}

void main_mono(int& argc, char** argv)
{
    run_loop(argc, argv, [] { return std::make_unique<quelvin_mono_tuner>(); });
}

void main_stereo(int& argc, char** argv)
{
    run_loop(argc, argv, [] { return std::make_unique<quelvin_stereo_tuner>(); });
}

} // namespace kvq
