// Test main for widget tests: one QApplication for the whole run, created only
// when tests run (listing them for CTest needs no display). Numbers are shown in
// the C locale so that expected texts do not depend on the user's locale.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>
#include <memory>

namespace {

class qt_application : public testing::Environment
{
public:
    qt_application(int& argc, char** argv) : argc(argc), argv(argv) {}
    void SetUp() override
    {
        app = std::make_unique<QApplication>(argc, argv);
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override { app.reset(); }

private:
    int& argc;
    char** argv;
    std::unique_ptr<QApplication> app;
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new qt_application(argc, argv));
    return RUN_ALL_TESTS();
}
