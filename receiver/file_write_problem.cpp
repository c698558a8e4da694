/*
 * Finds out whether a file can be written by writing a probe in the same folder and reporting the
 * reason for a failure. The target itself is checked first, then missing folders are created, then
 * the probe runs.
 */
#include "receiver/file_write_problem.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace kvq {
namespace {

std::string reason(int error) { return std::strerror(error); }

// Creates a file beside path, writes size bytes to the disk and removes it.
std::string probe_folder(const std::filesystem::path& folder, std::size_t size)
{
    std::string name = (folder / ".write-probe-XXXXXX").string();
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return reason(errno);
    const std::vector<char> bytes(size, '\n');
    // A short write sets no errno; starting from 0 lets the return below recognise that case and
    // report ENOSPC.
    errno = 0;
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(size) &&
                         fsync(fd) == 0;
    // Saved before close() and unlink(), which may change errno.
    const int error = errno;
    close(fd);
    unlink(name.c_str());
    return written ? std::string() : reason(error ? error : ENOSPC);
}

} // namespace

std::string file_write_problem(const std::string& path)
{
    struct stat status {};
    // A failing stat() is not reported here: the file may simply not exist yet.
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        return S_ISDIR(status.st_mode) ? reason(EISDIR) : "Not a regular file";
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code error;
    // Folders made here stay, even if the probe then fails.
    std::filesystem::create_directories(folder, error);
    if (error)
        return error.message();
    return probe_folder(folder, 4096);
}

} // namespace kvq
