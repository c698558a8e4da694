// The range control on real widgets: start state, the slider/counter hand-shake
// as seen by the slot, keyboard and mouse input.
#include "receiver/RangeWidget.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kvq {
namespace {

using values = std::vector<double>;

// A control as the receivers build it, with a slot that records its calls.
struct control {
    // Holds double so that slots taking int and slots taking double share one record; the int
    // values convert exactly.
    values calls;
    // Declared after calls so that it is destroyed first: its slot writes to calls through a plain
    // pointer to this control.
    std::unique_ptr<RangeWidget> widget;

    Slider* slider() const { return widget->slider(); }
    Counter* counter() const { return widget->counter(); }
    QLineEdit* edit() const { return counter()->findChild<QLineEdit*>(); }

    // Types \p text over the counter's text; Enter commits it when \p commit.
    void type(const QString& text, bool commit = true)
    {
        // With the old text selected, the first key replaces it; otherwise the typed digits would
        // be mixed into it.
        edit()->selectAll();
        QTest::keyClicks(edit(), text);
        if (commit)
            QTest::keyClick(edit(), Qt::Key_Return);
    }

    void move_slider(int position)
    {
        // Moving the slider calls the slot as well, so the record is emptied to leave a test just
        // the calls that follow its own action.
        slider()->setValue(position);
        calls.clear();
    }
};

std::unique_ptr<control> volume_control()
{
    // The control lives on the heap because the slot keeps its address. Returning the unique_ptr
    // hands over ownership without moving the control, so that address stays valid.
    auto c = std::make_unique<control>();
    c->widget = std::make_unique<RangeWidget>(
        Range(0, 100, 5, 50, 200), [c = c.get()](int v) { c->calls.push_back(v); }, "Volume");
    return c;
}

std::unique_ptr<control> float_control(const char* label, const Range& range)
{
    auto c = std::make_unique<control>();
    c->widget = std::make_unique<RangeWidget>(
        range, [c = c.get()](double v) { c->calls.push_back(v); }, label);
    return c;
}

std::unique_ptr<control> tune_control(double start = 80.0)
{
    return float_control("tune_freq", Range(76, 95, 0.1, start, 200));
}

std::unique_ptr<control> rf_gain_control() { return float_control("rf_gain", Range(1, 40, 1, 20, 200)); }

TEST(widget, receiver_controls_start_without_calling_their_slot)
{
    struct case_t {
        std::unique_ptr<control> c;
        const char* text;
        int decimals, last_position, position;
    };
    // The last position is one less than the number of positions. A start outside the band shows
    // the nearest end, but one between positions keeps its value: 80.05 reads 80.050 while the
    // slider stands at 40, the position of 80.0.
    case_t cases[] = {
        {volume_control(), "50", 0, 20, 10},
        {tune_control(80.0), "80.000", 3, 190, 40},
        {tune_control(82.5), "82.500", 3, 190, 65},
        {tune_control(100), "95.000", 3, 190, 190},
        {tune_control(70), "76.000", 3, 190, 0},
        {tune_control(80.05), "80.050", 3, 190, 40},
        {rf_gain_control(), "20.0", 1, 39, 19},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(k.c->counter()->text(), k.text);
        EXPECT_EQ(k.c->counter()->decimals(), k.decimals);
        EXPECT_EQ(k.c->slider()->minimum(), 0);
        EXPECT_EQ(k.c->slider()->maximum(), k.last_position);
        EXPECT_EQ(k.c->slider()->value(), k.position);
        EXPECT_EQ(k.c->slider()->pageStep(), 1);
        EXPECT_EQ(k.c->slider()->tickInterval(), 1);
        // Without keyboard tracking a half-typed number is not reported as a value.
        EXPECT_FALSE(k.c->counter()->keyboardTracking());
        EXPECT_TRUE(k.c->calls.empty());
    }
}

TEST(widget, label_stands_left_of_slider_and_counter)
{
    const auto c = volume_control();
    c->widget->resize(600, 60);
    c->widget->show();
    // The layout gives the children their final places when the window is shown, so the x
    // positions mean nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c->widget.get()));
    EXPECT_EQ(c->widget->label()->text(), "Volume");
    // Gives the x of the left edge of w in the control's own coordinates, so widgets nested at
    // different depths can be compared.
    const auto right_of = [&](QWidget* w) { return w->mapTo(c->widget.get(), QPoint(0, 0)).x(); };
    EXPECT_LT(right_of(c->widget->label()), right_of(c->slider()));
    EXPECT_LT(right_of(c->slider()), right_of(c->counter()));
}

TEST(widget, long_ranges_thin_out_ticks_and_page_by_several_positions)
{
    // Ticks and page grow to 5 here, while the receivers' controls, with at most 191 positions,
    // keep 1. The single step stays 1, so the arrow keys still reach each position.
    const auto c = float_control("long", Range(0, 1000, 1, 0, 200));  // 1001 positions
    EXPECT_EQ(c->slider()->tickInterval(), 5);
    EXPECT_EQ(c->slider()->pageStep(), 5);
    EXPECT_EQ(c->slider()->singleStep(), 1);
}

TEST(widget, unknown_style_is_rejected)
{
    // The style is the last argument, and the constructor itself throws, so no widget is left
    // behind.
    EXPECT_THROW(RangeWidget(Range(0, 100, 5, 50, 200), [](int) {}, "Volume", "slider"),
                 std::invalid_argument);
}

TEST(widget, slider_change_calls_the_slot_twice_with_the_same_value)
{
    struct case_t {
        std::unique_ptr<control> c;
        int position;
        double value;
        const char* text;
    };
    // Each value is the minimum plus position times step, such as 76 + 37 * 0.1 = 79.7. The
    // starting positions are 40, 10 and 19, so each row is a real change; setting the current
    // position again would emit nothing.
    case_t cases[] = {
        {tune_control(), 37, 79.7, "79.700"},
        {tune_control(), 190, 95.0, "95.000"},
        {tune_control(), 0, 76.0, "76.000"},
        {volume_control(), 11, 55, "55"},
        {rf_gain_control(), 0, 1.0, "1.0"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        k.c->slider()->setValue(k.position);
        // Comparing the whole list checks the number of calls along with the values. A change made
        // at the counter gives one call instead, as the counter tests below show.
        EXPECT_EQ(k.c->calls, values({k.value, k.value}));
        EXPECT_EQ(k.c->counter()->text(), k.text);
        EXPECT_EQ(k.c->slider()->value(), k.position);
    }
}

TEST(widget, slider_keys_reach_the_last_position)
{
    const auto c = tune_control();
    QTest::keyClick(c->slider(), Qt::Key_End);
    EXPECT_EQ(c->calls, values({95.0, 95.0}));
    c->calls.clear();
    // One step down from position 190 is 189, which stands for 94.9.
    QTest::keyClick(c->slider(), Qt::Key_Left);
    EXPECT_EQ(c->calls, values({94.9, 94.9}));
    EXPECT_EQ(c->slider()->value(), 189);
}

TEST(widget, whole_number_control_truncates_and_slider_follows_the_counter)
{
    // Position 3 stands for 1.5; the counter takes the truncated 1, and the
    // slider follows it to position 2 without a call of its own.
    const auto c = std::make_unique<control>();
    c->widget = std::make_unique<RangeWidget>(
        Range(0, 10, 0.5, 0, 200), [c = c.get()](int v) { c->calls.push_back(v); }, "whole");
    c->slider()->setValue(3);
    EXPECT_EQ(c->calls, values({1, 1}));
    EXPECT_EQ(c->slider()->value(), 2);
    EXPECT_EQ(c->counter()->value(), 1.0);
}

TEST(widget, counter_step_calls_the_slot_once_and_moves_the_slider)
{
    const auto c = tune_control();
    // Starts one step below the top, so that the first Up reaches the maximum and the second has
    // nowhere to go.
    c->move_slider(189);
    EXPECT_EQ(c->counter()->text(), "94.900");
    QTest::keyClick(c->counter(), Qt::Key_Up);
    EXPECT_EQ(c->calls, values({95.0}));
    EXPECT_EQ(c->slider()->value(), 190);
    c->calls.clear();
    // At the maximum the value does not change, so there is no call.
    QTest::keyClick(c->counter(), Qt::Key_Up);
    EXPECT_TRUE(c->calls.empty());
    EXPECT_EQ(c->counter()->text(), "95.000");
}

TEST(widget, typed_value_calls_the_slot_once_when_committed)
{
    const auto c = volume_control();
    c->type("53", false);
    EXPECT_TRUE(c->calls.empty());
    QTest::keyClick(c->edit(), Qt::Key_Return);
    // The slot gets 53 as typed, not the 55 of the nearest position; the slider goes to 53 / 5 =
    // 10.6, rounded to 11.
    EXPECT_EQ(c->calls, values({53}));
    EXPECT_EQ(c->slider()->value(), 11);
}

TEST(widget, typed_value_between_positions_leaves_the_slider_at_the_nearest)
{
    const auto c = volume_control();
    c->move_slider(11);
    // 56 / 5 = 11.2 rounds to 11, where the slider already stands, so the counter keeps 56 and the
    // slot hears it once.
    c->type("56");
    EXPECT_EQ(c->calls, values({56}));
    EXPECT_EQ(c->slider()->value(), 11);
    c->calls.clear();
    // The key steps from the slider's position, not from the typed value: 11 becomes 12, which is
    // 60 and not 61.
    QTest::keyClick(c->slider(), Qt::Key_Right);
    EXPECT_EQ(c->calls, values({60, 60}));
}

TEST(widget, typed_half_positions_round_to_even)
{
    // The range starts at 1, so these are positions 19.5 and 20.5, and both round to the even 20.
    for (const char* typed : {"20.5", "21.5"}) {
        SCOPED_TRACE(typed);
        const auto c = rf_gain_control();
        c->type(typed);
        EXPECT_EQ(c->calls, values({QString(typed).toDouble()}));
        EXPECT_EQ(c->slider()->value(), 20);
    }
}

// Mouse input on the tune slider, 400 pixels wide over positions 0..190.
class slider_mouse : public testing::Test
{
protected:
    // A fixed width makes the expected positions computable as x * 190 / 400; the slider need not
    // be shown for that.
    void SetUp() override { c->slider()->resize(400, c->slider()->sizeHint().height()); }

    QPoint at(int x) const { return QPoint(x, c->slider()->height() / 2); }

    void move(int x, Qt::MouseButtons held)
    {
        // A move event names no button of its own and carries the held ones separately. It is
        // built by hand because QTest::mouseMove takes no buttons; sendEvent returns after
        // delivery, so the slider can be checked at once.
        QMouseEvent event(QEvent::MouseMove, at(x), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(c->slider(), &event);
    }

    // Each test gets a new fixture object, and with it a control at position 40 with no calls
    // recorded.
    std::unique_ptr<control> c = tune_control();
};

TEST_F(slider_mouse, left_press_jumps_to_the_position_under_the_pointer)
{
    struct case_t {
        int x, position;
    };
    // The position is cut, not rounded: 42 * 190 / 400 = 19.95 gives 19. Each row must differ from
    // the one before, or the press would change nothing and record no calls.
    const case_t cases[] = {{399, 189}, {0, 0}, {200, 95}, {42, 19}};
    for (const auto& k : cases) {
        c->calls.clear();
        QTest::mousePress(c->slider(), Qt::LeftButton, Qt::NoModifier, at(k.x));
        QTest::mouseRelease(c->slider(), Qt::LeftButton, Qt::NoModifier, at(k.x));
        EXPECT_EQ(c->slider()->value(), k.position) << "x " << k.x;
        const double value = c->widget->range().map_range(k.position);
        // Checked after the release, so the two calls cover the whole click.
        EXPECT_EQ(c->calls, values({value, value})) << "x " << k.x;
    }
}

TEST_F(slider_mouse, right_press_changes_nothing)
{
    // A left press at this point would move the slider to 189.
    QTest::mousePress(c->slider(), Qt::RightButton, Qt::NoModifier, at(399));
    EXPECT_EQ(c->slider()->value(), 40);
    EXPECT_TRUE(c->calls.empty());
}

TEST_F(slider_mouse, dragging_with_any_button_follows_the_pointer)
{
    move(200, Qt::RightButton);
    EXPECT_EQ(c->slider()->value(), 95);
    // Past the right edge the position stops at 190, and left of the slider it stops at 0.
    move(450, Qt::LeftButton);
    EXPECT_EQ(c->slider()->value(), 190);
    EXPECT_EQ(c->counter()->text(), "95.000");
    move(-30, Qt::MiddleButton);
    EXPECT_EQ(c->slider()->value(), 0);
    // Two calls for each of the three moves, in order; the first is 76 + 95 * 0.1 = 85.5.
    EXPECT_EQ(c->calls, values({85.5, 85.5, 95.0, 95.0, 76.0, 76.0}));
}

} // namespace
} // namespace kvq
