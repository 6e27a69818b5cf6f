// The arguments of one command, in the order the movie wrote them.
#pragma once

#include <string>
#include <vector>

namespace lyr {

using ArgumentList = std::vector<std::wstring>;

} // namespace lyr
