#pragma once

#include <cstdint>

namespace Tovin {

// Key and button numbers follow the windowing library's numbering.
using KeyCode = uint16_t;
using MouseButton = uint16_t;

namespace Key {
    constexpr KeyCode A = 65;
    constexpr KeyCode CapsLock = 280;
    constexpr KeyCode NumLock = 282;
}

enum class KeyState : int32_t {
    None = -1,
    Pressed = 0,  // went down this frame
    Held = 1,
    Released = 2, // went up this frame
};

enum class CursorMode : int32_t {
    Normal = 0,
    Hidden = 1,
    Locked = 2,
};

// Modifier bits of the last key event.
namespace KeyModifier {
    constexpr int Shift = 1;
    constexpr int Control = 2;
    constexpr int Alt = 4;
    constexpr int Super = 8;
    constexpr int CapsLock = 16;
    constexpr int NumLock = 32;
}

} // namespace Tovin
