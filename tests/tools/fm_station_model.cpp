/*
 * Models FM stations as sine tones that pass through pre-emphasis, are combined into a mono or
 * stereo baseband, and then drive the phase of a carrier. The single-instant functions and the
 * synthesizer share the same tone and baseband helpers, so tests can compare one with the other.
 * The synthesizer keeps a running sample count and one carrier phase per station, which makes
 * consecutive generate calls join without a break. Phases are counted in cycles, not radians,
 * throughout the synthesis.
 */
#include "fm_station_model.h"

#include "tool_options.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace kvq {

namespace {

constexpr double two_pi = 6.283185307179586476925286766559;

// Zero and negative frequencies work too. The tolerance of a millionth of a cycle absorbs
// rounding: 1000 Hz over 768000 samples at 1536000 gives 500 cycles and passes, 1001 Hz gives
// 500.5 and fails.
bool whole_cycles(double frequency, double rate, std::size_t n)
{
    const double cycles = frequency * static_cast<double>(n) / rate;
    return std::abs(cycles - std::round(cycles)) < 1e-6;
}

// sin(2*pi*cycles) from a table with linear interpolation; its error, below
// 2e-8, is smaller than a float's resolution, and it keeps a server that
// synthesises several stations at 1.5 Msps cheap.
double sin_cycles(double cycles)
{
    constexpr std::size_t size = 16384;
    // Built once, on the first call. The extra last entry gives the final interval a right-hand
    // neighbour to interpolate towards.
    static const std::vector<double> table = [] {
        std::vector<double> t(size + 1);
        for (std::size_t i = 0; i <= size; ++i)
            t[i] = std::sin(two_pi * static_cast<double>(i) / size);
        return t;
    }();
    // Truncation then a correction for negative values: cheaper than floor.
    double fraction_of_cycle = cycles - static_cast<double>(static_cast<std::int64_t>(cycles));
    // Truncation leaves -0.25 as it is, and this makes it 0.75, the same point of the cycle.
    if (fraction_of_cycle < 0.0)
        fraction_of_cycle += 1.0;
    const double position = fraction_of_cycle * size;
    // A tiny negative fraction plus 1.0 can round to exactly 1.0, which puts position at 16384.
    // The limit keeps i + 1 inside the table; fraction is then 1 and the last entry is returned.
    const auto i = std::min(static_cast<std::size_t>(position), size - 1);
    const double fraction = position - static_cast<double>(i);
    return table[i] + fraction * (table[i + 1] - table[i]);
}

double cos_cycles(double cycles)
{
    return sin_cycles(cycles + 0.25);
}

// A programme tone with its pre-emphasis worked out once.
struct emphasised_tone {
    // At 1000 Hz the response is 1 + 0.314j, so a level of 0.5 becomes an amplitude of 0.524 with
    // a lead of 0.048 cycles. A frequency of 0 leaves the amplitude at 0, which is silence.
    explicit emphasised_tone(const programme_tone& tone) : frequency(tone.frequency)
    {
        if (tone.frequency != 0.0) {
            const std::complex<double> h = preemphasis_response(tone.frequency);
            amplitude = tone.level * std::abs(h);
            phase_cycles = std::arg(h) / two_pi;
        }
    }
    double at(double t) const { return amplitude * sin_cycles(frequency * t + phase_cycles); }

    double frequency;
    double amplitude = 0.0;
    double phase_cycles = 0.0;
};

// The baseband from the two pre-emphasised channels at time t.
double baseband(double l, double r, bool stereo, double t)
{
    const double sum = 0.5 * (l + r);
    if (!stereo)
        return sum;
    // The subcarrier is the pilot's phase doubled, so the two stay locked. With l and r within -1
    // to 1, the weights 0.9 and 0.1 keep the result in that range as well. Equal channels cancel
    // the subcarrier term.
    const double pilot_cycles = fm_pilot_frequency * t;
    return 0.9 * (sum + 0.5 * (l - r) * sin_cycles(2.0 * pilot_cycles)) + 0.1 * sin_cycles(pilot_cycles);
}

} // namespace

std::complex<double> preemphasis_response(double frequency)
{
    return { 1.0, two_pi * frequency * fm_preemphasis_tau };
}

double programme_signal(const programme_tone& tone, double t)
{
    // Works out the pre-emphasis again on every call; generate prepares its tones once per block
    // instead.
    return emphasised_tone(tone).at(t);
}

double station_baseband(const fm_station& station, double t)
{
    return baseband(programme_signal(station.left, t), programme_signal(station.right, t),
                    station.stereo, t);
}

