/*
 * Registers two one-argument commands that pass isTrue of their argument to the calling form,
 * choosing whether mouse movement or a key press ends the screensaver; both answer the empty text.
 */
#include "modules/screensaver/ScreensaverModule.h"

#include "sdk/FormInterface.h"

namespace lyr::modules {

ScreensaverModule::ScreensaverModule() : BuiltInModule(L"lyr.Application.Screensaver") {}

bool ScreensaverModule::init() {
    addCommand(L"mouseMoveExits", 1, [](FormInterface& form, const ArgumentList& a) {
        form.setMouseMoveExits(isTrue(a[0]));
        return std::wstring();
    });
    addCommand(L"keyPressExits", 1, [](FormInterface& form, const ArgumentList& a) {
        form.setKeyPressExits(isTrue(a[0]));
        return std::wstring();
    });
    return true;
}

} // namespace lyr::modules
