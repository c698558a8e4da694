#ifndef KVQ_RECEIVER_CHECK_SET_QSS_H
#define KVQ_RECEIVER_CHECK_SET_QSS_H

namespace kvq {

/*!
 * \brief Applies the style sheet named by GNU Radio's preference ("qtgui", "qss")
 * to the running Qt application.
 *
 * An unset or empty preference does nothing. A file that cannot be opened, read
 * or decoded in the locale's encoding prints "WARNING: bad QSS file, <path>" on
 * standard output and leaves the style sheet as it was. Needs a QApplication.
 */
void check_set_qss();

} // namespace kvq

#endif
