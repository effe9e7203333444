#pragma once

#include <cstdint>
#include <string>

namespace Tovin {

class Time {
public:
    // Records the clock's frequency and start count; core start-up calls it first.
    static void Init();
    // Seconds since Init.
    static double GetTime();
};

} // namespace Tovin
