#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "Tovin/Audio/Graph/DataSource.h"
#include "Tovin/Audio/Graph/Decoder.h"

namespace Tovin::Audio::Graph {

// A sound's frames as the device thread reads them. Seeks and the looping flag are requests from the
// control thread, taken up by the next read; the cursor counts the file's frames.
class SoundSource : public DataSource {
public:
    uint32_t GetChannels() const override { return m_Channels; }
    uint32_t GetSampleRate() const override { return m_SampleRate; }
    uint64_t GetLength() const { return m_Length; }
    uint64_t GetCursor() const { return m_Cursor.load(std::memory_order_relaxed); }
    void SetLooping(bool looping) { m_Looping.store(looping, std::memory_order_relaxed); }
    bool IsLooping() const { return m_Looping.load(std::memory_order_relaxed); }
    virtual void RequestSeek(uint64_t frame) = 0;

protected:
    uint32_t m_Channels = 0;
    uint32_t m_SampleRate = 0;
    uint64_t m_Length = 0;
    std::atomic<uint64_t> m_Cursor{0};
    std::atomic<bool> m_Looping{false};
};

// The whole file decoded when the sound is made.
class DecodedSource final : public SoundSource {
public:
    DecodedSource(std::vector<float> samples, uint32_t channels, uint32_t sampleRate);
    uint64_t ReadFrames(float* out, uint64_t frames) override;
    const float* ReadView(uint64_t frames) override;
    void RequestSeek(uint64_t frame) override { m_Seek.store(int64_t(frame), std::memory_order_release); }

private:
    void TakeSeek();
    void FinishRead();

    std::vector<float> m_Samples;
    std::atomic<int64_t> m_Seek{-1};
    uint64_t m_Position = 0; // device thread
};

// Two one-second pages that the stream thread decodes ahead. A page that is not ready when the device
// needs it gives silence (and raises the underrun flag the stream thread reports once).
class StreamedSource final : public SoundSource {
public:
    StreamedSource(std::unique_ptr<Decoder> decoder);
    uint64_t ReadFrames(float* out, uint64_t frames) override;
    void RequestSeek(uint64_t frame) override;

    // Stream thread (and the control thread before the sound is shared): fills every free page.
    void FillPages();
    // Stream thread: true once per underrun episode, cleared on reading it.
    bool TakeUnderrun() { return m_Underrun.exchange(false, std::memory_order_acq_rel); }
    bool HasLoggedUnderrun() const { return m_LoggedUnderrun; }
    void SetLoggedUnderrun() { m_LoggedUnderrun = true; }

private:
    enum PageState : uint32_t { Free = 0, Ready = 1 };
    struct Page {
        std::unique_ptr<float[]> Samples;
        std::atomic<uint32_t> State{Free};
        uint32_t Generation = 0;
        uint64_t FirstFrame = 0; // the file frame of Samples[0]
        uint32_t Frames = 0;
        bool Last = false; // the file ends after this page (not looping)
    };

    std::unique_ptr<Decoder> m_Decoder; // stream thread
    Page m_Pages[2];
    uint32_t m_PageFrames = 0;
    std::atomic<uint64_t> m_SeekRequest{0};   // frame, valid with the generation below
    std::atomic<uint32_t> m_Generation{0};    // raised by RequestSeek
    uint32_t m_FillGeneration = 0;            // stream thread
    uint64_t m_FillFrame = 0;                 // stream thread: next file frame to decode
    uint32_t m_FillPage = 0;                  // stream thread
    bool m_FillEnded = false;                 // stream thread
    uint32_t m_ReadGeneration = 0;            // device thread
    uint32_t m_ReadPage = 0;                  // device thread
    uint32_t m_ReadOffset = 0;                // device thread
    bool m_Ended = false;                     // device thread
    std::atomic<bool> m_Underrun{false};
    bool m_LoggedUnderrun = false;            // stream thread
};

} // namespace Tovin::Audio::Graph
