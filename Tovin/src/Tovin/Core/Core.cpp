#include "Tovin/Core/Core.h"

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Time.h"

namespace Tovin {

void InitializeCore()
{
    Time::Init();
    Log::Init();
    TV_CORE_TRACE_TAG("Core", "Mirel Engine 2026.1");
    TV_CORE_TRACE_TAG("Core", "Initializing...");
}

void ShutdownCore()
{
    TV_CORE_TRACE_TAG("Core", "Shutting down...");
    Log::Shutdown();
}

} // namespace Tovin
