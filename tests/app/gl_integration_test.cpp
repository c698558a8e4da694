// Nothing in the receiver draws with OpenGL, so it runs without Qt's X11
// OpenGL integration (and the GL driver stack that one loads), unless the
// user asks for one in the environment.

#include "tuner_process.h"
#include "x11_windows.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

namespace kvq {
namespace {

std::string mapped_files(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::ostringstream text;
    text << maps.rdbuf();
    return text.str();
}

struct gl_case {
    const char* name;
    std::map<std::string, std::string> env;
    bool integration_loaded;
};

void PrintTo(const gl_case& c, std::ostream* os) { *os << c.name; }

class gl_integration : public ::testing::TestWithParam<gl_case>
{
};

TEST_P(gl_integration, is_loaded_only_when_the_user_asks_for_it)
{
    KVQ_REQUIRE_DISPLAY();
    const auto& c = GetParam();
    test_home home;
    x11_windows x;
    auto run = start_receiver(home, tuner_mode::stereo, c.env);
    ASSERT_TRUE(wait_until_running(x, *run, tuner_mode::stereo))
        << run->describe() << "\n" << run->stderr_text();
    const std::string maps = mapped_files(run->pid());
    ASSERT_NE(maps.find("libQt5Gui"), std::string::npos) << "not a Qt process?";
    EXPECT_EQ(maps.find("xcb-glx-integration") != std::string::npos, c.integration_loaded)
        << "QT_XCB_GL_INTEGRATION given: " << (c.env.empty() ? "no" : c.env.begin()->second);
    EXPECT_TRUE(signal_until_exit(*run, SIGTERM, 5));
    ASSERT_TRUE(run->wait_exit(exit_timeout_s));
    expect_exit_status(*run, 0);
}

INSTANTIATE_TEST_SUITE_P(
    run_loop, gl_integration,
    ::testing::Values(gl_case{ "by_default", {}, false },
                      gl_case{ "user_setting_wins", { { "QT_XCB_GL_INTEGRATION", "xcb_glx" } }, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kvq
