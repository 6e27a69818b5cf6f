// lyr.Extensions.Tray: hands the movie the form operations of the tray
// icon and the tray menu, which only extension modules reach, so that a
// scripted movie can drive them in a packed projector. Every command
// answers the empty text.
//   item(text)  mode(text)  tip(text)  icon(path)  show()  remove()
//   balloon(title, text, kind, milliseconds, tag)
#include "sdk/ExtensionExports.h"
#include "sdk/FormInterface.h"
#include "sdk/ModuleMethod.h"
#include "sdk/RuntimeModule.h"

#include <cwchar>
#include <functional>
#include <memory>
#include <string>

namespace {

using Action = std::function<void(lyr::FormInterface&, const lyr::ArgumentList&)>;

class TrayCommand final : public lyr::ModuleMethod {
  public:
    TrayCommand(std::wstring name, size_t arguments, Action action)
        : name_(std::move(name)), arguments_(arguments), action_(std::move(action)) {}
    const wchar_t* invoke(lyr::FormInterface* form, const lyr::ArgumentList& a) override {
        if (form && a.size() >= arguments_)
            action_(*form, a);
        return answer(L"");
    }
    std::wstring name() const override { return name_; }

  private:
    std::wstring name_;
    size_t arguments_;
    Action action_;
};

class TrayModule final : public lyr::RuntimeModule {
  public:
    TrayModule() : RuntimeModule(L"tests", L"1.0.0", L"lyr.Extensions.Tray") {}
    bool init() override {
        add(L"item", 1,
            [](lyr::FormInterface& f, const lyr::ArgumentList& a) { f.addTrayItem(a[0]); });
        add(L"mode", 1,
            [](lyr::FormInterface& f, const lyr::ArgumentList& a) { f.setTrayMenuMode(a[0]); });
        add(L"tip", 1,
            [](lyr::FormInterface& f, const lyr::ArgumentList& a) { f.setTrayTooltip(a[0]); });
        add(L"icon", 1,
            [](lyr::FormInterface& f, const lyr::ArgumentList& a) { f.setTrayIcon(a[0]); });
        add(L"show", 0, [](lyr::FormInterface& f, const lyr::ArgumentList&) { f.showTrayIcon(); });
        add(L"remove", 0,
            [](lyr::FormInterface& f, const lyr::ArgumentList&) { f.removeTrayIcon(); });
        add(L"balloon", 5, [](lyr::FormInterface& f, const lyr::ArgumentList& a) {
            f.showBalloon(a[0], a[1], a[2],
                          static_cast<int>(std::wcstol(a[3].c_str(), nullptr, 10)), a[4]);
        });
        return true;
    }

  private:
    void add(const wchar_t* name, size_t arguments, Action action) {
        addMethod(std::make_unique<TrayCommand>(name, arguments, std::move(action)));
    }
};

TrayModule g_tray;

} // namespace

LYR_EXTENSION_EXPORT std::int32_t GetNumPlugins() {
    return 1;
}

LYR_EXTENSION_EXPORT lyr::RuntimeModule* GetPluginInstance(std::int32_t index) {
    return index == 0 ? &g_tray : nullptr;
}
