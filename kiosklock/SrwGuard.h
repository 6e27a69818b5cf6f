// A slim reader-writer lock taken exclusively for one scope. The paths that
// run while the process is ending or crashing only try it: the thread that
// held it may be gone, or may be the crashing thread itself.
#pragma once

#include <windows.h>

namespace kiosklock {

class SrwGuard {
  public:
    explicit SrwGuard(SRWLOCK& lock) noexcept : lock_(&lock) { AcquireSRWLockExclusive(lock_); }
    // Tries only; owns() tells whether it got the lock.
    SrwGuard(SRWLOCK& lock, bool tryOnly) noexcept : lock_(&lock) {
        if (tryOnly && !TryAcquireSRWLockExclusive(lock_))
            lock_ = nullptr;
        else if (!tryOnly)
            AcquireSRWLockExclusive(lock_);
    }
    SrwGuard(const SrwGuard&) = delete;
    SrwGuard& operator=(const SrwGuard&) = delete;
    ~SrwGuard() {
        if (lock_)
            ReleaseSRWLockExclusive(lock_);
    }
    bool owns() const noexcept { return lock_ != nullptr; }

  private:
    SRWLOCK* lock_;
};

} // namespace kiosklock
