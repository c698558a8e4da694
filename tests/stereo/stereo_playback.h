#ifndef KVQ_TESTS_STEREO_STEREO_PLAYBACK_H
#define KVQ_TESTS_STEREO_STEREO_PLAYBACK_H

// Playing an in-process stereo receiver for a while.

namespace kvq {

//! Seconds of audio in the WAV file of the process's private home.
double wav_seconds();

//! Runs the event loop until the receiver has played \p seconds of audio
//! (false when it has not within half a minute).
bool play_until(double seconds);

} // namespace kvq

#endif
