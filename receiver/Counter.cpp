/*
 * Sets up a spin box from a Range and forwards its value changes to one callback.
 */
#include "receiver/Counter.h"

namespace kvq {

Counter::Counter(const Range& range, std::function<void(double)> on_value, QWidget* parent)
    : QDoubleSpinBox(parent), _on_value(std::move(on_value))
{
    // Decimals come first because the spin box rounds its limits and value to them.
    setDecimals(range.precision);
    setRange(range.min, range.max);
    setValue(range.default_value);
    setSingleStep(range.step);
    setKeyboardTracking(false);
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &Counter::changed);
}

void Counter::changed(double value) { _on_value(value); }

} // namespace kvq
