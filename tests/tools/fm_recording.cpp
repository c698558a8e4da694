/*
 * Turns station descriptions into sample files: the length is settled first, the whole recording
 * is synthesised in memory, and then it is written out in blocks. write_fm_recording chains these
 * steps, and record_station_device puts text parsing before them and a source argument after them.
 * A bad rate, length or station text throws before the output file is opened, so a file already at
 * that path stays as it was.
 */
#include "fm_recording.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace kvq {

namespace {

// Shifting the bit pattern out low byte first gives the same bytes on a host of either byte order:
// 1.0f, 0x3f800000, becomes 00 00 80 3f.
void put_float_le(char* out, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int b = 0; b < 4; ++b)
        out[b] = static_cast<char>((bits >> (8 * b)) & 0xffu);
}

} // namespace

std::size_t recording_samples(double rate, double seconds)
{
    // The negated comparison also rejects a NaN rate, which rate <= 0.0 would let through.
    if (!(rate > 0.0))
        throw std::out_of_range("recording: the sample rate must be positive");
    // An infinite rate or length fails the product test, so llround gets a value in range. A very
    // short positive length can still round to 0 samples.
    if (!(seconds > 0.0) || rate * seconds > 1e10)
        throw std::out_of_range("recording: the length must be positive and finite");
    return static_cast<std::size_t>(std::llround(rate * seconds));
}

std::vector<std::complex<float>> synthesize_recording(const std::vector<fm_station>& stations,
                                                      double rate, double seconds)
{
    std::vector<std::complex<float>> samples(recording_samples(rate, seconds));
    fm_synthesizer synth(stations, rate);
    // The infinite offset limit keeps stations in the sum however far out their carriers lie.
    synth.generate(samples.data(), samples.size(), 0.0,
                   std::numeric_limits<double>::infinity());
    return samples;
}

void write_iq_file(const std::string& path, const std::vector<std::complex<float>>& samples)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::invalid_argument("recording: cannot open " + path + " for writing");
    std::vector<char> block;
    constexpr std::size_t block_samples = 65536;
    for (std::size_t first = 0; first < samples.size(); first += block_samples) {
        const std::size_t n = std::min(block_samples, samples.size() - first);
        block.resize(8 * n);
        for (std::size_t i = 0; i < n; ++i) {
            put_float_le(&block[8 * i], samples[first + i].real());
            put_float_le(&block[8 * i + 4], samples[first + i].imag());
        }
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    if (!out)
        throw std::runtime_error("recording: writing " + path + " failed");
}

std::size_t write_fm_recording(const std::string& path,
                               const std::vector<fm_station>& stations, double rate,
                               double seconds)
{
    const auto samples = synthesize_recording(stations, rate, seconds);
    write_iq_file(path, samples);
    return samples.size();
}

std::string record_station_device(const std::string& path,
                                  const std::vector<std::string>& stations, double rate,
                                  double seconds)
{
    std::vector<fm_station> parsed;
    for (const auto& text : stations)
        parsed.push_back(parse_station(text));
    write_fm_recording(path, parsed, rate, seconds);
    // Rounding to an integer first gives "1536000"; to_string of the double would append six
    // decimals.
    return "file=" + path + ",rate=" + std::to_string(std::lround(rate)) +
           ",freq=80e6,repeat=true,throttle=true";
}

} // namespace kvq
