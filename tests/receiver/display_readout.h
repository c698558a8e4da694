#ifndef KVQ_TESTS_RECEIVER_DISPLAY_READOUT_H
#define KVQ_TESTS_RECEIVER_DISPLAY_READOUT_H

// What GNU Radio's display widgets show, read from the widgets themselves
// (Qt and Qwt objects found by type and name in the widget tree) where the
// display blocks offer no getter.

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace kvq {

//! The lower and upper end of a plot axis, in the axis's own units.
struct axis_span {
    double lower = 0.0;
    double upper = 0.0;
};

//! What the spectrum display's widget shows.
struct spectrum_readout {
    QString title;           //!< the display's name
    QString fft_size;        //!< the FFT size chosen in its control
    QString window;          //!< the window chosen in its control
    bool rf_frequencies = false;
    QStringList plots;       //!< the tabs offered, one per plot that is on
    axis_span frequency_mhz; //!< the frequency plot's horizontal axis, MHz
};

//! Reads the widget of a GNU Radio spectrum sink (sink_c).
spectrum_readout read_spectrum(QWidget* display);

//! How a receiver sets its spectrum display up.
struct spectrum_setup {
    QString title;
    QString window;
    double centre_mhz;
    double span_mhz;
};

/*!
 * \brief Checks that \p display shows a 1024-point frequency plot alone, with
 * \p setup's title and window, its axis in RF frequencies across the span
 * around the centre.
 */
void expect_spectrum_shows(QWidget* display, const spectrum_setup& setup);

//! One trace of the oscilloscope as last drawn.
struct scope_trace {
    QString label;
    QColor colour;
    int width = 0;
    Qt::PenStyle style = Qt::NoPen;
    std::vector<double> samples;
    //! Half the distance between the lowest and the highest sample.
    double half_swing() const;
};

//! What the oscilloscope's widget shows.
struct scope_readout {
    axis_span time_ms;
    axis_span amplitude;
    QString amplitude_label;
    std::vector<scope_trace> traces; //!< in the order in which the plot holds them
    //! The on/off entries of its context menu ("Grid", "Auto Scale", ...).
    QMap<QString, bool> switches;
    //! The entries chosen in its trigger menus.
    QString trigger_mode, trigger_slope, trigger_channel;

    //! The trace labelled \p label; throws std::out_of_range when there is none.
    const scope_trace& trace(const QString& label) const;
};

//! Reads the widget of a GNU Radio time sink (time_sink_f).
scope_readout read_scope(QWidget* display);

} // namespace kvq

#endif
