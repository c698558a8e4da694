#ifndef KVQ_TESTS_TOOLS_DISPLAY_HOLD_H
#define KVQ_TESTS_TOOLS_DISPLAY_HOLD_H

namespace kvq {

/**
 * \brief Keeps this process connected to the X display that DISPLAY names,
 * from the first call until the process ends.
 *
 * An X server started without -noreset (xvfb-run's default) resets when its
 * last client leaves, and closes every connection that reaches it while it
 * resets: a program that connects just then cannot open the display (Qt's
 * X11 platform aborts). The tests share one such server, so the last client
 * of one test can leave just as another test's program connects. While this
 * process holds a connection the server always has a client, and a program
 * started after the call connects to a server that does not reset.
 *
 * Returns once the server has answered a request on the held connection,
 * trying again while it closes new connections, and true then; false at once
 * when DISPLAY is unset or empty, or after \p timeout_s seconds without an
 * answer. Later calls return what the first one found, without waiting.
 */
bool hold_x_display(double timeout_s = 30);

} // namespace kvq

#endif
