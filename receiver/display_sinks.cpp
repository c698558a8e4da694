/*
 * Builds and configures the two Qt displays and returns them unconnected; the caller supplies the
 * signal and places the widgets.
 */
#include "receiver/display_sinks.h"

namespace kvq {

gr::qtgui::sink_c::sptr make_spectrum_display(gr::fft::window::win_type wintype,
                                              const std::string& name,
                                              double center_hz,
                                              double bandwidth_hz)
{
    // The flags after the name switch, in order, the frequency, waterfall, time and constellation
    // plots.
    auto sink = gr::qtgui::sink_c::make(
        1024, wintype, center_hz, bandwidth_hz, name, true, false, false, false);
    sink->set_update_time(0.1);
    sink->enable_rf_freq(true);
    return sink;
}

namespace {

struct scope_line {
    const char* label;
    const char* color;
};

constexpr scope_line scope_lines[] = { { "L", "blue" }, { "R", "red" } };

} // namespace

gr::qtgui::time_sink_f::sptr make_oscilloscope()
{
    // 2048 points at 48000 per second make a trace 42.7 ms long. The 2 is the number of inputs and
    // must match the loop below and the entries of scope_lines.
    auto sink = gr::qtgui::time_sink_f::make(2048, 48000, "", 2);
    sink->set_update_time(0.1);
    sink->set_y_axis(-1, 1);
    sink->set_y_label("Amplitude", "");
    sink->enable_tags(true);
    // Normal mode waits for the trigger, so without a rise through 0.0 on input 0 the last trace
    // stays on screen.
    sink->set_trigger_mode(
        gr::qtgui::TRIG_MODE_NORM, gr::qtgui::TRIG_SLOPE_POS, 0.0, 0, 0, "");
    sink->enable_autoscale(false);
    sink->enable_grid(false);
    sink->enable_axis_labels(true);
    sink->enable_control_panel(false);
    sink->enable_stem_plot(false);
    for (unsigned int which = 0; which < 2; ++which) {
        sink->set_line_label(which, scope_lines[which].label);
        sink->set_line_width(which, 1);
        sink->set_line_color(which, scope_lines[which].color);
        sink->set_line_style(which, 1);
        sink->set_line_marker(which, -1);
        sink->set_line_alpha(which, 1.0);
    }
    return sink;
}

} // namespace kvq
