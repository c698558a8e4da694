#ifndef KVQ_RECEIVER_FILE_WRITE_PROBLEM_H
#define KVQ_RECEIVER_FILE_WRITE_PROBLEM_H

#include <string>

namespace kvq {

/*!
 * \brief Why a file cannot be written at \p path, found out by trying: the
 * system's reason ("Read-only file system", "No space left on device", "Is a
 * directory", ...), or an empty string when a file of a few KiB can be
 * written beside it.
 *
 * For a store that reports only that it failed (Qt's settings): the file is
 * written whole into a new file in the same folder and renamed over the old
 * one, so the probe is such a new file, removed again at once.
 */
std::string file_write_problem(const std::string& path);

} // namespace kvq

#endif
