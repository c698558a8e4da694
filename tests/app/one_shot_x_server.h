#ifndef KVQ_TESTS_APP_ONE_SHOT_X_SERVER_H
#define KVQ_TESTS_APP_ONE_SHOT_X_SERVER_H

#include <atomic>
#include <string>
#include <thread>

namespace kvq {

/**
 * \brief An X server on the loopback (TCP) that lets its first client connect
 * and shuts every later one out at once, as an overloaded or dying X server
 * does.
 *
 * The first client gets a successful connection set-up (a server with no
 * screens) and is then left alone until it leaves; every later connection is
 * closed before a byte is read.
 */
class one_shot_x_server
{
public:
    one_shot_x_server();
    ~one_shot_x_server();
    one_shot_x_server(const one_shot_x_server&) = delete;
    one_shot_x_server& operator=(const one_shot_x_server&) = delete;

    //! The value of DISPLAY that reaches it, "127.0.0.1:N".
    std::string display() const { return "127.0.0.1:" + std::to_string(d_number); }
    //! How many clients have connected so far.
    int connections() const { return d_connections; }
    //! Whether the first client was still connected when the second was shut out.
    bool first_held_at_refusal() const { return d_first_held; }

private:
    void serve();

    int d_listener = -1;
    int d_number = 0;
    std::atomic<int> d_connections{ 0 };
    std::atomic<bool> d_first_held{ false };
    std::atomic<bool> d_stopping{ false };
    std::thread d_thread;
};

} // namespace kvq

#endif
