#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace Tovin {

// Status and progress that the start-up work posts while it runs; any thread may write, the splash
// drawing reads a copy.
class SplashScreen {
public:
    SplashScreen() = default;
    virtual ~SplashScreen() = default;

    void SetStatus(const std::string& status);
    // A negative value (hides the bar) is kept as given; any other is clamped to [0, 1].
    void SetProgress(float progress);

    std::string GetStatus() const;
    float GetProgress() const { return m_Progress.load(std::memory_order_relaxed); }

private:
    mutable std::mutex m_Mutex;
    std::string m_Status = "Starting...";
    std::atomic<float> m_Progress = -1.0f;
};

} // namespace Tovin
