#ifndef KVQ_TESTS_TOOLS_TEST_HOME_H
#define KVQ_TESTS_TOOLS_TEST_HOME_H

#include <map>
#include <string>

namespace kvq {

/**
 * \brief A fresh temporary directory that serves a program under test as its
 * HOME, so that it never touches the real user's files.
 *
 * It holds an .asoundrc that sends ALSA's default device to the file
 * plugin, so GNU Radio's audio sink plays into wav_path() with no sound
 * card, and empty configuration, cache, data and runtime directories. The
 * directory is removed on destruction unless KVQ_KEEP_TEST_HOME is set.
 */
class test_home
{
public:
    test_home();
    ~test_home();
    test_home(const test_home&) = delete;
    test_home& operator=(const test_home&) = delete;

    const std::string& dir() const { return d_dir; }
    /// Where the sound output goes: dir()/out.wav.
    std::string wav_path() const;
    /// XDG_CONFIG_HOME: dir()/.config (Qt's settings live below it).
    std::string config_dir() const;
    /// The variables that confine a program to this home: HOME,
    /// XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR.
    std::map<std::string, std::string> environment() const;

    /// Writes contents to a file below dir(), creating its directories.
    void write_file(const std::string& relative_path, const std::string& contents) const;
    /// Contents of a file below dir(); empty if it does not exist.
    std::string read_file(const std::string& relative_path) const;

private:
    std::string d_dir;
};

} // namespace kvq

#endif
