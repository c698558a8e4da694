/*
 * Creates a private directory tree below the system's temporary directory, hands out paths and
 * environment variables that point into it, and deletes it at the end. The constructor fills d_dir
 * first, since the other members derive their paths from it, write_file() among them, which places
 * .asoundrc. environment() only returns the variables; the caller has to pass them to the program
 * it starts.
 */
#include "test_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace kvq {

namespace fs = std::filesystem;

test_home::test_home()
{
    std::string pattern = (fs::temp_directory_path() / "kvq-home-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp() replaces the six X's in place, so it needs a writable, null-terminated copy of the
    // pattern.
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("test_home: cannot create a directory from " + pattern);
    d_dir = buffer.data();
    for (const char* sub : { ".config", ".cache", ".local/share", "runtime" })
        fs::create_directories(fs::path(d_dir) / sub);
    // The XDG base directory specification wants this directory open to its owner alone (mode
    // 0700), whatever the umask left.
    fs::permissions(fs::path(d_dir) / "runtime", fs::perms::owner_all);
    write_file(".asoundrc", "pcm.!default { type file; slave.pcm \"null\"; file \"" + wav_path() +
                                "\"; format \"wav\" }\n");
}

test_home::~test_home()
{
    if (std::getenv("KVQ_KEEP_TEST_HOME"))
        return;
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the test process.
    std::error_code ignored;
    fs::remove_all(d_dir, ignored);
}

std::string test_home::wav_path() const
{
    return (fs::path(d_dir) / "out.wav").string();
}

std::string test_home::config_dir() const
{
    return (fs::path(d_dir) / ".config").string();
}

std::map<std::string, std::string> test_home::environment() const
{
    const fs::path home(d_dir);
    return {
        { "HOME", d_dir },
        { "XDG_CONFIG_HOME", config_dir() },
        { "XDG_CACHE_HOME", (home / ".cache").string() },
        { "XDG_DATA_HOME", (home / ".local/share").string() },
        { "XDG_RUNTIME_DIR", (home / "runtime").string() },
    };
}

void test_home::write_file(const std::string& relative_path, const std::string& contents) const
{
    const fs::path path = fs::path(d_dir) / relative_path;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out)
        throw std::runtime_error("test_home: cannot write " + path.string());
}

std::string test_home::read_file(const std::string& relative_path) const
{
    std::ifstream in(fs::path(d_dir) / relative_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace kvq
