/*
 * Decides from environment values whether Qt will turn to X11 first and, if so, opens the display
 * itself before Qt does. The platform choice and the refusal text each have one source, so the
 * early check and the message after a failed start agree. Only check_display() reads the
 * environment; the other functions take the values as arguments, with null for unset.
 */
#include "app/display_check.h"

#include <QtGui/qtgui-config.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kvq {
namespace {

bool is_set(const char* value) { return value && *value; }

// The name of the first platform in a Qt platform list, in lower case.
std::string first_platform(const std::string& list)
{
    // Without a separator the search gives npos and the whole string is kept; "XCB:opt;wayland" is
    // cut to "XCB" and then lowered to "xcb".
    std::string name = list.substr(0, list.find_first_of(";:"));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

// The platform that Qt tries first.
std::string qt_first_platform(const char* qpa_platform, const char* session_type)
{
    if (is_set(qpa_platform))
        return first_platform(qpa_platform);
    if (session_type && std::strcmp(session_type, "wayland") == 0)
        return "wayland";
    return first_platform(QT_QPA_DEFAULT_PLATFORM_NAME);
}

std::string display_refusal(const char* display)
{
    if (!is_set(display))
        return "cannot open an X display: DISPLAY is not set";
    return std::string("cannot open X display \"") + display + '"';
}

// A connection to display, or none when it does not open.
x11_connection connect_x11(const char* display)
{
    // Must come before xcb_connect(), which would read DISPLAY itself if it were given null.
    if (!is_set(display))
        return x11_connection(nullptr, xcb_disconnect);
    int screen = 0;
    x11_connection connection(xcb_connect(display, &screen), xcb_disconnect);
    // xcb_connect() returns a non-null object even when it fails, so the error state decides. The
    // reset releases that object through xcb_disconnect and leaves the empty pointer that callers
    // test for.
    if (xcb_connection_has_error(connection.get()) != 0)
        connection.reset();
    return connection;
}

} // namespace

bool qt_tries_x11_first(const char* qpa_platform, const char* session_type)
{
    return qt_first_platform(qpa_platform, session_type) == "xcb";
}

std::string x11_display_problem(const char* display)
{
    // The connection is a temporary, closed again before this function returns.
    return connect_x11(display) ? std::string() : display_refusal(display);
}

std::string platform_failure(const char* qpa_platform, const char* session_type, const char* display)
{
    const std::string platform = qt_first_platform(qpa_platform, session_type);
    if (platform == "xcb")
        return display_refusal(display);
    return "cannot start Qt's platform \"" + platform + '"';
}

x11_connection check_display()
{
    if (!qt_tries_x11_first(std::getenv("QT_QPA_PLATFORM"), std::getenv("XDG_SESSION_TYPE")))
        return x11_connection(nullptr, xcb_disconnect);
    const char* display = std::getenv("DISPLAY");
    x11_connection connection = connect_x11(display);
    if (!connection)
        throw std::runtime_error(display_refusal(display));
    return connection;
}

} // namespace kvq
