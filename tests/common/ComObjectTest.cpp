// The shared IUnknown: which ids an object answers, as which of its
// interfaces, and when it goes.
#include "common/win/ComObject.h"

#include <oleidl.h>

#include <gtest/gtest.h>

namespace lyr::win {
namespace {

// Maps IID_IUnknown and IID_IPersist to the IPersist base and IID_IOleWindow to the IOleWindow
// base. Its methods only return E_NOTIMPL, and the destructor sets the caller's flag so a test can
// see the deletion.
class Sample final : public ComObject<Sample, Answer<IPersist, IID_IUnknown, IID_IPersist>,
                                      Answer<IOleWindow, IID_IOleWindow>> {
  public:
    explicit Sample(bool& gone) : gone_(gone) {}
    ~Sample() { gone_ = true; }

    STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetWindow(HWND*) override { return E_NOTIMPL; }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  private:
    bool& gone_;
};

TEST(ComObjectTest, AnswersItsIdsAsTheirInterfaces) {
    bool gone = false;
    auto* object = new Sample(gone);
    // The two bases sit at different addresses, so each answer below shows which base the object
    // was cast to.
    void* const asPersist = static_cast<IPersist*>(object);
    void* const asWindow = static_cast<IOleWindow*>(object);
    ASSERT_NE(asPersist, asWindow);
    const struct {
        const IID& iid;
        HRESULT result;
        void* answer;
    } cases[] = {
        {IID_IUnknown, S_OK, asPersist},         {IID_IPersist, S_OK, asPersist},
        {IID_IOleWindow, S_OK, asWindow},        {IID_IOleInPlaceSite, E_NOINTERFACE, nullptr},
        {IID_IDispatch, E_NOINTERFACE, nullptr},
    };
    for (const auto& c : cases) {
        void* out = &gone; // anything but null: a refusal must clear it
        EXPECT_EQ(object->QueryInterface(c.iid, &out), c.result);
        EXPECT_EQ(out, c.answer);
        if (out) {
            // The object starts with one reference and each answer adds one, so releasing the
            // answer leaves 1.
            EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 1u) << "an answer adds one reference";
        }
    }
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // The creator's reference is the last one, so this release deletes the object.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_TRUE(gone);
}

// Both interfaces share one count. After the creator's release only the window answer holds the
// object, and its final release deletes it.
TEST(ComObjectTest, LastReleaseThroughAnyInterfaceDeletes) {
    bool gone = false;
    auto* object = new Sample(gone);
    IOleWindow* window = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)), S_OK);
    EXPECT_EQ(object->Release(), 1u) << "the creator's reference, from one";
    EXPECT_FALSE(gone);
    EXPECT_EQ(window->AddRef(), 2u);
    EXPECT_EQ(window->Release(), 1u);
    EXPECT_FALSE(gone);
    EXPECT_EQ(window->Release(), 0u);
    EXPECT_TRUE(gone);
}

} // namespace
} // namespace lyr::win
