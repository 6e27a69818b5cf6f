// Winsock's header goes before anything that brings in windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "tests/relay/control/RelayLink.h"

#include <algorithm>

namespace lyr::relay {

// Each successful connect leaves one WSAStartup, which the destructor balances; the failure path
// cleans up itself.
std::unique_ptr<RelayLink> RelayLink::connect(unsigned short port) {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return nullptr;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (s == INVALID_SOCKET ||
        ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (s != INVALID_SOCKET)
            closesocket(s);
        WSACleanup();
        return nullptr;
    }
    // Calls are small and answered at once: no waiting to fill a packet.
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
               sizeof noDelay);
    return std::unique_ptr<RelayLink>(new RelayLink(s));
}

// The reader thread starts here, so frames are collected from the moment the link exists.
RelayLink::RelayLink(std::uintptr_t socket) : socket_(socket) {
    reader_ = std::thread([this] { read(); });
}

RelayLink::~RelayLink() {
    // Ends the reader's receive; it is joined before the socket goes.
    shutdown(SOCKET(socket_), SD_BOTH);
    reader_.join();
    closesocket(SOCKET(socket_));
    WSACleanup();
}

bool RelayLink::send(const Frame& frame) {
    const std::string bytes = encodeFrame(frame);
    for (std::size_t done = 0; done < bytes.size();) {
        // Each send is capped at 1 MiB and partial sends are looped over. An error or a zero
        // return gives false, possibly after part of the frame has gone.
        const int sent = ::send(SOCKET(socket_), bytes.data() + done,
                                int(std::min<std::size_t>(bytes.size() - done, 1 << 20)), 0);
        if (sent <= 0)
            return false;
        done += std::size_t(sent);
    }
    return true;
}

void RelayLink::read() {
    FrameReader reader;
    char chunk[65536];
    for (;;) {
        const int got = recv(SOCKET(socket_), chunk, sizeof chunk, 0);
        // The end of the connection, a receive error or a refusal by the reader all end the
        // thread.
        if (got <= 0 || !reader.feed(std::string_view(chunk, std::size_t(got))))
            break;
        std::lock_guard lock(mutex_);
        while (auto frame = reader.next())
            frames_.push_back(std::move(*frame));
        // Waiters are woken once per received chunk, after all of its complete frames are queued.
        arrived_.notify_all();
    }
    std::lock_guard lock(mutex_);
    open_ = false;
    arrived_.notify_all();
}

std::optional<Frame> RelayLink::take(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // Waits until a frame is queued, the link closes or the time runs out. Frames queued before
    // the close are still handed out afterwards.
    arrived_.wait_for(lock, wait, [this] { return !frames_.empty() || !open_; });
    if (frames_.empty())
        return std::nullopt;
    Frame frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

bool RelayLink::open() const {
    std::lock_guard lock(mutex_);
    return open_;
}

} // namespace lyr::relay
