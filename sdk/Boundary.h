// Where an extension's code meets the runtime's: no exception may leave
// init, invoke, tick or releaseMethods. The runtime and each extension link
// their own static copy of the C++ runtime, and in the shipping 32-bit build
// one side's unwinder cannot see the other side's frames, so an exception
// that crosses ends the process. Wrap the body of each of these operations:
//
//   bool init() override {
//       return lyr::catchAll(false, [&] { ...; return true; });
//   }
//   const wchar_t* invoke(lyr::FormInterface* form, const lyr::ArgumentList& arguments) override {
//       return lyr::catchAll(L"", [&] { ...; return answer(text); });
//   }
//   void tick() override { lyr::catchAll([&] { ... }); }
//
// The fallback is what the runtime gets instead: false from init (the file
// is not used), the empty text from invoke. It is returned as given, so keep
// it a value whose copy cannot fail (a literal, a bool).
#pragma once

#include <utility>

namespace lyr {

// The body's result, or `fallback` when the body throws anything.
template <typename Result, typename Body> Result catchAll(Result fallback, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return fallback;
    }
}

// Runs the body; whatever it throws ends here.
template <typename Body> void catchAll(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

} // namespace lyr
