// The buffer a stored block lives in. It is filled the moment it is made (by
// a read, a copy or a scramble), so making it writes nothing first: zeroing
// hundreds of megabytes only to overwrite them doubles the cost of a load.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace lyr::payload {

// An allocator whose value-less construction leaves a trivial element as the
// memory held it; every other construction is the usual one.
template <class T> class FillLaterAllocator : public std::allocator<T> {
  public:
    template <class U> struct rebind { using other = FillLaterAllocator<U>; };
    FillLaterAllocator() = default;
    template <class U> FillLaterAllocator(const FillLaterAllocator<U>&) noexcept {}

    template <class U> void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

using StoredBytes = std::vector<std::uint8_t, FillLaterAllocator<std::uint8_t>>;

} // namespace lyr::payload
