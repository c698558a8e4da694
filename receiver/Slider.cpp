/*
 * Turns slider positions into Range values and pointer pixels into positions. A press or drag goes
 * through follow_pointer() to setValue(). If that changes the position, valueChanged runs
 * changed(), which calls the callback, just as for keys and wheel.
 */
#include "receiver/Slider.h"

#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace kvq {

Slider::Slider(const Range& range, std::function<void(double)> on_value, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), _range(range), _on_value(std::move(on_value))
{
    // Must precede setValue(), since QSlider limits a value to the range it has at that moment.
    setRange(0, _range.nsteps - 1);
    setTickPosition(QSlider::TicksBelow);
    setSingleStep(1);
    setValue(_range.position_of(_range.default_value));
    // 1000 positions with a min_length of 200 give an interval of 5.
    const int interval = _range.nsteps > _range.min_length ? _range.nsteps / _range.min_length : 1;
    setTickInterval(interval);
    setPageStep(interval);
    connect(this, &QSlider::valueChanged, this, &Slider::changed);
}

void Slider::changed(int position) { _on_value(_range.map_range(position)); }

int Slider::position_at(int x, int width, int lo, int hi)
{
    if (width <= 0)
        throw std::invalid_argument("Slider::position_at: width must be above 0, got "
                                    + std::to_string(width));
    // Over 0 to 190, x = 150 of 300 gives 95; a drag past the edge to x = 350 gives 221, which the
    // next line limits to 190.
    const double position = std::trunc(lo + (hi - lo) * static_cast<double>(x) / width);
    return static_cast<int>(std::clamp(position, static_cast<double>(lo), static_cast<double>(hi)));
}

void Slider::follow_pointer(int x)
{
    // position_at() throws for a width of 0, and an exception must not leave a Qt event handler.
    if (width() > 0)
        setValue(position_at(x, width(), minimum(), maximum()));
}

void Slider::mousePressEvent(QMouseEvent* event)
{
    // QSlider's own handler is never called, so the groove does not page.
    if (event->button() == Qt::LeftButton) {
        follow_pointer(event->x());
        event->accept();
    }
    repaint();
}

void Slider::mouseMoveEvent(QMouseEvent* event)
{
    follow_pointer(event->x());
    repaint();
}

} // namespace kvq
