/*
 * Guards the status text with a mutex and keeps the progress in an atomic, so each is updated
 * independently.
 */
#include "Tovin/Application/SplashScreen.h"

#include <algorithm>

namespace Tovin {

void SplashScreen::SetStatus(const std::string& status)
{
    std::lock_guard lock(m_Mutex);
    m_Status = status;
}

void SplashScreen::SetProgress(float progress)
{
    m_Progress.store(progress < 0.0f ? progress : std::clamp(progress, 0.0f, 1.0f), std::memory_order_relaxed);
}

std::string SplashScreen::GetStatus() const
{
    // The returned copy is made before the lock is released.
    std::lock_guard lock(m_Mutex);
    return m_Status;
}

} // namespace Tovin
