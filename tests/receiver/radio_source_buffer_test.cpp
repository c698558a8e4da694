#include "receiver/radio_source.h"

#include <gtest/gtest.h>
#include <string>

namespace kvq {
namespace {

struct buffer_case {
    const char* dev_arg;
    int items;
};

// Only the file driver takes large calls; the rtl_tcp driver overruns its
// own buffer above 16,384 samples per call, and no other driver is tried.
TEST(radio_source_buffer, large_for_the_file_driver_only)
{
    const buffer_case cases[] = {
        { "file=/tmp/x.iq,rate=1024000,freq=80e6,repeat=true,throttle=true", 65536 },
        { "file=/tmp/x.iq", 65536 },
        { "rtl_tcp=127.0.0.1:1234", 0 },
        { "rtl=0", 0 },
        { "rtl=0,file=/tmp/x.iq", 0 },
        { "hackrf=0", 0 },
        { "", 0 },
        { "filex=/tmp/x.iq", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(radio_source_buffer_items(c.dev_arg, 1024000.0), c.items) << c.dev_arg;
    EXPECT_EQ(radio_source_buffer_items("file=/tmp/x.iq", 1536000.0), 131072);
}

} // namespace
} // namespace kvq
