#include "one_shot_x_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace kvq {
namespace {

constexpr int x11_tcp_base = 6000;

int listen_on(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(fd, 8) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// Appends v in the client's byte order.
void put(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes, bool big_endian)
{
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (big_endian ? bytes - 1 - i : i);
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// A successful connection set-up: protocol 11.0, no vendor or pixmap
// formats, and one screen without depths, which a client needs to connect.
std::vector<std::uint8_t> setup_reply(bool big_endian)
{
    std::vector<std::uint8_t> reply{ 1, 0 };
    put(reply, 11, 2, big_endian);         // protocol major version
    put(reply, 0, 2, big_endian);          // minor version
    put(reply, 8 + 10, 2, big_endian);     // length of the rest, in 4-byte units
    put(reply, 0, 4, big_endian);          // release number
    put(reply, 0x00200000, 4, big_endian); // resource id base
    put(reply, 0x001fffff, 4, big_endian); // resource id mask
    put(reply, 0, 4, big_endian);          // motion buffer size
    put(reply, 0, 2, big_endian);          // vendor length
    put(reply, 0xffff, 2, big_endian);     // maximum request length
    // One screen, no formats, byte orders, scanline unit and pad, keycodes.
    reply.insert(reply.end(), { 1, 0, 0, 0, 32, 32, 8, 255, 0, 0, 0, 0 });
    put(reply, 0x00000100, 4, big_endian); // root window
    put(reply, 0x00000020, 4, big_endian); // default colormap
    put(reply, 0x00ffffff, 4, big_endian); // white pixel
    put(reply, 0, 4, big_endian);          // black pixel
    put(reply, 0, 4, big_endian);          // current input masks
    for (const std::uint32_t size : { 640, 480, 169, 127, 1, 1 })
        put(reply, size, 2, big_endian); // pixels, millimetres, installed colormaps
    put(reply, 0x00000021, 4, big_endian); // root visual
    reply.insert(reply.end(), { 0, 0, 24, 0 }); // backing stores, save unders, depth, no depths
    return reply;
}

// Reads the client's set-up request (its byte order comes first) and answers it.
void accept_first(int fd)
{
    std::uint8_t request[12];
    std::size_t got = 0;
    while (got < sizeof request) {
        const ssize_t n = recv(fd, request + got, sizeof request - got, 0);
        if (n <= 0)
            return;
        got += static_cast<std::size_t>(n);
    }
    const bool big_endian = request[0] == 'B';
    const auto length = [&](int at) {
        return big_endian ? (request[at] << 8 | request[at + 1]) : (request[at + 1] << 8 | request[at]);
    };
    std::size_t rest = ((length(6) + 3u) & ~3u) + ((length(8) + 3u) & ~3u);
    std::vector<std::uint8_t> auth(rest);
    for (std::size_t read = 0; read < rest;) {
        const ssize_t n = recv(fd, auth.data() + read, rest - read, 0);
        if (n <= 0)
            return;
        read += static_cast<std::size_t>(n);
    }
    const auto reply = setup_reply(big_endian);
    send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
}

// Whether the peer of fd has not closed its end (it may have sent something).
bool still_connected(int fd)
{
    std::uint8_t byte;
    const ssize_t n = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}

} // namespace

one_shot_x_server::one_shot_x_server()
{
    for (int number = 100; number < 300 && d_listener < 0; ++number) {
        d_listener = listen_on(x11_tcp_base + number);
        d_number = number;
    }
    if (d_listener < 0)
        throw std::runtime_error("one_shot_x_server: no free X display port");
    d_thread = std::thread([this] { serve(); });
}

one_shot_x_server::~one_shot_x_server()
{
    d_stopping = true;
    d_thread.join();
    close(d_listener);
}

void one_shot_x_server::serve()
{
    std::vector<int> kept;
    while (!d_stopping) {
        pollfd p{ d_listener, POLLIN, 0 };
        if (poll(&p, 1, 20) <= 0)
            continue;
        const int client = accept4(d_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        if (d_connections++ == 0) {
            accept_first(client);
            kept.push_back(client);
        } else {
            if (d_connections == 2)
                d_first_held = !kept.empty() && still_connected(kept.front());
            close(client);
        }
    }
    for (const int fd : kept)
        close(fd);
}

} // namespace kvq
