#ifndef KVQ_RECEIVER_DISPLAY_SINKS_H
#define KVQ_RECEIVER_DISPLAY_SINKS_H

#include <gnuradio/fft/window.h>
#include <gnuradio/qtgui/sink_c.h>
#include <gnuradio/qtgui/time_sink_f.h>
#include <string>

namespace kvq {

/*!
 * \brief The spectrum display of the radio input: a 1024-point frequency plot
 * (no waterfall, time or constellation plot) centred on \p center_hz and
 * \p bandwidth_hz wide, with RF frequencies on its axis.
 */
gr::qtgui::sink_c::sptr make_spectrum_display(gr::fft::window::win_type wintype,
                                              const std::string& name,
                                              double center_hz,
                                              double bandwidth_hz);

/*!
 * \brief The oscilloscope of the two audio output channels at 48,000 samples per
 * second: 2048-point traces, "L" blue on input 0 and "R" red on input 1, fixed
 * axis from -1 to 1, a new trace on each rise of the left channel through 0.
 */
gr::qtgui::time_sink_f::sptr make_oscilloscope();

} // namespace kvq

#endif
