// One multimedia timer of the movie, started by a form. Its ticks arrive as
// posted messages on the user-interface thread (see TickSlots.h); the system
// timer never holds a pointer to this object.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace lyr::modules {

class AppTimer {
  public:
    // Holds a timer-resolution request for its whole life.
    explicit AppTimer(int formId);
    ~AppTimer();
    AppTimer(const AppTimer&) = delete;
    AppTimer& operator=(const AppTimer&) = delete;

    // Takes a tick slot and starts the system timer posting `tickMessage` to
    // `target` with the slot's token as wParam. An interval the system
    // refuses (or 0, or no free slot) leaves a timer that never ticks.
    void start(int timerId, int intervalMs, bool periodic, HWND target, UINT tickMessage);
    // Kills the system timer and gives the slot back, so that a tick already
    // posted is dropped. Never waits for a tick in progress: a tick only posts.
    void stop();

    // The tick of this token, on the user-interface thread: the firings
    // before the latest one, or nothing when the token is not this timer's or
    // its delivery was already taken. A one-shot timer stops with its tick.
    std::optional<int> takeTick(std::uint32_t token);

    // Called on the system's timer thread at the start of every tick, with
    // the tick's token (for measuring; null by default).
    using TickObserver = void (*)(std::uint32_t token);
    static void setTickObserver(TickObserver observer);

    int timerId() const { return timerId_; }
    int formId() const { return formId_; }
    // The token of the running timer; nothing once it has stopped.
    const std::optional<std::uint32_t>& token() const { return token_; }

  private:
    static void CALLBACK onSystemTick(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

    int timerId_ = 0;
    int formId_;
    UINT handle_ = 0;
    UINT resolution_ = 1;
    bool periodic_ = true;
    std::optional<std::uint32_t> token_;
};

} // namespace lyr::modules
