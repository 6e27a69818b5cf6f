// The fading of a form: a thread of its own idles until the form's movie is
// loaded, then fades a layered or transparent form in to its final opacity,
// and fades it out once a close asks for that. It acts on the form only
// through FadeTarget, from the fade thread.
#pragma once

#include "common/win/UniqueHandle.h"

#include <windows.h>

#include <atomic>

namespace lyr::forms {

// What the fade thread does to its form; called on that thread.
class FadeTarget {
  public:
    virtual bool movieLoaded() const = 0;
    virtual void showOpacity(int opacity) = 0;
    // The fade-out has reached nothing: `restored` is the opacity the form
    // gets back once its windows are hidden.
    virtual void fadedOut(int restored) = 0;

  protected:
    ~FadeTarget() = default;
};

struct FadeSettings {
    bool fadeIn = false;
    bool fadeOut = false;
    unsigned stepTime = 0; // milliseconds per opacity step; 0 jumps at once
    int finalOpacity = 0;
};

class FormFade {
  public:
    FormFade(FadeTarget& target, const FadeSettings& settings)
        : target_(target), settings_(settings) {}
    ~FormFade() { stop(); }
    FormFade(const FormFade&) = delete;
    FormFade& operator=(const FormFade&) = delete;

    bool start();
    // Ends the thread; safe to call more than once.
    void stop();

    bool fadesIn() const { return settings_.fadeIn; }
    bool fadesOut() const { return settings_.fadeOut; }
    int finalOpacity() const { return settings_.finalOpacity; }
    // What the window shows now, whoever set it; a fade-out starts from it.
    void noteShown(int opacity) { shown_ = opacity; }
    // The fade-out begins at the thread's next round.
    void beginFadeOut() { outRequested_ = true; }

  private:
    static DWORD WINAPI threadMain(void* fade);
    void run();

    FadeTarget& target_;
    const FadeSettings settings_;
    std::atomic<int> shown_{255};
    std::atomic<bool> outRequested_{false};
    win::UniqueHandle thread_;
    win::UniqueHandle quitEvent_;
};

} // namespace lyr::forms
