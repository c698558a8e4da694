/*
 * Writes WAV files byte by byte and checks what the reader makes of them. make_wav assembles the
 * header and encodes samples from value(), which the first test calls again for the expected
 * results, so no reference files are needed. That test covers the sample formats together with
 * wrong data sizes and partial frames; the other feeds input that has to be refused. Both compare
 * read_wav with wav_frames_in_file on the same path.
 */
#include "test_home.h"
#include "wav_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<std::uint8_t>;

// Appends the low n bytes of v, least significant first, as RIFF stores numbers.
void put(bytes& b, std::uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_tag(bytes& b, const char* tag)
{
    b.insert(b.end(), tag, tag + 4);
}

// The inverse of the reader's decoding: returns the stored bit pattern in the low bits of the
// result, ready for put.
std::uint64_t encode(float x, int bits, bool is_float)
{
    if (is_float && bits == 32) {
        std::uint32_t v = 0;
        std::memcpy(&v, &x, 4);
        return v;
    }
    if (is_float) {
        const double d = x;
        std::uint64_t v = 0;
        std::memcpy(&v, &d, 8);
        return v;
    }
    if (bits == 8)
        return static_cast<std::uint64_t>(std::lround(128.0 + 128.0 * x));
    // Scales by 2^(bits - 1) and masks away the sign extension: at 16 bits, 0.5 becomes 16384 and
    // -0.5 becomes -16384, stored as 0xc000.
    const auto q = std::llround(std::ldexp(static_cast<double>(x), bits - 1));
    return static_cast<std::uint64_t>(q) & ((std::uint64_t{ 1 } << bits) - 1);
}

// One file variant: the sample format, optional header parts, and what the data size field claims
// against what follows it.
struct wav_case {
    const char* name;
    int bits;
    bool is_float;
    bool extensible;
    bool list_chunk;          // an odd-sized chunk before the data
    std::uint32_t data_field; // 1 = the true size; otherwise written as given
    int extra_bytes;          // a partial frame after the whole ones
};

// Frames alternate across two channels: channel c, frame f = value(f, c).
float value(std::size_t f, int c)
{
    // Half scale keeps encode in range, as +1.0 would need one step more than PCM can hold. The
    // channel number shifts the phase, so swapped channels would show.
    return static_cast<float>(0.5 * std::sin(0.3 * static_cast<double>(f) + c)) ;
}

bytes make_wav(const wav_case& w, std::size_t frames)
{
    const int channels = 2;
    const int block = channels * w.bits / 8;
    bytes b;
    put_tag(b, "RIFF");
    put(b, 0x7fffffff, 4); // the RIFF size is never relied on
    put_tag(b, "WAVE");
    put_tag(b, "fmt ");
    // The extensible body is the 16 basic bytes, a 2-byte size, 22 bytes of extension: 16 + 2 + 22
    // = 40.
    put(b, w.extensible ? 40 : 16, 4);
    put(b, w.extensible ? 0xfffe : (w.is_float ? 3 : 1), 2);
    put(b, channels, 2);
    put(b, 48000, 4);
    put(b, 48000u * static_cast<unsigned>(block), 4);
    put(b, static_cast<std::uint64_t>(block), 2);
    put(b, static_cast<std::uint64_t>(w.bits), 2);
    if (w.extensible) {
        put(b, 22, 2);
        put(b, static_cast<std::uint64_t>(w.bits), 2);
        put(b, 3, 4);
        put(b, w.is_float ? 3 : 1, 2); // first two bytes of the sub-format GUID
        b.insert(b.end(), 14, 0);
    }
    if (w.list_chunk) {
        put_tag(b, "LIST");
        // The length says 3 although 4 bytes follow; a reader that ignores the padding would look
        // for the next chunk one byte early.
        put(b, 3, 4);
        b.insert(b.end(), { 'a', 'b', 'c', 0 }); // odd size plus its pad byte
    }
    put_tag(b, "data");
    // For 1000 frames of 16 bit stereo the true size is 1000 * 4 = 4000.
    put(b, w.data_field == 1 ? frames * static_cast<std::size_t>(block) : w.data_field, 4);
    for (std::size_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            put(b, encode(value(f, c), w.bits, w.is_float), w.bits / 8);
    // Fewer bytes than a frame in the cases used, 5 of 6 and 3 of 8, so the frame count must stay
    // the same.
    b.insert(b.end(), static_cast<std::size_t>(w.extra_bytes), 0x55);
    return b;
}

TEST(tools, wav_reader_formats_and_killed_writer_headers)
{
    const wav_case cases[] = {
        { "pcm16, true size", 16, false, false, false, 1, 0 },
        { "pcm32, size 0 as left by a killed writer", 32, false, false, false, 0, 0 },
        { "pcm24, size 0x7fffffff, partial last frame", 24, false, false, true, 0x7fffffff, 5 },
        { "pcm8, size past the end", 8, false, false, false, 100000, 0 },
        { "float32, size 0xffffffff", 32, true, false, false, 0xffffffff, 3 },
        { "float64 extensible", 64, true, true, true, 1, 0 },
        { "pcm16 extensible", 16, false, true, false, 1, 0 },
    };
    const std::size_t frames = 1000;
    kvq::test_home home;
    for (const wav_case& w : cases) {
        SCOPED_TRACE(w.name);
        const bytes file = make_wav(w, frames);
        home.write_file("case.wav", std::string(file.begin(), file.end()));
        const std::string path = home.dir() + "/case.wav";

        const kvq::wav_audio audio = kvq::read_wav(path);
        EXPECT_EQ(kvq::wav_frames_in_file(path), frames);
        ASSERT_EQ(audio.channels, 2);
        EXPECT_EQ(audio.rate, 48000);
        EXPECT_EQ(audio.bits, w.bits);
        EXPECT_EQ(audio.is_float, w.is_float);
        ASSERT_EQ(audio.frames(), frames);
        // One quantisation step for PCM, 2^-15 at 16 bits, which leaves room for the rounding in
        // encode.
        const double lsb = w.is_float ? 1e-7 : std::ldexp(1.0, 1 - w.bits);
        for (std::size_t f = 0; f < frames; f += 97)
            for (int c = 0; c < 2; ++c)
                EXPECT_NEAR(audio.samples[static_cast<std::size_t>(c)][f], value(f, c), lsb);
    }
}

TEST(tools, wav_reader_rejects_what_is_no_wav)
{
    kvq::test_home home;
    const std::string path = home.dir() + "/bad.wav";
    const std::string not_riff = "RIFX\x24\0\0\0WAVEfmt ";
    // The explicit length keeps the zero bytes inside the literal. The 12 bytes pass the RIFF and
    // WAVE check, then run out before any chunk.
    const std::string no_data = std::string("RIFF\x04\0\0\0WAVE", 12);
    for (const std::string& contents : { not_riff, no_data, std::string() }) {
        home.write_file("bad.wav", contents);
        EXPECT_THROW(kvq::read_wav(path), std::invalid_argument);
        EXPECT_EQ(kvq::wav_frames_in_file(path), 0u);
    }
    // A missing file throws when read but counts as 0 frames, so a caller can poll for a file that
    // is yet to be written.
    EXPECT_THROW(kvq::read_wav(home.dir() + "/missing.wav"), std::invalid_argument);
    EXPECT_EQ(kvq::wav_frames_in_file(home.dir() + "/missing.wav"), 0u);
}

} // namespace
