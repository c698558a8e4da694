#include "receiver/radio_source.h"

#include "dsp/stream_buffers.h"

#include <osmosdr/time_spec.h>

namespace kvq {

std::string radio_source_args(const std::string& dev_arg) { return "numchan=1 " + dev_arg; }

// gr-osmosdr picks the driver by the first key of the device argument.
int radio_source_buffer_items(const std::string& dev_arg, double samp_rate)
{
    const std::string driver = dev_arg.substr(0, dev_arg.find_first_of("=, "));
    return driver == "file" ? rate_buffer_items(samp_rate) : 0;
}

osmosdr::source::sptr
make_radio_source(const std::string& dev_arg, double samp_rate, double tune_freq_mhz, double rf_gain)
{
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
    if (const int items = radio_source_buffer_items(dev_arg, samp_rate))
        source->set_min_output_buffer(0, items);
    return source;
}

} // namespace kvq
