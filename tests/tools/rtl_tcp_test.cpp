// The test rtl_tcp server, spoken to by gr-osmosdr's rtl_tcp source and by a
// raw socket.

#include "discriminator.h"
#include "harness.h"

#include <gnuradio/blocks/head.h>
#include <gnuradio/blocks/vector_sink.h>
#include <gnuradio/top_block.h>
#include <osmosdr/source.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double rate = 1536000;
constexpr double audio_rate = rate / 4;
const std::vector<std::string> two_stations = {
    "--station", "freq=80000000,left=1000,right=1000,level=0.5",
    "--station", "freq=80500000,left=2000,right=2000,level=0.5",
};


// Starts a server in home with the given stations (and options).
kvq::rtl_tcp_run start_server(const kvq::test_home& home, const std::vector<std::string>& stations)
{
    std::vector<std::string> args{ "--log", home.dir() + "/commands.log", "--lifetime", "60" };
    args.insert(args.end(), stations.begin(), stations.end());
    return kvq::rtl_tcp_run(home, args);
}

// Which of the two stations a stretch of audio carries: 1000 or 2000 Hz at
// its full level with the other absent, or 0.
int heard_tone(const std::vector<float>& audio)
{
    const double expected = 0.5 * std::hypot(1.0, 2 * M_PI * 1000 * 50e-6);
    const double expected_2k = 0.5 * std::hypot(1.0, 2 * M_PI * 2000 * 50e-6);
    const double a1 = kvq::tone_amplitude(audio, audio_rate, 1000);
    const double a2 = kvq::tone_amplitude(audio, audio_rate, 2000);
    if (std::abs(a1 - expected) < 0.02 * expected && a2 < 1e-3 * expected)
        return 1000;
    if (std::abs(a2 - expected_2k) < 0.02 * expected_2k && a1 < 1e-3 * expected)
        return 2000;
    return 0;
}

