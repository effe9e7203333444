#pragma once

namespace Tovin {
class PerformanceProfiler;
}

namespace Tovin::AssetThreading {

// The application's profiler, or null without an application. Any thread; samples go in under the
// profiler's own mutex.
PerformanceProfiler* GetProfiler();

} // namespace Tovin::AssetThreading
