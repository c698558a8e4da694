#ifndef KVQ_TESTS_TOOLS_WAV_READER_H
#define KVQ_TESTS_TOOLS_WAV_READER_H

#include <cstddef>
#include <string>
#include <vector>

namespace kvq {

/// Decoded contents of a RIFF WAV file.
struct wav_audio {
    int channels = 0;
    int rate = 0;
    int bits = 0;                            ///< bits per sample as stored
    bool is_float = false;                   ///< IEEE float samples rather than PCM
    std::vector<std::vector<float>> samples; ///< one vector per channel, full scale = 1
    std::size_t frames() const { return samples.empty() ? 0 : samples.front().size(); }
};

/**
 * Reads a WAV file with PCM (8, 16, 24 or 32 bit) or float (32 or 64 bit)
 * samples. A data chunk whose size is 0, 0x7fffffff, 0xffffffff or larger
 * than the file, as a writer that was killed leaves it, is taken to run to
 * the end of the file; a partial last frame is dropped.
 */
wav_audio read_wav(const std::string& path);

/// Whole frames in the data chunk of the WAV file at path by the same rule,
/// reading only its header; 0 while the file or its header does not exist yet.
std::size_t wav_frames_in_file(const std::string& path);

} // namespace kvq

#endif
