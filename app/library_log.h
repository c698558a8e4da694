#ifndef KVQ_APP_LIBRARY_LOG_H
#define KVQ_APP_LIBRARY_LOG_H

#include <string>

namespace kvq {

/*!
 * \brief Sends GNU Radio's log to standard error and keeps, for every logger,
 * the last error that it reported.
 *
 * GNU Radio's usual configuration logs to standard output, which is the
 * receiver's console; its lines belong with the other libraries' messages on
 * standard error. Log files that the user configured stay as they are. Call
 * once, before any block is made.
 */
void route_library_log();

/*!
 * \brief The text that reports a library failure, \p what being the
 * exception's own text.
 *
 * Some blocks log the cause of a failure and then throw an exception that
 * holds only their name ("audio_alsa_sink"). When \p what is the name of a
 * logger that has reported an error, the result is \p what, ": " and that
 * error; otherwise \p what itself.
 */
std::string failure_text(const std::string& what);

} // namespace kvq

#endif
