#ifndef KVQ_TESTS_APP_X11_WINDOWS_H
#define KVQ_TESTS_APP_X11_WINDOWS_H

#include <sys/types.h>

#include <optional>
#include <ostream>
#include <string>

struct _XDisplay; // Xlib's Display, kept out of the users' namespace

namespace kvq {

//! A window's place on the screen: its inner size and its position on the root window.
struct window_rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const window_rect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const window_rect& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& out, const window_rect& r);

/**
 * \brief A small X11 client that does to another program's top-level window
 * what a user and a window manager would: find it, move and resize it, and
 * ask it to close.
 *
 * Windows are told apart by the owning process (_NET_WM_PID), so tests that
 * share one display in parallel never touch each other's windows.
 */
class x11_windows
{
public:
    //! Connects to $DISPLAY; throws std::runtime_error when there is none.
    x11_windows();
    ~x11_windows();
    x11_windows(const x11_windows&) = delete;
    x11_windows& operator=(const x11_windows&) = delete;

    //! Whether $DISPLAY names a display (a test that needs one fails when it
    //! then refuses connections).
    static bool available();

    using window_id = unsigned long;

    /// Waits until a mapped top-level window of process pid has the title
    /// (_NET_WM_NAME, UTF-8) and returns it; nothing on timeout.
    std::optional<window_id> wait_for_window(pid_t pid, const std::string& title,
                                             double timeout_s);
    window_rect geometry(window_id window);
    /// Waits until the window stands at wanted; returns where it stands last.
    window_rect wait_for_geometry(window_id window, const window_rect& wanted, double timeout_s);
    void move_resize(window_id window, const window_rect& to);
    //! Sends WM_DELETE_WINDOW, as a window manager does when the user closes the window.
    void request_close(window_id window);

private:
    std::optional<window_id> find_window(pid_t pid, const std::string& title);
    std::optional<unsigned long> cardinal_property(window_id window, const char* name);
    std::string utf8_property(window_id window, const char* name);

    ::_XDisplay* d_display = nullptr;
};

} // namespace kvq

#endif
