#include "app/run_loop.h"

#include "receiver/quelvin_mono_tuner.h"
#include "receiver/receiver_window.h"
#include "stereo/quelvin_stereo_tuner.h"

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdlib>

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

} // namespace

void run_loop(int& argc,
              char** argv,
              const std::function<std::unique_ptr<receiver_window>()>& make_receiver)
{
    skip_gl_integration();
    QApplication app(argc, argv);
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
        tb->wait();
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