TEST(tools, rtl_tcp)
{
    kvq::test_home home;
    kvq::rtl_tcp_run server = start_server(home, two_stations);
    const int port = server.port();
    ASSERT_GT(port, 0);

    std::vector<gr_complex> captured;
    {
        auto source = osmosdr::source::make("numchan=1 rtl_tcp=127.0.0.1:" + std::to_string(port));
        source->set_sample_rate(rate);
        source->set_center_freq(80e6);
        source->set_gain_mode(true);
        source->set_gain(20);
        source->set_if_gain(20);
        source->set_bb_gain(20);
        auto tb = gr::make_top_block("rtl_tcp_client");
        auto head = gr::blocks::head::make(sizeof(gr_complex), static_cast<std::uint64_t>(1.5 * rate));
        auto sink = gr::blocks::vector_sink_c::make();
        tb->connect(source, 0, head, 0);
        tb->connect(head, 0, sink, 0);
        tb->start();
        // Retune while streaming; the server paces samples in real time, so
        // this lands well inside the capture.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        source->set_center_freq(80.5e6);
        tb->wait();
        captured = sink->data();
    }
    ASSERT_TRUE(server.run().wait_exit(30));
    EXPECT_EQ(server.run().exit_code(), 0) << server.run().stderr_text();

    const auto log = kvq::lines_of(home.read_file("commands.log"));
    const auto at = [&](const std::string& line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    const auto n = static_cast<std::ptrdiff_t>(log.size());
    EXPECT_LT(at("set_sample_rate 1536000"), n);
    EXPECT_LT(at("set_freq 80000000"), at("set_freq 80500000"));
    EXPECT_LT(at("set_freq 80500000"), n);

    // The tone of the station at 80.0 MHz, then that of the one at 80.5 MHz.
    ASSERT_EQ(captured.size(), static_cast<std::size_t>(1.5 * rate));
    const auto audio = kvq::discriminate_samples(captured, rate, 0, 4);
    std::vector<int> heard;
    for (double t = 0; t + 0.1 <= 1.5; t += 0.1) {
        const int tone = heard_tone(kvq::slice_seconds(audio, audio_rate, t, t + 0.1));
        if (tone && (heard.empty() || heard.back() != tone))
            heard.push_back(tone);
    }
    EXPECT_EQ(heard, (std::vector<int>{ 1000, 2000 }));
}

int connect_loopback(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool read_exactly(int fd, std::uint8_t* out, std::size_t n)
{
    while (n > 0) {
        const ssize_t got = recv(fd, out, n, 0);
        if (got <= 0)
            return false;
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

//! The 12 bytes that the server sends first.
struct header {
    std::string magic;
    std::uint32_t tuner = 0;
    std::uint32_t gain_count = 0;
};

header read_header(int fd)
{
    std::uint8_t bytes[12];
    header h;
    if (!read_exactly(fd, bytes, sizeof bytes))
        return h;
    h.magic.assign(bytes, bytes + 4);
    h.tuner = ntohl(*reinterpret_cast<std::uint32_t*>(bytes + 4));
    h.gain_count = ntohl(*reinterpret_cast<std::uint32_t*>(bytes + 8));
    return h;
}

TEST(tools, rtl_tcp_protocol)
{
    kvq::test_home home;
    kvq::rtl_tcp_run server = start_server(home, { "--station", "freq=80000000,left=1000" });
    const int port = server.port();
    const int fd = connect_loopback(port);
    ASSERT_GE(fd, 0);

    // An R820T with its 29 gains unless told otherwise.
    const header h = read_header(fd);
    EXPECT_EQ(h.magic, "RTL0");
    EXPECT_EQ(h.tuner, 5u);
    EXPECT_EQ(h.gain_count, 29u);

    struct command {
        std::uint8_t code;
        std::uint32_t param;
        const char* logged;
    };
    const command commands[] = {
        { 0x02, 1024000, "set_sample_rate 1024000" },
        { 0x03, 1, "set_gain_mode 1" },
        { 0x04, 197, "set_gain 197" },
        { 0x05, static_cast<std::uint32_t>(-3), "set_freq_correction -3" },
        { 0x06, (1u << 16) | 200u, "set_if_gain 1 200" },
        { 0x07, 0, "set_test_mode 0" },
        { 0x08, 1, "set_agc_mode 1" },
        { 0x09, 0, "set_direct_sampling 0" },
        { 0x0a, 1, "set_offset_tuning 1" },
        { 0x0b, 28800000, "set_rtl_xtal 28800000" },
        { 0x0c, 28800000, "set_tuner_xtal 28800000" },
        { 0x0d, 12, "set_gain_by_index 12" },
        { 0x0e, 0, "set_bias_tee 0" },
        { 0x42, 7, "unknown_0x42 7" },
        { 0x01, 80000000, "set_freq 80000000" },
    };
    std::vector<std::uint8_t> wire;
    std::vector<std::string> expected_log;
    for (const command& c : commands) {
        wire.push_back(c.code);
        for (int shift = 24; shift >= 0; shift -= 8)
            wire.push_back(static_cast<std::uint8_t>(c.param >> shift));
        expected_log.emplace_back(c.logged);
    }
    // Commands may arrive split anywhere.
    for (std::size_t i = 0; i < wire.size(); i += 7)
        ASSERT_GT(send(fd, wire.data() + i, std::min<std::size_t>(7, wire.size() - i), MSG_NOSIGNAL), 0);

    // Silence (no station at the default 100 MHz) until the retune reaches
    // the server, then the station at unit scale 0.9.
    std::size_t station_run = 0;
    std::vector<std::uint8_t> iq(2 * 4096);
    for (int blocks = 0; blocks < 20000 && station_run < 100000; ++blocks) {
        ASSERT_TRUE(read_exactly(fd, iq.data(), iq.size()));
        for (std::size_t i = 0; i < iq.size(); i += 2) {
            const double magnitude = std::hypot((iq[i] - 127.5) / 127.5, (iq[i + 1] - 127.5) / 127.5);
            station_run = std::abs(magnitude - 0.9) < 0.02 ? station_run + 1 : 0;
        }
    }
    EXPECT_GE(station_run, 100000u);
    close(fd);
    ASSERT_TRUE(server.run().wait_exit(30));
    EXPECT_EQ(server.run().exit_code(), 0) << server.run().stderr_text();
    EXPECT_EQ(kvq::lines_of(home.read_file("commands.log")), expected_log);
}

struct tuner_case {
    const char* name;
    const char* option;       ///< the value of --tuner
    std::uint32_t type;       ///< librtlsdr's tuner type number in the header
    std::uint32_t gain_count; ///< the header's gain count
    std::size_t client_steps; ///< the gain steps that gr-osmosdr's client offers
};

class rtl_tcp_tuner : public ::testing::TestWithParam<tuner_case>
{
};

// The header announces the tuner that --tuner names, with as many gains as
// gr-osmosdr's rtl_tcp client has steps for it; where the client has no
// table and offers a lone 0 dB step, the header announces none.
TEST_P(rtl_tcp_tuner, header_announces_the_tuner_and_its_gain_count)
{
    const auto& c = GetParam();
    kvq::test_home home;
    const std::vector<std::string> args = { "--tuner", c.option, "--station", "freq=80000000" };
    {
        kvq::rtl_tcp_run server = start_server(home, args);
        const int fd = connect_loopback(server.port());
        ASSERT_GE(fd, 0);
        const header h = read_header(fd);
        close(fd);
        EXPECT_EQ(h.magic, "RTL0");
        EXPECT_EQ(h.tuner, c.type);
        EXPECT_EQ(h.gain_count, c.gain_count);
        ASSERT_TRUE(server.run().wait_exit(30));
    }
    kvq::rtl_tcp_run server = start_server(home, args);
    // The client leaves once it is gone, and the server ends then.
    const osmosdr::gain_range_t steps =
        osmosdr::source::make("numchan=1 rtl_tcp=" + server.address())->get_gain_range();
    EXPECT_EQ(steps.size(), c.client_steps);
    if (c.gain_count == 0) {
        EXPECT_EQ(steps.values(), std::vector<double>{ 0.0 });
    }
    ASSERT_TRUE(server.run().wait_exit(30));
    EXPECT_EQ(server.run().exit_code(), 0) << server.run().stderr_text();
}

INSTANTIATE_TEST_SUITE_P(tools, rtl_tcp_tuner,
                         ::testing::Values(tuner_case{ "unknown", "0", 0, 0, 1 },
                                           tuner_case{ "e4000", "e4000", 1, 14, 14 },
                                           tuner_case{ "fc0012", "2", 2, 5, 5 },
                                           tuner_case{ "fc0013", "fc0013", 3, 23, 23 },
                                           tuner_case{ "fc2580", "4", 4, 0, 1 },
                                           tuner_case{ "r820t", "r820t", 5, 29, 29 },
                                           tuner_case{ "r828d", "6", 6, 0, 1 }),
                         [](const auto& info) { return std::string(info.param.name); });

// What a client has received once the server has sent nothing for
// quiet_s (or limit_s has passed), and whether the server closed.
struct received {
    std::size_t bytes = 0;
    bool closed = false;
    bool fell_quiet = false;
};

received receive_until_quiet(int fd, double quiet_s, double limit_s)
{
    using steady = std::chrono::steady_clock;
    const auto start = steady::now();
    auto last = start;
    received got;
    std::vector<std::uint8_t> buffer(1 << 16);
    while (std::chrono::duration<double>(steady::now() - start).count() < limit_s) {
        if (std::chrono::duration<double>(steady::now() - last).count() >= quiet_s) {
            got.fell_quiet = true;
            break;
        }
        pollfd p{ fd, POLLIN, 0 };
        if (poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) {
            got.closed = true;
            break;
        }
        got.bytes += static_cast<std::size_t>(n);
        last = steady::now();
    }
    return got;
}

struct misbehaviour_case {
    const char* name;
    std::vector<std::string> options;
    std::size_t min_bytes; ///< what the client receives at least
    std::size_t max_bytes; ///< and at most
    bool closes;           ///< the server ends the connection, or else falls quiet
};

class rtl_tcp_misbehaviour : public ::testing::TestWithParam<misbehaviour_case>
{
};

// The server's default rate is 2048000 samples of 2 bytes per second; two
// seconds of quiet tell a server that stopped from one that lags.
TEST_P(rtl_tcp_misbehaviour, sends_what_it_is_told_and_then_nothing)
{
    const auto& c = GetParam();
    kvq::test_home home;
    std::vector<std::string> args = c.options;
    args.insert(args.end(), { "--station", "freq=80000000,left=1000" });
    kvq::rtl_tcp_run server = start_server(home, args);
    const int fd = connect_loopback(server.port());
    ASSERT_GE(fd, 0);
    const received got = receive_until_quiet(fd, 2.0, 20);
    EXPECT_GE(got.bytes, c.min_bytes);
    EXPECT_LE(got.bytes, c.max_bytes);
    EXPECT_EQ(got.closed, c.closes);
    EXPECT_EQ(got.fell_quiet, !c.closes) << "neither closed nor quiet within 20 s";
    close(fd);
    ASSERT_TRUE(server.run().wait_exit(30));
    EXPECT_EQ(server.run().exit_code(), 0) << server.run().stderr_text();
}

INSTANTIATE_TEST_SUITE_P(
    tools, rtl_tcp_misbehaviour,
    ::testing::Values(
        misbehaviour_case{ "closes_after_header", { "--close-after-header", "0.5" }, 12, 12, true },
        misbehaviour_case{ "short_header_then_quiet",
                           { "--header-bytes", "4", "--stop-after", "0" }, 4, 4, false },
        misbehaviour_case{ "stops_sending", { "--stop-after", "0.5" }, 12 + 8192,
                           12 + 4096000, false }),
    [](const auto& info) { return std::string(info.param.name); });

struct pacing_case {
    const char* name;
    const char* pacing;
    std::size_t chunk_bytes; ///< what the server sends at once, at least
};

class rtl_tcp_pacing : public ::testing::TestWithParam<pacing_case>
{
};

// At the server's default rate, 2,048,000 samples (4,096,000 bytes) per
// second, a client that reads as fast as it can never holds more than the
// chunks whose last sample real time has made due since it connected: any
// number of samples (whole I/Q pairs) when smooth, whole buffers of
// librtlsdr's size when sending as a dongle. The client's clock starts before
// the server's and each reading is taken after the data arrived, so load on
// the machine can only make the bound looser.
TEST_P(rtl_tcp_pacing, sends_no_sample_before_its_chunk_is_captured)
{
    using steady = std::chrono::steady_clock;
    const auto& c = GetParam();
    kvq::test_home home;
    kvq::rtl_tcp_run server =
        start_server(home, { "--pacing", c.pacing, "--station", "freq=80000000,left=1000" });
    const auto connected = steady::now();
    const int fd = connect_loopback(server.port());
    ASSERT_GE(fd, 0);
    std::uint8_t header[12];
    ASSERT_TRUE(read_exactly(fd, header, sizeof header));

    const std::size_t wanted = 16 * 262144;
    std::size_t received = 0;
    std::size_t worst_early = 0;
    std::vector<std::uint8_t> buffer(1 << 16);
    while (received < wanted) {
        const ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
        ASSERT_GT(n, 0) << "the server closed after " << received << " bytes";
        received += static_cast<std::size_t>(n);
        const double t = std::chrono::duration<double>(steady::now() - connected).count();
        const auto due = static_cast<std::size_t>(t * 4096000.0);
        const std::size_t allowed = due / c.chunk_bytes * c.chunk_bytes;
        worst_early = std::max(worst_early, received > allowed ? received - allowed : 0);
    }
    EXPECT_EQ(worst_early, 0u) << "bytes received before their chunk was captured";
    close(fd);
    ASSERT_TRUE(server.run().wait_exit(30));
    EXPECT_EQ(server.run().exit_code(), 0) << server.run().stderr_text();
}

INSTANTIATE_TEST_SUITE_P(tools, rtl_tcp_pacing,
                         ::testing::Values(pacing_case{ "smooth", "smooth", 2 },
                                           pacing_case{ "dongle", "dongle", 262144 }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(tools, rtl_tcp_server_ends_without_client)
{
    kvq::test_home home;
    kvq::program_run server(home, KVQ_RTL_TCP_SERVER,
                            { "--log", home.dir() + "/log", "--lifetime", "0.5", "--station", "freq=1e8" });
    ASSERT_TRUE(server.wait_exit(30));
    EXPECT_EQ(server.exit_code(), 3);
    // No station; a tuner outside librtlsdr's numbering; a pacing it does not know.
    const std::string log = home.dir() + "/log";
    for (const std::vector<std::string>& args :
         { std::vector<std::string>{ "--log", log },
           std::vector<std::string>{ "--log", log, "--tuner", "7", "--station", "freq=1e8" },
           std::vector<std::string>{ "--log", log, "--pacing", "usb", "--station", "freq=1e8" } }) {
        kvq::program_run bad(home, KVQ_RTL_TCP_SERVER, args);
        ASSERT_TRUE(bad.wait_exit(30));
        EXPECT_EQ(bad.exit_code(), 2);
    }
}

} // namespace
