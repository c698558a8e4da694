// Which Qt platform settings need an X display, and what a missing one says.

#include "app/display_check.h"

#include <gtest/gtest.h>

namespace kvq {
namespace {

struct platform_case {
    const char* qpa_platform; ///< QT_QPA_PLATFORM; null: unset
    const char* session_type; ///< XDG_SESSION_TYPE; null: unset
    bool x11_first;
};

TEST(display_check, x11_is_checked_only_when_qt_tries_it_first)
{
    const platform_case cases[] = {
        { nullptr, nullptr, true },          { "", nullptr, true },
        { nullptr, "x11", true },            { "xcb", nullptr, true },
        { "XCB", nullptr, true },            { "xcb:no_grab", nullptr, true },
        { "xcb;offscreen", nullptr, true },  { "xcb", "wayland", true },
        { "offscreen", nullptr, false },     { "minimal", nullptr, false },
        { "wayland", nullptr, false },       { "offscreen;xcb", nullptr, false },
        { "wayland:opt;xcb", nullptr, false }, { nullptr, "wayland", false },
        { "", "wayland", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(qt_tries_x11_first(c.qpa_platform, c.session_type), c.x11_first)
            << "QT_QPA_PLATFORM=" << (c.qpa_platform ? c.qpa_platform : "(unset)")
            << " XDG_SESSION_TYPE=" << (c.session_type ? c.session_type : "(unset)");
}

TEST(display_check, names_the_display_that_does_not_open)
{
    EXPECT_EQ(x11_display_problem(nullptr), "cannot open an X display: DISPLAY is not set");
    EXPECT_EQ(x11_display_problem(""), "cannot open an X display: DISPLAY is not set");
    EXPECT_EQ(x11_display_problem("no display here"),
              "cannot open X display \"no display here\"");
}

} // namespace
} // namespace kvq
