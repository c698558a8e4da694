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

// When Qt's platform does not start after the check passed: the display for
// X11, the platform's name for any other.
TEST(display_check, names_what_did_not_start_when_qt_fails)
{
    EXPECT_EQ(platform_failure(nullptr, nullptr, ":3"), "cannot open X display \":3\"");
    EXPECT_EQ(platform_failure("xcb:no_grab", nullptr, "host:0.1"),
              "cannot open X display \"host:0.1\"");
    EXPECT_EQ(platform_failure("xcb", nullptr, nullptr),
              "cannot open an X display: DISPLAY is not set");
    EXPECT_EQ(platform_failure("Wayland;xcb", nullptr, ":0"), "cannot start Qt's platform \"wayland\"");
    EXPECT_EQ(platform_failure(nullptr, "wayland", ":0"), "cannot start Qt's platform \"wayland\"");
}

} // namespace
} // namespace kvq
