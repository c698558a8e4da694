#ifndef KVQ_APP_PLATFORM_START_H
#define KVQ_APP_PLATFORM_START_H

namespace kvq {

/*!
 * \brief Watches Qt's messages while the Qt application connects to its
 * platform (the X display, as a rule).
 *
 * The display check can pass and Qt's own connection still fail: an
 * overloaded or dying X server lets one connection through and refuses the
 * next. Qt then reports a fatal error and aborts the process. While this
 * guard lives, a fatal message from Qt ends the process at once instead, with
 * exit status 1 and one line on standard error that names the display (or
 * the platform) that did not start. Qt's other messages are held meanwhile
 * and handed on, in order, when the guard ends.
 */
class platform_start
{
public:
    platform_start();
    ~platform_start();
    platform_start(const platform_start&) = delete;
    platform_start& operator=(const platform_start&) = delete;
};

} // namespace kvq

#endif
