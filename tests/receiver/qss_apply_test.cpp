// Runs with GNU Radio's "qtgui"/"qss" preference naming a style-sheet file
// that the test writes: each reading of the preference applies the file's
// text to the whole application.
#include "receiver/Range.h"
#include "receiver/check_set_qss.h"
#include "test_home.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace kvq {
namespace {

const char* const sheet = "QLabel { color: #203040; background-color: #f0e0d0; }\n";

TEST(style_sheet, a_readable_file_is_applied_to_the_application)
{
    // A file of its own: suites running at once from one build tree would
    // rewrite a shared one between this test's writing and its reading.
    // GNU Radio looks the variable up at each reading of the preference.
    const test_home home;
    home.write_file("applied.qss", sheet);
    setenv("GR_CONF_QTGUI_QSS", (home.dir() + "/applied.qss").c_str(), 1);

    struct reading {
        const char* name;
        std::function<void()> read;
    };
    const reading readings[] = {
        { "the window's hook", [] { check_set_qss(); } },
        { "a range control", [] { const Range range(0, 100, 5, 50, 200); } },
    };
    for (const reading& r : readings) {
        SCOPED_TRACE(r.name);
        qApp->setStyleSheet(QString());
        testing::internal::CaptureStdout();
        r.read();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(qApp->styleSheet(), QString::fromLatin1(sheet));

        // A widget made now takes its colours from the sheet.
        QLabel label("styled");
        label.ensurePolished();
        EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor("#203040"));
    }
}

} // namespace
} // namespace kvq
