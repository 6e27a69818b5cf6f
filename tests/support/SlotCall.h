// How an extension module compiled elsewhere reaches a form: through the
// table of virtual functions, by entry number. With the GCC/Clang C++ ABI the
// destructor takes two entries, so slot n is entry n + 1; 32-bit member
// functions use the thiscall convention, and a reference travels as a pointer.
#pragma once

#include "sdk/FormInterface.h"

namespace lyr::test {

#if defined(__i386__)
#define LYR_MEMBER_CALL __attribute__((thiscall))
#else
#define LYR_MEMBER_CALL
#endif

template <typename Result, typename... Args>
#if defined(__clang__)
__attribute__((no_sanitize("function"))) // the call's type is the extension's view
#endif
Result
callSlot(FormInterface* form, int slot, Args... args) {
    using Entry = Result(LYR_MEMBER_CALL*)(FormInterface*, Args...);
    void** table = *reinterpret_cast<void***>(form);
    return reinterpret_cast<Entry>(table[slot + 1])(form, args...);
}

} // namespace lyr::test
