/*
 * Gives the test process its private home and its QApplication through a global googletest
 * environment, so that both exist before the first test and go after the last.
 */
#include "in_process.h"

#include "display_hold.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdlib>

namespace kvq {
namespace {

test_home* the_home = nullptr;

class qt_application : public testing::Environment
{
public:
    qt_application(int& argc, char** argv) : argc(argc), argv(argv) {}
    void SetUp() override
    {
        home = std::make_unique<test_home>();
        the_home = home.get();
        for (const auto& [name, value] : home->environment())
            setenv(name.c_str(), value.c_str(), 1);
        // Qt's X11 platform aborts when the shared X server, resetting, closes its connection.
        hold_x_display();
        app = std::make_unique<QApplication>(argc, argv);
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override
    {
        // The application goes first, while its home still exists.
        app.reset();
        the_home = nullptr;
        home.reset();
    }

private:
    // QApplication holds on to this reference, so it must lead to main's own argc and not to a
    // copy.
    int& argc;
    char** argv;
    std::unique_ptr<test_home> home;
    std::unique_ptr<QApplication> app;
};

} // namespace

// Valid only between SetUp and TearDown; outside them the pointer is null.
const test_home& process_home() { return *the_home; }

void pump_events(double seconds) { QTest::qWait(static_cast<int>(seconds * 1000)); }

} // namespace kvq

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new kvq::qt_application(argc, argv));
    return RUN_ALL_TESTS();
}
