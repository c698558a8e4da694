/*
 * Couples a slider and a counter so that a change in either reaches the other and the slot. The
 * handlers nest: setting the other child runs its handler before setValue() returns.
 */
#include "receiver/CounterSlider.h"

#include <QHBoxLayout>
#include <cmath>

namespace kvq {

double to_range_type(double value, range_type type)
{
    return type == range_type::whole ? std::trunc(value) : value;
}

CounterSlider::CounterSlider(const Range& ranges,
                             range_type rangeType,
                             std::function<void(double)> slot,
                             QWidget* parent)
    : QWidget(parent), _range(ranges), _range_type(rangeType), _slot(std::move(slot))
{
    _slider = new Slider(
        _range, [this](double value) { sliderChanged(to_range_type(value, _range_type)); }, this);
    _counter = new Counter(
        _range, [this](double value) { counterChanged(to_range_type(value, _range_type)); }, this);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(_slider);
    layout->addWidget(_counter);
}

void CounterSlider::sliderChanged(double value)
{
    if (!ignoreSlider) {
        _counter->setValue(value);
        _slot(value);
    }
    ignoreSlider = false;
}

void CounterSlider::counterChanged(double value)
{
    const int position = _range.position_of(value);
    if (position != _slider->value()) {
        // Without the flag the slider's echo would overwrite a typed value: with minimum 76 and
        // step 0.1, 80.04 moves the slider to 40, which stands for 80.0. It is set only for a real
        // move, as an equal position sends no notification to clear it.
        ignoreSlider = true;
        _slider->setValue(position);
    }
    _slot(value);
}

} // namespace kvq
