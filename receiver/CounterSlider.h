#ifndef KVQ_RECEIVER_COUNTERSLIDER_H
#define KVQ_RECEIVER_COUNTERSLIDER_H

#include "receiver/Counter.h"
#include "receiver/Range.h"
#include "receiver/Slider.h"

#include <QWidget>
#include <functional>

namespace kvq {

//! The kind of number a range control hands to its slot.
enum class range_type { whole, floating };

//! \p value as \p type: truncated toward zero for whole numbers, else unchanged.
double to_range_type(double value, range_type type);

/*!
 * \brief A Slider and a Counter side by side, kept in step, handing each new
 * value to the slot.
 *
 * A slider change sets the counter, whose own change reaches the slot first,
 * and then calls the slot with the slider's value: two calls. A counter change
 * calls the slot once and moves the slider to the nearest position; the
 * notification of that move is swallowed through `ignoreSlider`. Building
 * calls no slot.
 */
class CounterSlider : public QWidget
{
    Q_OBJECT

public:
    //! \p slot receives values already converted to \p rangeType.
    CounterSlider(const Range& ranges,
                  range_type rangeType,
                  std::function<void(double)> slot,
                  QWidget* parent = nullptr);

    void sliderChanged(double value);
    void counterChanged(double value);

    Slider* slider() const { return _slider; }
    Counter* counter() const { return _counter; }

private:
    Range _range;
    range_type _range_type;
    std::function<void(double)> _slot;
    Slider* _slider;
    Counter* _counter;
    bool ignoreSlider = false;
};

} // namespace kvq

#endif
