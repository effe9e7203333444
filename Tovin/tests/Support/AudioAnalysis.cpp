/*
 * Measures the level and pitch of one channel of interleaved float audio and generates tones to
 * measure. Frame numbers count whole groups of channels, so frame f of a channel sits at f *
 * channels + channel.
 */
#include "Support/AudioAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Tovin::Testing {

double Energy(const std::vector<float>& samples, uint32_t channels, uint32_t channel, size_t firstFrame, size_t frameCount)
{
    const size_t frames = samples.size() / channels;
    // Comparing with the frames left avoids adding first, which would wrap for a count of
    // SIZE_MAX. With 100 frames, a start of 90 and a count of 20, 20 > 10 gives an end of 100; a
    // start past the end leaves the loop empty.
    const size_t end = frameCount > frames - std::min(firstFrame, frames) ? frames : firstFrame + frameCount;
    double sum = 0.0;
    for (size_t f = firstFrame; f < end; ++f) {
        const double v = samples[f * channels + channel];
        sum += v * v;
    }
    return sum;
}

double Rms(const std::vector<float>& samples, uint32_t channels, uint32_t channel, size_t firstFrame, size_t frameCount)
{
    const size_t frames = samples.size() / channels;
    // Keeps the subtraction below from wrapping when the start lies past the end.
    if (firstFrame >= frames)
        return 0.0;
    const size_t count = std::min(frameCount, frames - firstFrame);
    return std::sqrt(Energy(samples, channels, channel, firstFrame, count) / double(count));
}

double PeakFrequency(const std::vector<float>& samples, uint32_t channels, uint32_t channel, uint32_t sampleRate,
                     double lowHz, double highHz)
{
    const size_t frames = samples.size() / channels;
    double best = 0.0, bestHz = 0.0;
    for (double hz = lowHz; hz <= highHz; hz += 1.0) {
        // Each candidate filters all frames again, so the cost grows with the width of the range
        // times the length. At 48000 Hz a candidate of 12000 Hz gives 2 * cos(pi / 2), about 0.
        const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / sampleRate);
        double s1 = 0.0, s2 = 0.0;
        for (size_t f = 0; f < frames; ++f) {
            const double s = samples[f * channels + channel] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        // The strict comparison keeps the lower frequency on a tie and leaves the result at 0 for
        // silence.
        if (power > best) {
            best = power;
            bestHz = hz;
        }
    }
    return bestHz;
}

std::vector<float> Sine(double hz, uint32_t sampleRate, size_t frames, uint32_t channels, float amplitude)
{
    std::vector<float> out(frames * channels);
    for (size_t f = 0; f < frames; ++f) {
        const float v = amplitude * float(std::sin(2.0 * std::numbers::pi * hz * double(f) / sampleRate));
        for (uint32_t c = 0; c < channels; ++c)
            out[f * channels + c] = v;
    }
    return out;
}

} // namespace Tovin::Testing
