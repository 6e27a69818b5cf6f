// The rules every built-in module follows, kept in one place so that no
// command re-implements them: how arguments are counted and read, and how
// results are written for the movie.
#pragma once

#include "sdk/ArgumentList.h"
#include "sdk/ModuleMethod.h"
#include "sdk/RuntimeModule.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lyr {
class FormInterface;
}

namespace lyr::modules {

inline constexpr std::wstring_view kModuleAuthor = L"lyr projector";
inline constexpr std::wstring_view kModuleVersion = L"1.0.0";

// Argument `index` (from 0) read as a decimal integer: leading white space
// skipped, optional sign, digits up to the first other character, clamped to
// the int32 range; text without digits (or a missing argument) gives 0.
std::int32_t intArgument(const ArgumentList& arguments, std::size_t index);

// Exactly "true", case-sensitive; every other text is false.
bool isTrue(std::wstring_view text);

std::wstring boolText(bool value);

// The text between two double-quote characters, nothing inside escaped.
std::wstring quotedText(std::wstring_view text);

// "[]" for an empty list, else each piece quoted (a double quote inside
// written "@q@"), joined with "," between brackets.
std::wstring arrayText(std::wstring_view list, std::wstring_view separator);

// One command. With fewer than `needed` arguments it has no effect and
// answers `nothing`; extra arguments are ignored. The result of the last call
// is kept by the object, as the method interface promises.
class Command final : public ModuleMethod {
  public:
    using Body = std::function<std::wstring(FormInterface& form, const ArgumentList& arguments)>;

    Command(std::wstring name, std::size_t needed, Body body, std::wstring nothing = {});

    const wchar_t* invoke(FormInterface* form, const ArgumentList& arguments) override;
    std::wstring name() const override { return name_; }
    // What the reference for movie authors lists: the arguments a call needs
    // and the answer to a call with fewer.
    std::size_t needed() const { return needed_; }
    const std::wstring& nothing() const { return nothing_; }

  private:
    std::wstring name_;
    std::size_t needed_;
    Body body_;
    std::wstring nothing_;
};

// A module of this runtime: fixed author and version, commands added in the
// order they are listed, nothing to do on the poll thread.
class BuiltInModule : public RuntimeModule {
  public:
    explicit BuiltInModule(std::wstring name);

  protected:
    void addCommand(std::wstring name, std::size_t needed, Command::Body body,
                    std::wstring nothing = {});
};

} // namespace lyr::modules
