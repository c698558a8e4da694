/*
 * Builds a labelled range control. Both public constructors delegate to the private one, which
 * records the value type and hands the slot to a CounterSlider. From then on values go from there
 * to the slot without passing through this class's methods.
 */
#include "receiver/RangeWidget.h"

#include <QHBoxLayout>
#include <stdexcept>

namespace kvq {
// The cast drops no fraction, because the CounterSlider has already truncated for
// range_type::whole: 49.7 arrives here as 49.0.
RangeWidget::RangeWidget(const Range& ranges,
                         std::function<void(int)> slot,
                         const QString& label,
                         const QString& style,
                         QWidget* parent)
    : RangeWidget(ranges, range_type::whole,
                  [slot = std::move(slot)](double value) { slot(static_cast<int>(value)); },
                  label, style, parent)
{
}

RangeWidget::RangeWidget(const Range& ranges,
                         std::function<void(double)> slot,
                         const QString& label,
                         const QString& style,
                         QWidget* parent)
    : RangeWidget(ranges, range_type::floating, std::move(slot), label, style, parent)
{
}

RangeWidget::RangeWidget(const Range& ranges,
                         range_type type,
                         std::function<void(double)> slot,
                         const QString& label,
                         const QString& style,
                         QWidget* parent)
    : QWidget(parent), _ranges(ranges), _range_type(type)
{
    // Comes before any child is made, so a refused style leaves no label or slider behind.
    if (style != "counter_slider")
        throw std::invalid_argument("RangeWidget: unknown style \"" + style.toStdString()
                                    + "\", only \"counter_slider\" is supported");
    auto* layout = new QHBoxLayout(this);
    // The Qt parent deletes the label and the CounterSlider; the pointers kept here do not own
    // them.
    _label = new QLabel(label, this);
    layout->addWidget(_label);
    _counter_slider = new CounterSlider(_ranges, _range_type, std::move(slot), this);
    layout->addWidget(_counter_slider);
}

} // namespace kvq
