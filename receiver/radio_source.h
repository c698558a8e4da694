#ifndef KVQ_RECEIVER_RADIO_SOURCE_H
#define KVQ_RECEIVER_RADIO_SOURCE_H

#include <osmosdr/source.h>
#include <string>

namespace kvq {

//! The gr-osmosdr argument string for one channel of the front end \p dev_arg,
//! which is passed on whole and unchanged.
std::string radio_source_args(const std::string& dev_arg);

/*!
 * \brief Opens the front end that \p dev_arg addresses and sets it up: sample
 * rate, centre frequency \p tune_freq_mhz, automatic gain with the overall gain
 * \p rf_gain and IF and baseband gains of 20, no corrections, default antenna
 * and bandwidth.
 * \throws whatever gr-osmosdr throws when it cannot open or set up the device.
 */
osmosdr::source::sptr
make_radio_source(const std::string& dev_arg, double samp_rate, double tune_freq_mhz, double rf_gain);

/*!
 * \brief Output buffer size, in items, for the blocks inside the radio source
 * that \p dev_arg selects at \p samp_rate, or 0 to leave GNU Radio's default.
 *
 * Larger buffers let the source's inner blocks (file reader, throttle, IQ
 * correction) move tens of thousands of samples per call instead of a few
 * thousand, which takes most of the CPU of a receiver playing in real time.
 * But a driver then gets calls for that many samples at once, and not every
 * gr-osmosdr driver copes: the rtl_tcp driver overruns its own buffer above
 * 16,384 samples per call. So only the file driver, which the tests run,
 * gets them (rate_buffer_items()); every other driver keeps the default.
 */
int radio_source_buffer_items(const std::string& dev_arg, double samp_rate);

//! The tuning frequency in hertz, as the source and the spectrum display take it.
inline double mhz_to_hz(double mhz) { return mhz * 1000000.0; }

} // namespace kvq

#endif
