// The buffer that the radio source's driver block writes into, read from the
// running stereo receiver: what the device string asks for reaches the block
// that gr-osmosdr made for it.
#include "in_process.h"
#include "station_server.h"
#include "stereo_station.h"
#include "stereo/quelvin_stereo_tuner.h"

#include <gnuradio/block.h>
#include <gnuradio/block_detail.h>
#include <gnuradio/block_registry.h>
#include <gnuradio/buffer.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace kvq {
namespace {

// The output buffer size, in items, of the first block in the running
// flowgraph fg whose alias begins with prefix (0 when there is none).
int running_buffer_items(const gr::top_block_sptr& fg, const std::string& prefix)
{
    std::istringstream edges(fg->edge_list());
    for (std::string line; std::getline(edges, line);) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        const std::string alias = line.substr(0, line.find(':'));
        const auto block = gr::cast_to_block_sptr(global_block_registry.block_lookup(pmt::intern(alias)));
        return static_cast<int>(block->detail()->output(0)->bufsize());
    }
    return 0;
}

struct source_buffer_case {
    const char* name;
    const char* psize; ///< psize of the rtl_tcp device string; nullptr: a recording
    const char* driver_block;
    int items;
};

void PrintTo(const source_buffer_case& c, std::ostream* out) { *out << c.name; }

class source_buffer : public testing::TestWithParam<source_buffer_case>
{
};

TEST_P(source_buffer, is_what_the_device_string_gives_the_driver)
{
    const source_buffer_case& c = GetParam();
    const std::string station = "left=1000,right=0,level=0.5";
    std::unique_ptr<station_server> server;
    std::string device;
    if (c.psize) {
        server = std::make_unique<station_server>(
            station_server::lines{ "freq=80000000," + station }, "stereo");
        device = server->device() + (*c.psize ? std::string(",psize=") + c.psize : "");
    } else {
        device = stereo_station_device(process_home(), station);
    }
    auto r = build_receiver<quelvin_stereo_tuner>("80", device);
    r->start(10000000);
    const int items = running_buffer_items(r->flowgraph(), c.driver_block);
    r->stop();
    r->wait();
    EXPECT_EQ(items, c.items) << device;
}

// The recording's file reader and a payload of 1 MiB get the rate's 65,536
// samples; 32 KiB holds 16,384; without a psize GNU Radio's 8192 stay.
INSTANTIATE_TEST_SUITE_P(
    stereo, source_buffer,
    testing::Values(source_buffer_case{ "recording", nullptr, "file_source", 65536 },
                    source_buffer_case{ "rtl_tcp", "", "rtl_tcp_source_c", 8192 },
                    source_buffer_case{ "rtl_tcp_psize_32KiB", "32768", "rtl_tcp_source_c", 16384 },
                    source_buffer_case{ "rtl_tcp_psize_1MiB", "1048576", "rtl_tcp_source_c", 65536 }),
    [](const testing::TestParamInfo<source_buffer_case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kvq
