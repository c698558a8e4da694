/*
 * Starts the program in stereo mode and ends it once its WAV file holds enough audio, reporting
 * failures through gtest.
 */
#include "stereo_program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace kvq {

std::unique_ptr<program_run> start_stereo_program(const test_home& home, const std::string& device)
{
    return std::make_unique<program_run>(home, KVQ_QUELVIN_TUNER,
                                         std::vector<std::string>{ "80", device, "Stereo" });
}

bool play_then_terminate(program_run& run)
{
    const bool played =
        run.wait_for_wav_frames(static_cast<std::size_t>(stereo_played_s * stereo_audio_rate), 60);
    EXPECT_TRUE(played) << run.describe() << "\n" << run.stderr_text();
    // Sent even after too little audio, so the program is still asked to end; the wait for its
    // exit is then skipped.
    run.send_signal(SIGTERM);
    if (!played || !run.wait_exit(10))
        return false;
    EXPECT_EQ(run.exit_code(), 0) << run.describe() << "\n" << run.stderr_text();
    return run.exit_code() == 0;
}

} // namespace kvq
