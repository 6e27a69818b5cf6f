/*
 * A function-local static, so the one map is built on first use.
 */
#include "forms/PlayerWindowMap.h"

namespace lyr::forms {

PlayerWindowMap& playerWindowMap() {
    static PlayerWindowMap map;
    return map;
}

} // namespace lyr::forms
