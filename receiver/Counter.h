#ifndef KVQ_RECEIVER_COUNTER_H
#define KVQ_RECEIVER_COUNTER_H

#include "receiver/Range.h"

#include <QDoubleSpinBox>
#include <functional>

namespace kvq {

/*!
 * \brief The numeric counter of a range control: a spin box over min..max of
 * its Range, with the Range's precision as decimals and its step as single step.
 *
 * Keyboard tracking is off, so a typed value is reported once, when it is
 * committed; stepping reports at once. Each reported value goes to the callback
 * given at construction; building calls nothing.
 */
class Counter : public QDoubleSpinBox
{
    Q_OBJECT

public:
    Counter(const Range& range, std::function<void(double)> on_value, QWidget* parent = nullptr);

    //! Receives the spin box's own valueChanged notification.
    void changed(double value);

private:
    std::function<void(double)> _on_value;
};

} // namespace kvq

#endif
