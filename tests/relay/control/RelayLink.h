// The relay control's connection to the relay's browser side: loopback TCP
// through Winsock. Frames are sent on the caller's thread; a reader thread
// collects the frames that arrive, which the control takes on its own thread.
#pragma once

#include "tests/relay/control/RelayWire.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace lyr::relay {

class RelayLink {
  public:
    // Connected to 127.0.0.1:port, or null.
    static std::unique_ptr<RelayLink> connect(unsigned short port);
    ~RelayLink();
    RelayLink(const RelayLink&) = delete;
    RelayLink& operator=(const RelayLink&) = delete;

    bool send(const Frame& frame);
    // The next frame that arrived, waiting for one up to `wait`; nothing when
    // none came or the connection is gone.
    std::optional<Frame> take(std::chrono::milliseconds wait);
    bool open() const;

  private:
    explicit RelayLink(std::uintptr_t socket);
    void read();

    std::uintptr_t socket_; // a SOCKET, closed by the destructor
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Frame> frames_;
    bool open_ = true;
};

} // namespace lyr::relay
