/*
 * Implements the shared argument and result rules and the Command wrapper that built-in modules
 * register. A Command checks the form and the argument count, runs its body and passes the text to
 * answer, which keeps it as the method's result. BuiltInModule adds each command through
 * addMethod.
 */
#include "modules/ModuleConventions.h"

#include "common/text/TextUtil.h"
#include "bridge/ValueCodec.h"

namespace lyr::modules {

std::int32_t intArgument(const ArgumentList& arguments, std::size_t index) {
    // Example: index 3 of a two-argument list reads as 0.
    return index < arguments.size() ? TextUtil::toInt(arguments[index]) : 0;
}

bool isTrue(std::wstring_view text) {
    return text == L"true";
}

std::wstring boolText(bool value) {
    return value ? L"true" : L"false";
}

std::wstring quotedText(std::wstring_view text) {
    std::wstring out;
    out.reserve(text.size() + 2);
    // Example: abc becomes "abc"; an inner quote is copied unchanged.
    out.append(1, L'"').append(text).append(1, L'"');
    return out;
}

std::wstring arrayText(std::wstring_view list, std::wstring_view separator) {
    return ValueCodec::piecesToArrayText(list, separator);
}

Command::Command(std::wstring name, std::size_t needed, Body body, std::wstring nothing)
    : name_(std::move(name)), needed_(needed), body_(std::move(body)),
      nothing_(std::move(nothing)) {}

const wchar_t* Command::invoke(FormInterface* form, const ArgumentList& arguments) {
    // The previous call's result is dropped before anything else runs.
    result_.clear();
    // Example: createForm called with six of its seven arguments skips its body and answers false.
    if (form == nullptr || arguments.size() < needed_)
        return answer(nothing_);
    return answer(body_(*form, arguments));
}

BuiltInModule::BuiltInModule(std::wstring name)
    : RuntimeModule(std::wstring(kModuleAuthor), std::wstring(kModuleVersion), std::move(name)) {}

void BuiltInModule::addCommand(std::wstring name, std::size_t needed, Command::Body body,
                               std::wstring nothing) {
    addMethod(
        std::make_unique<Command>(std::move(name), needed, std::move(body), std::move(nothing)));
}

} // namespace lyr::modules
