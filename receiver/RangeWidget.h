#ifndef KVQ_RECEIVER_RANGEWIDGET_H
#define KVQ_RECEIVER_RANGEWIDGET_H

#include "receiver/CounterSlider.h"
#include "receiver/Range.h"

#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>
#include <type_traits>

namespace kvq {

namespace detail {

template <typename T>
struct slot_argument;
template <typename C, typename R, typename A>
struct slot_argument<R (C::*)(A) const> {
    using type = std::decay_t<A>;
};
template <typename C, typename R, typename A>
struct slot_argument<R (C::*)(A)> {
    using type = std::decay_t<A>;
};

} // namespace detail

/*!
 * \brief A labelled range control: the label, then a CounterSlider showing a
 * Range, which calls the slot with each new value.
 *
 * The slot's argument type is the control's value type: a slot taking `int`
 * gets the value truncated toward zero, one taking `double` gets it unchanged.
 * The widget keeps its own copy of the Range. Building it calls no slot.
 */
class RangeWidget : public QWidget
{
    Q_OBJECT

public:
    //! \throws std::invalid_argument for a style other than "counter_slider".
    RangeWidget(const Range& ranges,
                std::function<void(int)> slot,
                const QString& label,
                const QString& style = "counter_slider",
                QWidget* parent = nullptr);
    //! \throws std::invalid_argument for a style other than "counter_slider".
    RangeWidget(const Range& ranges,
                std::function<void(double)> slot,
                const QString& label,
                const QString& style = "counter_slider",
                QWidget* parent = nullptr);

    //! Takes a lambda or function object with one `int` or `double` parameter,
    //! which either std::function would accept alike.
    template <typename Slot,
              typename Arg = typename detail::slot_argument<decltype(&std::decay_t<Slot>::operator())>::type,
              typename = std::enable_if_t<std::is_same_v<Arg, int> || std::is_same_v<Arg, double>>>
    RangeWidget(const Range& ranges,
                Slot&& slot,
                const QString& label,
                const QString& style = "counter_slider",
                QWidget* parent = nullptr)
        : RangeWidget(ranges, std::function<void(Arg)>(std::forward<Slot>(slot)), label, style, parent)
    {
    }

    const Range& range() const { return _ranges; }
    range_type rangeType() const { return _range_type; }
    QLabel* label() const { return _label; }
    CounterSlider* counter_slider() const { return _counter_slider; }
    Slider* slider() const { return _counter_slider->slider(); }
    Counter* counter() const { return _counter_slider->counter(); }

private:
    RangeWidget(const Range& ranges,
                range_type type,
                std::function<void(double)> slot,
                const QString& label,
                const QString& style,
                QWidget* parent);

    Range _ranges;
    range_type _range_type;
    QLabel* _label;
    CounterSlider* _counter_slider;
};

} // namespace kvq

#endif
