#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tovin::Testing {

// Measurements on interleaved f32 audio. channel selects one channel of `channels`.
double Rms(const std::vector<float>& samples, uint32_t channels, uint32_t channel, size_t firstFrame = 0,
           size_t frameCount = SIZE_MAX);
// Sum of squares over [firstFrame, firstFrame + frameCount).
double Energy(const std::vector<float>& samples, uint32_t channels, uint32_t channel, size_t firstFrame,
              size_t frameCount);
// The frequency (1 Hz steps in [lowHz, highHz]) of the strongest Goertzel response.
double PeakFrequency(const std::vector<float>& samples, uint32_t channels, uint32_t channel, uint32_t sampleRate,
                     double lowHz = 20.0, double highHz = 4000.0);
// Interleaved sine of the given frequency and amplitude.
std::vector<float> Sine(double hz, uint32_t sampleRate, size_t frames, uint32_t channels, float amplitude = 0.5f);

} // namespace Tovin::Testing
