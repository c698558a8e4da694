#ifndef KVQ_APP_RUN_LOOP_H
#define KVQ_APP_RUN_LOOP_H

#include <chrono>
#include <functional>
#include <memory>

namespace kvq {

class receiver_window;

//! Largest number of output items any block is asked for in one call of its work.
constexpr int max_noutput_items = 10000000;

//! How long a quit waits for the flowgraph to stop before it gives up on it.
constexpr std::chrono::seconds stop_bound{ 5 };

//! The exit status of a run whose flowgraph did not stop within stop_bound.
constexpr int stalled_stop_status = 1;

/*!
 * \brief Carries one receiver through its life: Qt application, construction,
 * flowgraph start, window, signal handling, event loop, orderly stop.
 *
 * A quit waits up to stop_bound for the flowgraph to stop. When it has not
 * stopped by then (a front end whose driver blocks for good), one line on
 * standard error says so and the process ends at once with
 * stalled_stop_status, without waiting any longer.
 *
 * \param make_receiver builds the receiver once the Qt application exists.
 * \throws std::runtime_error before anything else when Qt would need an X
 *         display that cannot be opened; whatever construction or the
 *         flowgraph start throws, and the window is then never shown.
 */
void run_loop(int& argc,
              char** argv,
              const std::function<std::unique_ptr<receiver_window>()>& make_receiver);

//! The run loop with the mono receiver.
void main_mono(int& argc, char** argv);

//! The run loop with the stereo receiver.
void main_stereo(int& argc, char** argv);

} // namespace kvq

#endif
