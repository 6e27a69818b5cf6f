/*
 * Speaks a text by creating a SAPI voice for each call and calling Speak with no flags; failure is
 * not reported.
 */
#include "modules/application/Speech.h"

#include "common/win/UniqueHandle.h"

#include <sapi.h>

namespace lyr::modules {

void speak(const std::wstring& text) {
    win::UniqueCom<ISpVoice> voice;
    if (FAILED(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, voice.putVoid())))
        return;
    voice->Speak(text.c_str(), 0, nullptr);
}

} // namespace lyr::modules
