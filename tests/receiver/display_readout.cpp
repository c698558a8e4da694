/*
 * Turns live GNU Radio display widgets into plain values that tests can compare. The readers find
 * child widgets by class or object name, copy out what they show at that moment and keep no link
 * to them afterwards. A required widget that is not found raises an exception, so it cannot pass
 * for an empty value. The spectrum check builds on the spectrum reader and reports mismatches as
 * non-fatal expectations, so one run shows them all.
 */
#include "display_readout.h"

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTabWidget>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <qwt_text.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace kvq {
namespace {

// GNU Radio's plot classes are not exported; they are found by class name.
QwtPlot* plot_of_class(QWidget* display, const char* class_name)
{
    // inherits() compares names along the whole chain of base classes, so no header of the plot
    // class is needed; the first match wins.
    for (QwtPlot* plot : display->findChildren<QwtPlot*>())
        if (plot->inherits(class_name))
            return plot;
    throw std::runtime_error(std::string("no ") + class_name + " in the display widget");
}

template <class W>
W* named_child(QWidget* display, const char* name)
{
    W* child = display->findChild<W*>(QString::fromLatin1(name));
    if (!child)
        throw std::runtime_error(std::string("no ") + name + " in the display widget");
    return child;
}

// The text of the checked entry of the menu of class \p class_name.
QString chosen_in_menu(QWidget* display, const char* class_name)
{
    // A matching menu with nothing checked is passed over, and the search goes on to the next one
    // before it throws.
    for (const QMenu* menu : display->findChildren<QMenu*>())
        if (menu->inherits(class_name))
            for (const QAction* action : menu->actions())
                if (action->isChecked())
                    return action->text();
    throw std::runtime_error(std::string("no ") + class_name + " with a checked entry");
}

axis_span span_of(const QwtPlot* plot, int axis)
{
    const QwtScaleDiv& div = plot->axisScaleDiv(axis);
    return { div.lowerBound(), div.upperBound() };
}

} // namespace

spectrum_readout read_spectrum(QWidget* display)
{
    spectrum_readout r;
    r.title = display->windowTitle();
    r.fft_size = named_child<QComboBox>(display, "FFTSizeComboBox")->currentText();
    r.window = named_child<QComboBox>(display, "WindowComboBox")->currentText();
    r.rf_frequencies = named_child<QCheckBox>(display, "UseRFFrequenciesCheckBox")->isChecked();
    const auto* tabs = named_child<QTabWidget>(display, "SpectrumTypeTab");
    for (int i = 0; i < tabs->count(); ++i)
        r.plots << tabs->tabText(i);
    r.frequency_mhz = span_of(plot_of_class(display, "FrequencyDisplayPlot"), QwtPlot::xBottom);
    return r;
}

void expect_spectrum_shows(QWidget* display, const spectrum_setup& setup)
{
    const spectrum_readout shown = read_spectrum(display);
    EXPECT_EQ(shown.title, setup.title);
    EXPECT_EQ(shown.fft_size, "1024");
    EXPECT_EQ(shown.window, setup.window);
    EXPECT_TRUE(shown.rf_frequencies);
    EXPECT_EQ(shown.plots, QStringList{ "Frequency Display" });
    // A centre of 80.5 and a span of 1.536 expect an axis from 79.732 to 81.268.
    EXPECT_NEAR(shown.frequency_mhz.lower, setup.centre_mhz - setup.span_mhz / 2, 1e-9);
    EXPECT_NEAR(shown.frequency_mhz.upper, setup.centre_mhz + setup.span_mhz / 2, 1e-9);
}

double scope_trace::half_swing() const
{
    // With no samples both iterators would be end(), which must not be dereferenced. Otherwise a
    // constant offset does not count: samples from -0.2 to 0.6 give 0.4.
    if (samples.empty())
        return 0.0;
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    return (*high - *low) / 2.0;
}

// The reference points into traces, so it lasts only as long as this readout and its unchanged
// vector. Among equal labels the first trace is returned.
const scope_trace& scope_readout::trace(const QString& label) const
{
    for (const scope_trace& t : traces)
        if (t.label == label)
            return t;
    throw std::out_of_range("no trace labelled " + label.toStdString());
}

scope_readout read_scope(QWidget* display)
{
    const QwtPlot* plot = plot_of_class(display, "TimeDomainDisplayPlot");
    scope_readout r;
    r.time_ms = span_of(plot, QwtPlot::xBottom);
    r.amplitude = span_of(plot, QwtPlot::yLeft);
    r.amplitude_label = plot->axisTitle(QwtPlot::yLeft).text();
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        // The cast holds because itemList() was asked for curve items only.
        const auto* curve = static_cast<const QwtPlotCurve*>(item);
        scope_trace t;
        t.label = curve->title().text();
        t.colour = curve->pen().color();
        t.width = curve->pen().width();
        t.style = curve->pen().style();
        for (std::size_t i = 0; i < curve->dataSize(); ++i)
            t.samples.push_back(curve->sample(i).y());
        r.traces.push_back(std::move(t));
    }
    // Only actions parented to the display itself are taken; those parented to a submenu are left
    // out. Two actions with the same text would share one key, and the later one would win.
    for (const QAction* action : display->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        if (action->isCheckable())
            r.switches[action->text()] = action->isChecked();
    r.trigger_mode = chosen_in_menu(display, "TriggerModeMenu");
    r.trigger_slope = chosen_in_menu(display, "TriggerSlopeMenu");
    r.trigger_channel = chosen_in_menu(display, "TriggerChannelMenu");
    return r;
}

} // namespace kvq
