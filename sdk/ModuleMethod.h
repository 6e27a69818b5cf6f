// One command of a runtime module. Its slots and data members keep the order
// of sdk/BinaryInterface.h; the result text is the first data member.
#pragma once

#include "sdk/ArgumentList.h"
#include "sdk/BinaryInterface.h"

#include <string>

namespace lyr {

class FormInterface;

class ModuleMethod {
  public:
    ModuleMethod() = default;
    ModuleMethod(const ModuleMethod&) = delete;
    ModuleMethod& operator=(const ModuleMethod&) = delete;

    /* 0 */ virtual ~ModuleMethod() = default;

    // Runs the command for the requesting form. The returned text belongs to
    // the method object and stays valid until its next invoke or destruction.
    /* 1 */ virtual const wchar_t* invoke(FormInterface* form, const ArgumentList& arguments) = 0;

    /* 2 */ virtual std::wstring name() const = 0;

  protected:
    // For invoke implementations: keeps the text and returns it.
    const wchar_t* answer(std::wstring text) {
        result_ = std::move(text);
        return result_.c_str();
    }

    std::wstring result_;
};

} // namespace lyr
