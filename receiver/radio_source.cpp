#include "receiver/radio_source.h"

#include "dsp/stream_buffers.h"

#include <osmosdr/time_spec.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <optional>
#include <stdexcept>

namespace kvq {

std::string radio_source_args(const std::string& dev_arg) { return "numchan=1 " + dev_arg; }

namespace {

// gr-osmosdr's rtl_tcp source feeds an IQ-balance block that takes 4096
// samples per call, and GNU Radio offers a block at most one item less than
// its input buffer holds: with a smaller buffer than this the source stalls.
constexpr int smallest_rtl_tcp_buffer = 8192;

// Asked for twice its payload or more in one call, gr-osmosdr's rtl_tcp source
// writes past its buffer and crashes; with GNU Radio's buffers of 8192 samples
// it is asked for up to 8191, which a payload of this many bytes holds twice over.
constexpr int smallest_rtl_tcp_psize = 8192;

// The value of text as plain decimal digits, at most INT_MAX + 1 (a larger
// value reads as that), or none when it is not plain digits.
std::optional<long long> decimal_value(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    long long value = 0;
    for (const char digit : text)
        value = std::min(10 * value + (digit - '0'), INT_MAX + 1LL);
    return value;
}

// The text of the last psize key of the first device in dev_arg (gr-osmosdr
// starts another device at a space), or none.
std::optional<std::string> psize_text(const std::string& dev_arg)
{
    const std::string device = dev_arg.substr(0, dev_arg.find(' '));
    const std::string key = "psize=";
    std::optional<std::string> text;
    for (std::size_t start = 0; start <= device.size();) {
        const std::size_t end = std::min(device.find(',', start), device.size());
        if (device.compare(start, key.size(), key) == 0)
            text = device.substr(start + key.size(), end - start - key.size());
        start = end + 1;
    }
    return text;
}

// The value of the psize of dev_arg in bytes (what gr-osmosdr reads as an
// int: 1..INT_MAX), or 0 when there is none or it is not such a number.
int psize_bytes(const std::string& dev_arg)
{
    const auto text = psize_text(dev_arg);
    const auto value = text ? decimal_value(*text) : std::nullopt;
    return value && *value >= 1 && *value <= INT_MAX ? static_cast<int>(*value) : 0;
}

std::string driver_of(const std::string& dev_arg)
{
    return dev_arg.substr(0, dev_arg.find_first_of("=, "));
}

// The largest power of two that is not above n (n >= 1).
int power_of_two_at_most(int n)
{
    int p = 1;
    while (p <= n / 2)
        p *= 2;
    return p;
}

} // namespace

// gr-osmosdr picks the driver by the first key of the device argument.
int radio_source_buffer_items(const std::string& dev_arg, double samp_rate)
{
    const std::string driver = driver_of(dev_arg);
    if (driver == "file")
        return rate_buffer_items(samp_rate);
    if (driver != "rtl_tcp")
        return 0;
    // 8-bit I and Q: two bytes per sample.
    const int payload_samples = psize_bytes(dev_arg) / 2;
    if (payload_samples < smallest_rtl_tcp_buffer)
        return 0;
    return std::min(power_of_two_at_most(payload_samples), rate_buffer_items(samp_rate));
}

std::string rtl_tcp_psize_problem(const std::string& dev_arg)
{
    if (driver_of(dev_arg) != "rtl_tcp")
        return std::string();
    const auto text = psize_text(dev_arg);
    const auto value = text ? decimal_value(*text) : std::nullopt;
    if (!value || *value >= smallest_rtl_tcp_psize)
        return std::string();
    return "rtl_tcp psize \"" + *text + "\" is below " + std::to_string(smallest_rtl_tcp_psize) +
           " bytes: gr-osmosdr's rtl_tcp source overruns so small a payload";
}

osmosdr::source::sptr
make_radio_source(const std::string& dev_arg, double samp_rate, double tune_freq_mhz, double rf_gain)
{
    if (const std::string problem = rtl_tcp_psize_problem(dev_arg); !problem.empty())
        throw std::invalid_argument(problem);
    auto source = osmosdr::source::make(radio_source_args(dev_arg));
    source->set_time_unknown_pps(osmosdr::time_spec_t());
    source->set_sample_rate(samp_rate);
    source->set_center_freq(mhz_to_hz(tune_freq_mhz), 0);
    source->set_freq_corr(0, 0);
    source->set_dc_offset_mode(0, 0);
    source->set_iq_balance_mode(0, 0);
    source->set_gain_mode(true, 0);
    source->set_gain(rf_gain, 0);
    source->set_if_gain(20, 0);
    source->set_bb_gain(20, 0);
    source->set_antenna("", 0);
    source->set_bandwidth(0, 0);
    // The hierarchical block passes the minimum on to each of its inner
    // blocks (a maximum it does not pass on alike, and none is needed: the
    // size is never below GNU Radio's default).
    if (const int items = radio_source_buffer_items(dev_arg, samp_rate))
        source->set_min_output_buffer(0, items);
    return source;
}

} // namespace kvq
