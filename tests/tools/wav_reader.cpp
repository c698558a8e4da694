/*
 * Decodes RIFF WAVE files into one float vector per channel and counts frames without decoding.
 * Both entry points load bytes with read_bytes and hand them to parse_layout, which walks the
 * chunks, validates the format and returns where the sample data lies. read_wav loads the whole
 * file and then decodes each sample; wav_frames_in_file loads only the start and passes the real
 * file size separately. Malformed input is reported as std::invalid_argument, which the frame
 * count turns into 0.
 */
#include "wav_reader.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kvq {

namespace {

constexpr std::uint16_t format_pcm = 1;
constexpr std::uint16_t format_float = 3;
constexpr std::uint16_t format_extensible = 0xfffe;

struct wav_layout {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    bool is_float = false;
    std::size_t block_align = 0;
    std::size_t data_offset = 0;
    std::size_t data_bytes = 0;
};

// Little-endian value of up to 4 bytes, built from the last byte down: 0x10 0x27 gives 0x2710 =
// 10000. It does not sign-extend; decode does that.
std::uint32_t le(const std::uint8_t* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

std::vector<std::uint8_t> read_bytes(const std::string& path, std::size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::invalid_argument("wav: cannot open " + path);
    std::vector<std::uint8_t> bytes;
    std::vector<char> block(65536);
    // A short read sets the stream's fail state and ends the loop, while gcount still tells how
    // many bytes of that last block are real.
    while (bytes.size() < limit && in) {
        in.read(block.data(), static_cast<std::streamsize>(std::min(block.size(), limit - bytes.size())));
        bytes.insert(bytes.end(), block.begin(), block.begin() + in.gcount());
    }
    return bytes;
}

// Finds the format and the data chunk; size is the whole file's length.
wav_layout parse_layout(const std::vector<std::uint8_t>& b, std::size_t size, const std::string& path)
{
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4) != 0)
        throw std::invalid_argument("wav: " + path + " is not a RIFF WAVE file");
    wav_layout w;
    bool have_format = false;
    std::size_t pos = 12;
    // b may hold only the start of the file, so every chunk header must lie fully within b before
    // it is read. Chunks other than fmt and data are skipped unread.
    while (pos + 8 <= b.size()) {
        const std::uint8_t* chunk = &b[pos];
        const std::size_t length = le(chunk + 4, 4);
        const std::size_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || body + 16 > b.size())
                throw std::invalid_argument("wav: " + path + " has a short fmt chunk");
            std::uint16_t tag = static_cast<std::uint16_t>(le(&b[body], 2));
            // An extensible header keeps the real format code 24 bytes into the chunk body. If the
            // chunk is too short for it, the tag stays 0xfffe and is refused below.
            if (tag == format_extensible && length >= 26 && body + 26 <= b.size())
                tag = static_cast<std::uint16_t>(le(&b[body + 24], 2));
            w.channels = static_cast<int>(le(&b[body + 2], 2));
            w.rate = static_cast<int>(le(&b[body + 4], 4));
            w.block_align = le(&b[body + 12], 2);
            w.bits = static_cast<int>(le(&b[body + 14], 2));
            w.is_float = tag == format_float;
            if (tag != format_pcm && tag != format_float)
                throw std::invalid_argument("wav: " + path + " holds neither PCM nor float samples");
            const bool pcm_ok = !w.is_float && (w.bits == 8 || w.bits == 16 || w.bits == 24 || w.bits == 32);
            const bool float_ok = w.is_float && (w.bits == 32 || w.bits == 64);
            // Also guarantees a block_align of at least 1, on which the later remainder and
            // divisions depend. 24 bit stereo must have 2 * 24 / 8 = 6.
            if (w.channels < 1 || (!pcm_ok && !float_ok) ||
                w.block_align != static_cast<std::size_t>(w.channels * w.bits / 8))
                throw std::invalid_argument("wav: " + path + " has an unsupported sample layout");
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format)
                throw std::invalid_argument("wav: " + path + " has data before its format");
            w.data_offset = body;
            // Measured against the file's length and not b.size(), so a header-only read yields
            // the same data size as a full one.
            const std::size_t available = size > body ? size - body : 0;
            const bool bogus = length == 0 || length == 0x7fffffffu || length == 0xffffffffu;
            w.data_bytes = bogus || length > available ? available : length;
            // Keeps whole frames only: 6005 bytes of 6-byte frames become 6000.
            w.data_bytes -= w.data_bytes % w.block_align;
            return w;
        }
        // Chunks are padded to even length and the pad byte is not counted: a length of 3 moves on
        // by 4.
        pos = body + length + (length & 1);
    }
    throw std::invalid_argument("wav: " + path + " has no data chunk");
}

float decode(const std::uint8_t* p, const wav_layout& w)
{
    if (w.is_float) {
        if (w.bits == 32) {
            const std::uint32_t bits = le(p, 4);
            float f = 0.0f;
            std::memcpy(&f, &bits, sizeof f);
            return f;
        }
        // The high half must be widened to 64 bits before the shift, since le returns 32 bits.
        const std::uint64_t bits = le(p, 4) | (std::uint64_t{ le(p + 4, 4) } << 32);
        double d = 0.0;
        std::memcpy(&d, &bits, sizeof d);
        return static_cast<float>(d);
    }
    switch (w.bits) {
    case 8:
        // 8 bit PCM is unsigned with its zero at 128: 0 gives -1 and 255 gives 127/128.
        return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
        return static_cast<float>(static_cast<std::int16_t>(le(p, 2))) / 32768.0f;
    // Moves the sample's sign bit up to bit 31, so that shifting back as a signed value extends
    // it: 0xffffff becomes -1, not 16777215.
    case 24:
        return static_cast<float>(static_cast<std::int32_t>(le(p, 3) << 8) >> 8) / 8388608.0f;
    default:
        // Divides in double because a float cannot hold every 32 bit integer; rounding happens
        // once, in the final cast.
        return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(le(p, 4))) / 2147483648.0);
    }
}

} // namespace

wav_audio read_wav(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = read_bytes(path, SIZE_MAX);
    const wav_layout w = parse_layout(bytes, bytes.size(), path);
    wav_audio audio;
    audio.channels = w.channels;
    audio.rate = w.rate;
    audio.bits = w.bits;
    audio.is_float = w.is_float;
    const std::size_t frames = w.data_bytes / w.block_align;
    const std::size_t sample_bytes = static_cast<std::size_t>(w.bits / 8);
    audio.samples.assign(static_cast<std::size_t>(w.channels), std::vector<float>(frames));
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < w.channels; ++c)
            audio.samples[static_cast<std::size_t>(c)][f] =
                decode(&bytes[w.data_offset + f * w.block_align + static_cast<std::size_t>(c) * sample_bytes], w);
    return audio;
}

std::size_t wav_frames_in_file(const std::string& path)
{
    std::error_code error;
    // The error_code overload reports a missing file through error and does not throw.
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        return 0;
    try {
        // The data chunk's header has to lie within these first 4096 bytes to be found; the
        // samples themselves need not.
        const wav_layout w = parse_layout(read_bytes(path, 4096), static_cast<std::size_t>(size), path);
        return w.data_bytes / w.block_align;
    } catch (const std::invalid_argument&) {
        return 0;
    }
}

} // namespace kvq
