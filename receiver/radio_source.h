#ifndef KVQ_RECEIVER_RADIO_SOURCE_H
#define KVQ_RECEIVER_RADIO_SOURCE_H

#include <osmosdr/source.h>
#include <string>

namespace kvq {

//! The gr-osmosdr argument string for one channel of the front end \p dev_arg,
//! which is passed on whole and unchanged.
std::string radio_source_args(const std::string& dev_arg);

/*!
 * \brief Why the device string \p dev_arg cannot be opened safely, or an empty
 * string: an rtl_tcp psize of plain digits whose value is below 8192 bytes,
 * which gr-osmosdr's rtl_tcp source overruns (it crashes the process).
 * Other psize texts are left to gr-osmosdr.
 */
std::string rtl_tcp_psize_problem(const std::string& dev_arg);

/*!
 * \brief Opens the front end that \p dev_arg addresses and sets it up: sample
 * rate, centre frequency \p tune_freq_mhz, automatic gain with the overall gain
 * \p rf_gain and IF and baseband gains of 20, no corrections, default antenna
 * and bandwidth.
 * \throws std::invalid_argument naming the psize that rtl_tcp_psize_problem()
 *         refuses, before the device is opened; whatever gr-osmosdr throws
 *         when it cannot open or set up the device.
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
 * gr-osmosdr driver copes. The file driver gets rate_buffer_items().
 *
 * The rtl_tcp driver receives at most one network payload per call and
 * overruns its own buffer when asked for much more. A device string that
 * gives the payload (psize=N bytes of 8-bit I/Q pairs, N/2 samples) gets the
 * largest power of two of samples that it holds, but no more than
 * rate_buffer_items(): GNU Radio asks a block for at most one item less than
 * its buffer, and a power of two from 512 up is a whole number of pages, so
 * the buffer is exactly that size. The default stays for a payload below
 * 8192 samples (the driver's IQ-balance block needs 4096 per call), for a
 * psize that is not plain decimal digits in 1..INT_MAX, without a psize
 * (gr-osmosdr's default payload is 8192 samples) and for every other driver.
 * Of a repeated psize the last counts, and only keys before the first space
 * (gr-osmosdr starts another device there).
 */
int radio_source_buffer_items(const std::string& dev_arg, double samp_rate);

//! The tuning frequency in hertz, as the source and the spectrum display take it.
inline double mhz_to_hz(double mhz) { return mhz * 1000000.0; }

} // namespace kvq

#endif
