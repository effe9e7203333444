#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tovin {

// What Input::UpdateControllers polls: the windowing library's joystick slots, or a test double.
// Main thread only, like the poll itself.
class JoystickSource {
public:
    static constexpr int SlotCount = 16;

    virtual ~JoystickSource() = default;

    virtual bool IsPresent(int slot) = 0;
    virtual std::string GetName(int slot) = 0;
    virtual std::vector<bool> GetButtons(int slot) = 0;   // pressed flags by button index
    virtual std::vector<float> GetAxes(int slot) = 0;
    virtual std::vector<uint8_t> GetHats(int slot) = 0;   // hat bits by hat index
};

} // namespace Tovin
