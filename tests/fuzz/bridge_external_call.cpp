// Feeds arbitrary requests to the command wire: the cutting of the player's
// request, argument parsing and decoding, dispatch (handshake commands, unknown
// modules, a real method) and result escaping. Besides the sanitizers, it
// checks properties every answer must have.
#include "bridge/CommandWire.h"
#include "sdk/RuntimeModule.h"
#include "bridge/RuntimeRegistry.h"
#include "common/text/Utf.h"
#include "tests/support/FakeForm.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

class Echo final : public lyr::ModuleMethod {
  public:
    const wchar_t* invoke(lyr::FormInterface*, const lyr::ArgumentList& arguments) override {
        std::wstring all;
        for (const auto& argument : arguments)
            all += argument;
        return answer(all);
    }
    std::wstring name() const override { return L"echo"; }
};

class Module final : public lyr::RuntimeModule {
  public:
    Module() : RuntimeModule(L"fuzz", L"1.0.0", L"lyr.Application") {}
    bool init() override { return addMethod(std::make_unique<Echo>()); }
};

lyr::RuntimeRegistry& registry() {
    static Module module;
    static lyr::test::FakeForm main(0, L"main"), second(1, L"second", true);
    static lyr::RuntimeRegistry* r = [] {
        auto* made = new lyr::RuntimeRegistry;
        module.init();
        made->addModule(module.name(), &module);
        made->addForm(0, &main);
        made->addForm(1, &second);
        return made;
    }();
    return *r;
}

void require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::wstring request =
        lyr::text::utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));

    const std::wstring result = registry().handleExternalCall(request);
    // Every answer is escaped: no raw angle bracket or double quote reaches the
    // player's return value.
    require(result.find_first_of(L"<>\"") == std::wstring::npos);

    lyr::ArgumentList arguments;
    lyr::wire::parseArguments(request, arguments);
    const bool hasMarker = request.find(lyr::wire::kArgumentMarker) != std::wstring::npos ||
                           request.find(lyr::wire::kEscapedArgumentMarker) != std::wstring::npos;
    require(hasMarker != arguments.empty());
    for (auto& argument : arguments) {
        const size_t before = argument.size();
        lyr::wire::unescapeArgument(argument);
        require(argument.size() <= before); // decoding never grows a text
    }
    return 0;
}