fm_station parse_station(const std::string& text)
{
    fm_station station;
    // A programme_tone starts at level 0, so the documented default of 0.5 has to be set before
    // the fields are read.
    station.left.level = 0.5;
    station.right.level = 0.5;
    std::istringstream fields(text);
    std::string field;
    // Fields take effect from left to right: "level=0.5,left_level=0.2" gives 0.2 on the left,
    // while the reverse order gives 0.5 on both sides. Empty fields, as from a doubled comma, are
    // skipped.
    while (std::getline(fields, field, ',')) {
        if (field.empty())
            continue;
        const auto eq = field.find('=');
        if (eq == std::string::npos)
            throw std::invalid_argument("station: '" + field + "' is not key=value");
        const std::string key = field.substr(0, eq);
        const std::string value = field.substr(eq + 1);
        if (key == "mode") {
            if (value != "mono" && value != "stereo")
                throw std::invalid_argument("station: mode must be mono or stereo, not " +
                                            value);
            station.stereo = value == "stereo";
        } else if (key == "offset" || key == "freq") {
            station.carrier = parse_number("station: " + key, value);
        } else if (key == "left") {
            station.left.frequency = parse_number("station: " + key, value);
        } else if (key == "right") {
            station.right.frequency = parse_number("station: " + key, value);
        } else if (key == "level") {
            station.left.level = station.right.level = parse_number("station: " + key, value);
        } else if (key == "left_level") {
            station.left.level = parse_number("station: " + key, value);
        } else if (key == "right_level") {
            station.right.level = parse_number("station: " + key, value);
        } else if (key == "amp") {
            station.amplitude = parse_number("station: " + key, value);
        } else {
            throw std::invalid_argument("station: unknown key '" + key + "'");
        }
    }
    // Carriers may be negative, since they are offsets from a centre; tones may not.
    if (station.left.frequency < 0.0 || station.right.frequency < 0.0)
        throw std::out_of_range("station: tone frequencies must not be negative");
    return station;
}

bool loops_seamlessly(const std::vector<fm_station>& stations, double rate,
                      std::size_t n)
{
    // Over whole cycles the tones add no net carrier phase, so the carrier can be tested by
    // itself. The 38 kHz subcarrier needs no test of its own, being twice the pilot. An empty
    // station list counts as seamless.
    for (const fm_station& s : stations) {
        if (!whole_cycles(s.carrier, rate, n) || !whole_cycles(s.left.frequency, rate, n) ||
            !whole_cycles(s.right.frequency, rate, n))
            return false;
        if (s.stereo && !whole_cycles(fm_pilot_frequency, rate, n))
            return false;
    }
    return true;
}

// d_phase takes its size from d_stations, which is declared and so initialised first; the
// parameter has been moved from by then.
fm_synthesizer::fm_synthesizer(std::vector<fm_station> stations, double rate)
    : d_stations(std::move(stations)), d_phase(d_stations.size(), 0.0), d_rate(rate)
{
    if (!(rate > 0.0))
        throw std::out_of_range("fm_synthesizer: the sample rate must be positive");
}

void fm_synthesizer::set_rate(double rate)
{
    if (!(rate > 0.0))
        throw std::out_of_range("fm_synthesizer: the sample rate must be positive");
    // time() reads d_n and d_rate, so it must run before either changes. After 1536000 samples at
    // 1536000 per second, d_t0 becomes 1 and the count restarts from there at the new rate.
    d_t0 = time();
    d_n = 0;
    d_rate = rate;
}

void fm_synthesizer::generate(std::complex<float>* out, std::size_t n, double centre,
                              double max_offset, double scale)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = 0.0f;
    for (std::size_t k = 0; k < d_stations.size(); ++k) {
        const fm_station& s = d_stations[k];
        const double offset = s.carrier - centre;
        // A station out of range keeps its stored carrier phase, while its tones follow the common
        // clock.
        if (std::abs(offset) > max_offset)
            continue;
        const emphasised_tone left(s.left);
        const emphasised_tone right(s.right);
        const auto amplitude = static_cast<float>(scale * s.amplitude);
        const double period = 1.0 / d_rate;
        double cycles = d_phase[k];
        for (std::size_t i = 0; i < n; ++i) {
            // Time comes from the sample count and not from adding up periods, so rounding errors
            // do not accumulate.
            const double t = d_t0 + static_cast<double>(d_n + static_cast<std::int64_t>(i)) * period;
            const double m = baseband(left.at(t), right.at(t), s.stereo, t);
            out[i] += amplitude * std::complex<float>(static_cast<float>(cos_cycles(cycles)),
                                                      static_cast<float>(sin_cycles(cycles)));
            // Advancing after the output makes the step from sample i to i + 1 carry the baseband
            // at i. At full deviation and no offset, a rate of 1536000 gives steps of 75000 /
            // 1536000 = 0.0488 cycles.
            cycles += (offset + fm_full_deviation * m) * period;
        }
        // Dropping whole cycles leaves the sine unchanged and keeps the phase small, so a long run
        // loses no precision.
        d_phase[k] = cycles - std::floor(cycles);
    }
    // Moved on after the station loop, because the stations must share the same start time within
    // a block.
    d_n += static_cast<std::int64_t>(n);
}

} // namespace kvq
