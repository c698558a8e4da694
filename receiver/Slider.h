#ifndef KVQ_RECEIVER_SLIDER_H
#define KVQ_RECEIVER_SLIDER_H

#include "receiver/Range.h"

#include <QSlider>
#include <functional>

namespace kvq {

/*!
 * \brief The horizontal slider of a range control, over the positions 0 to
 * nsteps - 1 of its Range.
 *
 * A left press jumps straight to the position under the pointer, and dragging
 * with any button held follows the pointer; the groove never pages and the
 * handle is not grabbed the standard way. Keyboard and wheel act as on any
 * QSlider. Each change of position hands the value at the new position to the
 * callback given at construction; building calls nothing.
 */
class Slider : public QSlider
{
    Q_OBJECT

public:
    Slider(const Range& range, std::function<void(double)> on_value, QWidget* parent = nullptr);

    //! Receives the slider's own valueChanged notification.
    void changed(int position);

    //! The position under pixel \p x of a slider \p width pixels wide with
    //! positions \p lo to \p hi, truncated toward zero and limited to lo..hi.
    //! \throws std::invalid_argument when \p width is not above 0.
    static int position_at(int x, int width, int lo, int hi);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void follow_pointer(int x);

    Range _range;
    std::function<void(double)> _on_value;
};

} // namespace kvq

#endif
