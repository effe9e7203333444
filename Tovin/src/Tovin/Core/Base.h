#pragma once

#include <cstddef>
#include <cstdint>

#include "Tovin/Core/Ref.h"

namespace Tovin {

using byte = uint8_t;

// BIT(3) gives 8; x must stay below the width of T.
template <typename T>
constexpr T BIT(T x) { return T(1) << x; }

} // namespace Tovin
