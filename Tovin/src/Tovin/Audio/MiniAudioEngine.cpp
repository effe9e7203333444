#include "Tovin/Audio/MiniAudioEngine.h"

#include <mutex>

namespace Tovin {

namespace {
    std::mutex s_EngineMutex;
    double s_StreamingThreshold = 0.0;
}

void MiniAudioEngine::SetStreamingThreshold(double seconds)
{
    std::scoped_lock lock(s_EngineMutex);
    s_StreamingThreshold = seconds;
}

double MiniAudioEngine::GetStreamingThreshold()
{
    std::scoped_lock lock(s_EngineMutex);
    return s_StreamingThreshold;
}

} // namespace Tovin
