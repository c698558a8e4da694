#include "receiver/radio_source.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace kvq {
namespace {

struct buffer_case {
    const char* dev_arg;
    double samp_rate;
    int items;
};

// The file driver takes calls sized for the rate. The rtl_tcp driver takes
// the largest power of two of samples that its payload (psize bytes, two per
// sample) holds, up to the same size, once the payload is at least GNU Radio's
// default; without a readable psize it keeps the default, as does every
// other driver.
TEST(radio_source_buffer, follow_the_driver_and_the_rtl_tcp_payload)
{
    const double stereo = 1024000.0;
    const double mono = 1536000.0;
    const buffer_case cases[] = {
        { "file=/tmp/x.iq,rate=1024000,freq=80e6,repeat=true,throttle=true", stereo, 65536 },
        { "file=/tmp/x.iq", stereo, 65536 },
        { "file=/tmp/x.iq", mono, 131072 },
        { "rtl=0", stereo, 0 },
        { "rtl=0,file=/tmp/x.iq", stereo, 0 },
        { "rtl=0,psize=262144", stereo, 0 },
        { "hackrf=0", stereo, 0 },
        { "", stereo, 0 },
        { "filex=/tmp/x.iq", stereo, 0 },
        // rtl_tcp: the payload decides, up to the rate's size.
        { "rtl_tcp=127.0.0.1:1234", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psize=16384", stereo, 8192 },
        { "rtl_tcp=127.0.0.1:1234,psize=65536", stereo, 32768 },
        { "rtl_tcp=127.0.0.1:1234,psize=65535", stereo, 16384 },
        { "rtl_tcp=127.0.0.1:1234,psize=100000", stereo, 32768 },
        { "rtl_tcp=127.0.0.1:1234,psize=131072", stereo, 65536 },
        { "rtl_tcp=127.0.0.1:1234,psize=262144", stereo, 65536 },
        { "rtl_tcp=127.0.0.1:1234,psize=262144", mono, 131072 },
        { "rtl_tcp=127.0.0.1:1234,psize=1048576", mono, 131072 },
        { "rtl_tcp=127.0.0.1:1234,psize=2147483647", stereo, 65536 },
        { "rtl_tcp=127.0.0.1:1234,psize=0262144", stereo, 65536 },
        { "rtl_tcp=127.0.0.1:1234,psize=65536,psize=262144", stereo, 65536 },
        { "rtl_tcp=127.0.0.1:1234,psize=262144,psize=65536", stereo, 32768 },
        { "rtl_tcp=[::1]:1234,psize=262144", stereo, 65536 },
        { "rtl_tcp,psize=262144", stereo, 65536 },
        // A payload below the default's 8192 samples keeps the default.
        { "rtl_tcp=127.0.0.1:1234,psize=16383", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psize=8192", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psize=1", stereo, 0 },
        // An unreadable psize keeps it too.
        { "rtl_tcp=127.0.0.1:1234,psize=", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psize=0", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psize=abc", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psize=0x40000", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psize=+262144", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psize=-262144", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psize=262144.0", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psize=262144k", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psize=2147483648", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psize=99999999999999999999", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psize=262144,psize=x", stereo, 0 },
        // Only the psize key of the rtl_tcp device counts.
        { "rtl_tcp=127.0.0.1:1234,xpsize=262144", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234,psizes=262144", stereo, 0 },
        { "rtl_tcp=127.0.0.1:1234 psize=262144", stereo, 0 },
        { "psize=262144,rtl_tcp=127.0.0.1:1234", stereo, 0 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(radio_source_buffer_items(c.dev_arg, c.samp_rate), c.items)
            << c.dev_arg << " at " << c.samp_rate;
        // gr-osmosdr reads the device string whole, psize and all.
        EXPECT_EQ(radio_source_args(c.dev_arg), std::string("numchan=1 ") + c.dev_arg);
    }
}

// A payload that gr-osmosdr's rtl_tcp source would overrun is refused before
// the device opens, naming the value; other values are left to gr-osmosdr.
TEST(radio_source_buffer, refuses_an_rtl_tcp_payload_that_the_driver_overruns)
{
    const std::pair<const char*, const char*> refused[] = {
        { "rtl_tcp=127.0.0.1:1234,psize=4096", "4096" },
        { "rtl_tcp=127.0.0.1:1234,psize=8191", "8191" },
        { "rtl_tcp=127.0.0.1:1234,psize=1", "1" },
        { "rtl_tcp=127.0.0.1:1234,psize=0", "0" },
        { "rtl_tcp=127.0.0.1:1234,psize=000", "000" },
        { "rtl_tcp=127.0.0.1:1234,psize=262144,psize=100", "100" },
    };
    for (const auto& [dev_arg, value] : refused)
        EXPECT_EQ(rtl_tcp_psize_problem(dev_arg),
                  std::string("rtl_tcp psize \"") + value +
                      "\" is below 8192 bytes: gr-osmosdr's rtl_tcp source overruns so small a "
                      "payload")
            << dev_arg;
    const char* accepted[] = {
        "rtl_tcp=127.0.0.1:1234",          "rtl_tcp=127.0.0.1:1234,psize=8192",
        "rtl_tcp=127.0.0.1:1234,psize=16384", "rtl_tcp=127.0.0.1:1234,psize=abc",
        "rtl_tcp=127.0.0.1:1234,psize=",   "rtl_tcp=127.0.0.1:1234,psize=99999999999999999999",
        "rtl_tcp=127.0.0.1:1234,psize=100,psize=262144", "file=/tmp/x.iq,psize=100",
        "rtl=0,psize=100",                 "rtl_tcp=127.0.0.1:1234 psize=100",
    };
    for (const char* dev_arg : accepted)
        EXPECT_EQ(rtl_tcp_psize_problem(dev_arg), "") << dev_arg;
}

} // namespace
} // namespace kvq
