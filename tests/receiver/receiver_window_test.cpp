// The receiver window's bounded wait for its flowgraph, with a block that
// holds its scheduler thread as a source blocked on a silent peer does.

#include "receiver/receiver_window.h"

#include <gnuradio/blocks/null_sink.h>
#include <gnuradio/blocks/vector_source.h>
#include <gnuradio/io_signature.h>
#include <gnuradio/sync_block.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace kvq {
namespace {

using namespace std::chrono_literals;
using steady = std::chrono::steady_clock;

// Its work waits for release() and then ends the stream; the scheduler's
// stop cannot interrupt that wait, as it cannot interrupt a blocked recv().
class held_source : public gr::sync_block
{
public:
    held_source()
        : gr::sync_block("held_source",
                         gr::io_signature::make(0, 0, 0),
                         gr::io_signature::make(1, 1, sizeof(float)))
    {
    }

    //! Waits until a work call holds the scheduler thread.
    void wait_until_holding()
    {
        std::unique_lock<std::mutex> lock(d_mutex);
        d_changed.wait(lock, [this] { return d_holding; });
    }

    void release()
    {
        {
            const std::lock_guard<std::mutex> lock(d_mutex);
            d_released = true;
        }
        d_changed.notify_all();
    }

    int work(int, gr_vector_const_void_star&, gr_vector_void_star&) override
    {
        std::unique_lock<std::mutex> lock(d_mutex);
        d_holding = true;
        d_changed.notify_all();
        d_changed.wait(lock, [this] { return d_released; });
        return WORK_DONE;
    }

private:
    std::mutex d_mutex;
    std::condition_variable d_changed;
    bool d_holding = false;
    bool d_released = false;
};

std::unique_ptr<receiver_window> window_with(const gr::basic_block_sptr& source)
{
    auto w = std::make_unique<receiver_window>("bounded_wait", QStringLiteral("bounded wait"),
                                               QStringLiteral("kvq_bounded_wait_test"));
    w->flowgraph()->connect(source, 0, gr::blocks::null_sink::make(sizeof(float)), 0);
    return w;
}

double seconds_since(steady::time_point start)
{
    return std::chrono::duration<double>(steady::now() - start).count();
}

TEST(receiver_window, wait_for_returns_once_a_stopping_flowgraph_has_ended)
{
    auto w = window_with(gr::blocks::vector_source_f::make(std::vector<float>(1000, 0.5f)));
    w->start(10000);
    w->stop();
    EXPECT_TRUE(w->wait_for(10s));
}

// A window whose flowgraph has been asked to stop while its source holds
// its scheduler thread.
struct held_run {
    std::shared_ptr<held_source> source = gnuradio::make_block_sptr<held_source>();
    std::unique_ptr<receiver_window> w = window_with(source);

    held_run()
    {
        w->start(10000);
        source->wait_until_holding();
        w->stop();
    }
    // A failed check must not leave the window's destructor waiting for ever.
    ~held_run() { source->release(); }
};

TEST(receiver_window, wait_for_gives_up_after_its_bound_and_a_later_call_sees_the_end)
{
    held_run held;
    const auto start = steady::now();
    EXPECT_FALSE(held.w->wait_for(300ms));
    EXPECT_GE(seconds_since(start), 0.3);
    EXPECT_FALSE(held.w->wait_for(100ms));
    held.source->release();
    EXPECT_TRUE(held.w->wait_for(10s));
}

// The destructor takes over the wait that a bounded one left running.
TEST(receiver_window, is_released_after_a_bounded_wait_that_gave_up)
{
    held_run held;
    EXPECT_FALSE(held.w->wait_for(100ms));
    held.source->release();
    held.w.reset();
}

} // namespace
} // namespace kvq
