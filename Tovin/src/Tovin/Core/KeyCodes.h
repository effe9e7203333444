#pragma once

#include <cstdint>

namespace Tovin {

// Key and button numbers follow the windowing library's numbering.
using KeyCode = uint16_t;
using MouseButton = uint16_t;

namespace Key {
    constexpr KeyCode A = 65;
    constexpr KeyCode D = 68;
    constexpr KeyCode E = 69;
    constexpr KeyCode Q = 81;
    constexpr KeyCode S = 83;
    constexpr KeyCode W = 87;
    constexpr KeyCode F2 = 291;
    constexpr KeyCode LeftShift = 340;
    constexpr KeyCode LeftControl = 341;
    constexpr KeyCode LeftAlt = 342;
    constexpr KeyCode RightControl = 345;
    constexpr KeyCode CapsLock = 280;
    constexpr KeyCode NumLock = 282;
}

namespace Mouse {
    constexpr MouseButton ButtonLeft = 0;
    constexpr MouseButton ButtonRight = 1;
    constexpr MouseButton ButtonMiddle = 2;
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
