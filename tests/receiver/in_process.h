#ifndef KVQ_TESTS_RECEIVER_IN_PROCESS_H
#define KVQ_TESTS_RECEIVER_IN_PROCESS_H

// Runs a receiver inside the test process, as the run loop would, so that a
// test can drive its real widgets while its real flowgraph plays into the
// WAV file of the process's private home.
//
// Link kvq_in_process, whose main() gives every test process a fresh
// test_home (set as HOME before GNU Radio, ALSA or Qt read it) and one
// QApplication. Run one test per process (gtest_discover_tests does).

#include "kvq_tuner.h"
#include "test_home.h"

#include <memory>
#include <string>

namespace kvq {

//! The private home of this test process: its out.wav is what the receiver played.
const test_home& process_home();

//! Builds a receiver of class R with the given command-line values.
template <class R>
std::unique_ptr<R> build_receiver(const std::string& freq, const std::string& dev_arg)
{
    FREQ = freq;
    DEV_ARG = dev_arg;
    return std::make_unique<R>();
}

//! Runs the Qt event loop for \p seconds (handlers, display updates).
void pump_events(double seconds);

} // namespace kvq

#endif
