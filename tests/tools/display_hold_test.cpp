// The held X connection: while it is open, a client that leaves the shared X
// server does not make it reset.

#include "display_hold.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// The atom named name, or XCB_ATOM_NONE when the server has none; create
// makes it. Atoms last until the server resets.
xcb_atom_t atom(const std::string& name, bool create)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_atom_t found = XCB_ATOM_NONE;
    if (!xcb_connection_has_error(connection)) {
        const auto cookie = xcb_intern_atom(connection, create ? 0 : 1,
                                            static_cast<std::uint16_t>(name.size()), name.c_str());
        if (auto* reply = xcb_intern_atom_reply(connection, cookie, nullptr)) {
            found = reply->atom;
            std::free(reply);
        }
    }
    xcb_disconnect(connection);
    return found;
}

TEST(tools, display_hold_keeps_the_server_from_resetting)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display: run under xvfb-run -a";
    ASSERT_TRUE(kvq::hold_x_display());
    // The client that makes the atom is the only other one, and leaves.
    const std::string name = "KVQ_DISPLAY_HOLD_" + std::to_string(getpid());
    ASSERT_NE(atom(name, true), XCB_ATOM_NONE);
    EXPECT_NE(atom(name, false), XCB_ATOM_NONE) << "the server reset when the client left";
    EXPECT_TRUE(kvq::hold_x_display()) << "a later call waits for nothing and holds on";
}

// Its own process (ctest runs each test in one): the first call decides.
TEST(tools, display_hold_without_a_display_holds_nothing)
{
    unsetenv("DISPLAY");
    EXPECT_FALSE(kvq::hold_x_display());
}

} // namespace
