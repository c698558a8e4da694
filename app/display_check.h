#ifndef KVQ_APP_DISPLAY_CHECK_H
#define KVQ_APP_DISPLAY_CHECK_H

#include <memory>
#include <string>

struct xcb_connection_t;

namespace kvq {

//! A connection to an X display, closed when it is released.
using x11_connection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;

/*!
 * \brief Whether Qt will try its X11 platform (xcb) first.
 *
 * Qt takes its platforms from QT_QPA_PLATFORM, a list separated by ';' whose
 * entries may carry options behind ':'; when that is unset or empty, from its
 * built-in default, ahead of which a Wayland session puts Wayland.
 * \param qpa_platform the value of QT_QPA_PLATFORM, or null when unset.
 * \param session_type the value of XDG_SESSION_TYPE, or null when unset.
 */
bool qt_tries_x11_first(const char* qpa_platform, const char* session_type);

/*!
 * \brief Why the X display \p display cannot be opened, or an empty string
 * when it can.
 * \param display the value of DISPLAY, or null when unset.
 */
std::string x11_display_problem(const char* display);

/*!
 * \brief What the receiver says when Qt's platform cannot start: the X
 * display that does not open when Qt tries X11 first, the platform otherwise.
 * \param qpa_platform the value of QT_QPA_PLATFORM, or null when unset.
 * \param session_type the value of XDG_SESSION_TYPE, or null when unset.
 * \param display the value of DISPLAY, or null when unset.
 */
std::string platform_failure(const char* qpa_platform,
                             const char* session_type,
                             const char* display);

/*!
 * \brief Makes sure that Qt will find a display to show the window on.
 *
 * Without one, Qt's X11 platform aborts the process; this check comes first
 * and refuses with a message instead. Platforms other than X11 are left to Qt.
 * \return the check's own connection to the X display (none where Qt does not
 *         try X11 first). Held until Qt has connected, it keeps an X server
 *         that resets when its last client leaves (a bare Xvfb, as a rule)
 *         from resetting between the two connections, which would refuse Qt's.
 * \throws std::runtime_error naming the display that cannot be opened, or
 *         saying that DISPLAY is not set.
 */
x11_connection check_display();

} // namespace kvq

#endif
