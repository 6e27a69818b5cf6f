// The IUnknown part of the runtime's own COM objects.
//
//   Answer<I, ids...>           the object answers each of `ids` as interface I
//       (one of its bases).
//   ComInterfaces<Answers...>   derives from every answer's interface and
//       implements QueryInterface over them, in order: a known id gets the
//       object as that interface with a reference added, any other id
//       E_NOINTERFACE and null. AddRef and Release stay the object's own (a
//       static object's, or one that lends its owner's count).
//   ComObject<T, Answers...>    the same with an atomic reference count that
//       starts at one, the creator's reference, and deletes the T at zero.
#pragma once

#include <unknwn.h>

#include <atomic>

namespace lyr::win {

template <typename Interface, const IID&... Ids> struct Answer {
    using type = Interface;
    static bool matches(REFIID iid) noexcept { return ((iid == Ids) || ...); }
};

template <typename... Answers> class ComInterfaces : public Answers::type... {
  public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        (void)((Answers::matches(iid) &&
                (*out = static_cast<typename Answers::type*>(this), true)) ||
               ...);
        if (!*out)
            return E_NOINTERFACE;
        static_cast<IUnknown*>(*out)->AddRef();
        return S_OK;
    }
};

template <typename T, typename... Answers> class ComObject : public ComInterfaces<Answers...> {
  public:
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        const long left = --refs_;
        if (left == 0)
            delete static_cast<T*>(this);
        return ULONG(left);
    }

  private:
    std::atomic<long> refs_{1};
};

} // namespace lyr::win
