// Runs with GNU Radio's "qtgui"/"qss" preference naming a missing file.
#include "receiver/RangeWidget.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace kvq {
namespace {

TEST(style_sheet, unreadable_file_warns_once_per_range)
{
    testing::internal::CaptureStdout();
    const Range range(0, 100, 5, 50, 200);
    const RangeWidget widget(range, [](int) {}, "Volume");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: bad QSS file, /nonexistent/x.qss\n");
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

} // namespace
} // namespace kvq
