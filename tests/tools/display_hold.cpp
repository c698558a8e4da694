#include "display_hold.h"

#include <xcb/xcb.h>

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <thread>

namespace kvq {

namespace {

// Whether the server answers a request on connection: a connection that it
// closed while resetting fails here, even when the connection set-up got through.
bool answers(xcb_connection_t* connection)
{
    if (xcb_connection_has_error(connection))
        return false;
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool answered = reply != nullptr;
    std::free(reply);
    return answered && !xcb_connection_has_error(connection);
}

// One connection attempt. A write to a connection that the server has closed
// raises SIGPIPE, which would end the test process: it is blocked in this
// thread for the attempt and a SIGPIPE that the attempt raised is discarded.
xcb_connection_t* connect_once()
{
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    sigset_t pending_before;
    sigpending(&pending_before);

    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool held = answers(connection);
    if (!held)
        xcb_disconnect(connection);

    if (!sigismember(&pending_before, SIGPIPE)) {
        const timespec no_wait{ 0, 0 };
        while (sigtimedwait(&pipe_signal, nullptr, &no_wait) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return held ? connection : nullptr;
}

} // namespace

bool hold_x_display(double timeout_s)
{
    static std::mutex guard;
    static bool tried = false;
    static xcb_connection_t* held = nullptr; // never closed: the process's end closes it
    const std::lock_guard<std::mutex> lock(guard);
    if (tried)
        return held != nullptr;
    tried = true;

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    using steady = std::chrono::steady_clock;
    const auto deadline =
        steady::now() +
        std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(timeout_s));
    while (!(held = connect_once())) {
        if (steady::now() >= deadline) {
            std::cerr << "hold_x_display: the X display \"" << display
                      << "\" did not answer within " << timeout_s << " s\n";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace kvq
