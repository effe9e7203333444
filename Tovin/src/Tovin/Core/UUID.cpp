#include "Tovin/Core/UUID.h"

#include <mutex>
#include <random>

namespace Tovin {

namespace {
    std::random_device s_RandomDevice;
    std::mt19937_64 s_Engine(s_RandomDevice());
    std::mutex s_EngineMutex; // the draw is shared by every thread
}

UUID::UUID()
{
    std::lock_guard lock(s_EngineMutex);
    m_UUID = s_Engine();
}

} // namespace Tovin
