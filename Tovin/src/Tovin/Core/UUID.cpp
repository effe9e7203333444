#include "Tovin/Core/UUID.h"

#include <mutex>
#include <random>

namespace Tovin {

namespace {
    // One twister for the process, seeded once with a single 32-bit value from the random device. Built on
    // first use, so ids drawn by other units' static initialisers find it ready.
    struct Generator {
        std::mt19937_64 Engine { std::random_device {}() };
        std::mutex Mutex; // the draw is shared by every thread
    };
    Generator& GetGenerator()
    {
        static Generator* s_Generator = new Generator(); // ids may still be drawn during static destruction
        return *s_Generator;
    }
}

UUID::UUID()
{
    Generator& generator = GetGenerator();
    std::lock_guard lock(generator.Mutex);
    m_UUID = generator.Engine();
}

} // namespace Tovin
