#ifndef KVQ_APP_RUN_LOOP_H
#define KVQ_APP_RUN_LOOP_H

#include <functional>
#include <memory>

namespace kvq {

class receiver_window;

//! Largest number of output items any block is asked for in one call of its work.
constexpr int max_noutput_items = 10000000;

/*!
 * \brief Carries one receiver through its life: Qt application, construction,
 * flowgraph start, window, signal handling, event loop, orderly stop.
 *
 * \param make_receiver builds the receiver once the Qt application exists.
 * \throws whatever construction or the flowgraph start throws; the window is
 *         then never shown.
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
