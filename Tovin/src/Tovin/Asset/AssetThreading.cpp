#include "Tovin/Asset/AssetThreading.h"

#include "Tovin/Application/Application.h"

namespace Tovin::AssetThreading {

PerformanceProfiler* GetProfiler()
{
    return Application::HasInstance() ? Application::Get().GetPerformanceProfiler() : nullptr;
}

} // namespace Tovin::AssetThreading
