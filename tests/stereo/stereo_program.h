#ifndef KVQ_TESTS_STEREO_STEREO_PROGRAM_H
#define KVQ_TESTS_STEREO_STEREO_PROGRAM_H

// The real program in stereo mode, played for a measurement and ended.

#include "stereo_station.h"

#include <memory>
#include <string>

namespace kvq {

//! What a measurement plays: the settling time, then one second to measure.
constexpr double stereo_played_s = stereo_settle_s + 1.0;

//! Starts quelvin_tuner in stereo mode at 80 MHz on \p device in \p home.
std::unique_ptr<program_run> start_stereo_program(const test_home& home, const std::string& device);

/*!
 * \brief Waits until \p run has played stereo_played_s of audio, ends it with
 * SIGTERM and waits for its end.
 * \return true when it ended with exit status 0; false, with a test failure
 *         added, when it did not play that long, did not end or ended otherwise.
 */
bool play_then_terminate(program_run& run);

} // namespace kvq

#endif
