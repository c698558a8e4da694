/*
 * Finds, measures, moves and closes another program's top-level windows over one Xlib connection
 * that lives as long as the object. A search walks the root window's direct children and matches
 * process id and title through two property readers, which give an empty result when a window has
 * vanished. The waiting calls repeat a one-shot query through poll_until and return its last
 * result. Calls that change a window end with XSync, so the server has handled the request on
 * return, though the other program may react later.
 */
#include "x11_windows.h"

#include "display_hold.h"
#include "polling.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <stdexcept>

namespace kvq {

namespace {

// Windows vanish while we look at them (other tests' programs end): their
// errors are expected and must not end the test process, as Xlib's default does.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The held connection keeps the shared X server from resetting, which would
// close this one (and Xlib ends the process when its connection breaks).
Display* open_display()
{
    return hold_x_display() ? XOpenDisplay(nullptr) : nullptr;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const window_rect& r)
{
    // A negative offset keeps its plus sign: x = -5 prints as "+-5".
    return out << r.width << 'x' << r.height << '+' << r.x << '+' << r.y;
}

// Tests only that the variable exists; no connection is tried.
bool x11_windows::available() { return std::getenv("DISPLAY") != nullptr; }

x11_windows::x11_windows() : d_display(open_display())
{
    // Throwing here means the destructor never runs, so XCloseDisplay is not given a null display.
    if (!d_display)
        throw std::runtime_error("x11_windows: cannot open the display \"" +
                                 std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") +
                                 "\"");
    // The handler is process-wide: it covers every Xlib connection in the test process and stays
    // after this object is gone.
    XSetErrorHandler(ignore_x_error);
}

x11_windows::~x11_windows() { XCloseDisplay(d_display); }

std::optional<unsigned long> x11_windows::cardinal_property(window_id window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(d_display, name, False);
    std::optional<unsigned long> value;
    // A missing property leaves type None and an empty one gives count 0, so both fail the checks.
    // Xlib hands out format 32 items as C longs, even where a long has 64 bits, hence the unsigned
    // long read.
    if (XGetWindowProperty(d_display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1)
        value = *reinterpret_cast<unsigned long*>(data);
    // Xlib can return a buffer even when the checks above fail, so freeing it depends on the
    // pointer alone.
    if (data)
        XFree(data);
    return value;
}

std::string x11_windows::utf8_property(window_id window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(d_display, name, False);
    const Atom utf8 = XInternAtom(d_display, "UTF8_STRING", False);
    std::string value;
    // The length is in 32-bit units: 1024 reads at most 4096 bytes of the title.
    if (XGetWindowProperty(d_display, window, property, 0, 1024, False, utf8, &type, &format,
                           &count, &remaining, &data) == Success &&
        type == utf8 && format == 8)
        value.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return value;
}

std::optional<x11_windows::window_id> x11_windows::find_window(pid_t pid,
                                                               const std::string& title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d_display, DefaultRootWindow(d_display), &root, &parent, &children, &count))
        return std::nullopt;
    std::optional<window_id> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // A child may vanish after XQueryTree listed it; failing here just skips it.
        if (!XGetWindowAttributes(d_display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        // An empty optional equals no pid, so windows without the property drop out before their
        // title is read.
        if (cardinal_property(children[i], "_NET_WM_PID") == static_cast<unsigned long>(pid) &&
            utf8_property(children[i], "_NET_WM_NAME") == title)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

std::optional<x11_windows::window_id> x11_windows::wait_for_window(pid_t pid,
                                                                   const std::string& title,
                                                                   double timeout_s)
{
    std::optional<window_id> window;
    poll_until([&] { return bool(window = find_window(pid, title)); }, timeout_s);
    return window;
}

window_rect x11_windows::geometry(window_id window)
{
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    window_rect rect;
    // XGetGeometry's x and y are relative to the parent, so the window's own origin is translated
    // to root coordinates instead. For a vanished window the result stays all zeros.
    if (XGetGeometry(d_display, window, &root, &x, &y, &width, &height, &border, &depth) &&
        XTranslateCoordinates(d_display, window, root, 0, 0, &rect.x, &rect.y, &child)) {
        rect.width = static_cast<int>(width);
        rect.height = static_cast<int>(height);
    }
    return rect;
}

window_rect x11_windows::wait_for_geometry(window_id window, const window_rect& wanted,
                                           double timeout_s)
{
    window_rect now;
    poll_until([&] { return (now = geometry(window)) == wanted; }, timeout_s);
    return now;
}

void x11_windows::move_resize(window_id window, const window_rect& to)
{
    XMoveResizeWindow(d_display, window, to.x, to.y, static_cast<unsigned int>(to.width),
                      static_cast<unsigned int>(to.height));
    XSync(d_display, False);
}

void x11_windows::request_close(window_id window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected.
    XSendEvent(d_display, window, False, NoEventMask, &event);
    XSync(d_display, False);
}

} // namespace kvq
