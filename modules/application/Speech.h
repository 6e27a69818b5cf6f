// Speaks a text with the system voice.
#pragma once

#include <string>

namespace lyr::modules {

// Returns once the text has been spoken; at once when no voice can be made.
void speak(const std::wstring& text);

} // namespace lyr::modules
