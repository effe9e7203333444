/*
 * Looks the profiler up through the application sink anew on each call.
 */
#include "Tovin/Asset/AssetThreading.h"

#include "Tovin/Core/ApplicationSink.h"

namespace Tovin::AssetThreading {

PerformanceProfiler* GetProfiler()
{
    const ApplicationSink* sink = ApplicationSink::Get();
    return sink ? sink->Profiler() : nullptr;
}

} // namespace Tovin::AssetThreading
