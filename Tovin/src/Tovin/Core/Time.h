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
    // Current system time in the local time zone, whole seconds: "2026-03-04_17-05-09".
    static std::string GetLocalTimestamp();
};

} // namespace Tovin
