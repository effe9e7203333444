/*
 * Supplies the device thread with frames from memory or from two pages decoded ahead. The
 * in-memory source takes a pending seek, copies or exposes samples, then publishes its cursor. In
 * the paged source a page's State says who owns it: the filler writes Free pages, the reader
 * consumes Ready ones, and both alternate between the two. A seek raises a generation number,
 * which each side notices by itself and answers by starting again at page 0.
 */
#include "Tovin/Audio/Graph/SoundSources.h"

#include <algorithm>
#include <cstring>

#include "Tovin/Audio/Graph/GraphTypes.h"

namespace Tovin::Audio::Graph {

DecodedSource::DecodedSource(std::vector<float> samples, uint32_t channels, uint32_t sampleRate)
    : m_Samples(std::move(samples))
{
    m_Channels = channels;
    m_SampleRate = sampleRate;
    m_Length = m_Samples.size() / channels;
}

void DecodedSource::TakeSeek()
{
    // The value -1 means no request. The exchange takes a request once, and of several made
    // between two reads the last one wins. A frame past the end is clamped to the length.
    const int64_t seek = m_Seek.exchange(-1, std::memory_order_acq_rel);
    if (seek >= 0)
        m_Position = std::min<uint64_t>(uint64_t(seek), m_Length);
}

void DecodedSource::FinishRead()
{
    // A looping sound wraps as soon as it reaches its end, so the cursor never rests on the length.
    if (m_Position >= m_Length && m_Length > 0 && m_Looping.load(std::memory_order_relaxed))
        m_Position = 0;
    m_Cursor.store(m_Position, std::memory_order_relaxed);
}

uint64_t DecodedSource::ReadFrames(float* out, uint64_t frames)
{
    TakeSeek();
    uint64_t done = 0;
    while (done < frames) {
        if (m_Position >= m_Length) {
            // An empty sound must leave here even when looping, or the loop would copy nothing
            // forever.
            if (!m_Looping.load(std::memory_order_relaxed) || m_Length == 0)
                break;
            m_Position = 0;
        }
        const uint64_t n = std::min(frames - done, m_Length - m_Position);
        CopyFrames(out + size_t(done) * m_Channels, m_Samples.data() + size_t(m_Position) * m_Channels, n, m_Channels);
        m_Position += n;
        done += n;
    }
    FinishRead();
    return done;
}

// Returns a pointer into the samples without copying, but only if the whole run fits before the
// end. At position 900 of 1000, a request for 200 frames returns null and leaves the position at
// 900, where ReadFrames can wrap or stop short.
const float* DecodedSource::ReadView(uint64_t frames)
{
    TakeSeek();
    if (m_Position + frames > m_Length)
        return nullptr;
    const float* view = m_Samples.data() + size_t(m_Position) * m_Channels;
    m_Position += frames;
    FinishRead();
    return view;
}

StreamedSource::StreamedSource(std::unique_ptr<Decoder> decoder) : m_Decoder(std::move(decoder))
{
    m_Channels = m_Decoder->GetChannels();
    m_SampleRate = m_Decoder->GetSampleRate();
    m_Length = m_Decoder->GetFrameCount();
    m_PageFrames = m_SampleRate;
    for (Page& page : m_Pages)
        page.Samples = std::make_unique<float[]>(size_t(m_PageFrames) * m_Channels);
}

void StreamedSource::RequestSeek(uint64_t frame)
{
    // The frame is stored before the generation is raised with release order, so a thread that
    // acquires the new generation sees this frame or a later one.
    m_SeekRequest.store(frame, std::memory_order_relaxed);
    m_Generation.fetch_add(1, std::memory_order_release);
}

void StreamedSource::FillPages()
{
    const uint32_t generation = m_Generation.load(std::memory_order_acquire);
    if (generation != m_FillGeneration) {
        m_FillGeneration = generation;
        m_FillFrame = m_SeekRequest.load(std::memory_order_relaxed);
        m_Decoder->SeekToFrame(m_FillFrame);
        m_FillPage = 0;
        m_FillEnded = false;
    }
    while (!m_FillEnded) {
        Page& page = m_Pages[m_FillPage];
        // After a seek this page can still hold old frames. The reader frees it on its next read,
        // and a later call fills it.
        if (page.State.load(std::memory_order_acquire) != Free)
            return;
        uint64_t frames = m_Decoder->ReadFrames(page.Samples.get(), m_PageFrames);
        if (frames == 0 && m_FillFrame > 0 && m_Looping.load(std::memory_order_relaxed)) {
            // A page ends where the file does; looping starts the next one at frame 0.
            m_Decoder->SeekToFrame(0);
            m_FillFrame = 0;
            frames = m_Decoder->ReadFrames(page.Samples.get(), m_PageFrames);
        }
        page.Generation = generation;
        page.FirstFrame = m_FillFrame;
        page.Frames = uint32_t(frames);
        // With pages of one second, a file of 2.5 seconds gives two full pages and a half one.
        // That half page is the last unless the sound loops, in which case the next page starts at
        // frame 0.
        page.Last = frames < m_PageFrames && !m_Looping.load(std::memory_order_relaxed);
        m_FillFrame += frames;
        m_FillEnded = page.Last;
        // Release order makes the fields written above visible to the reader, which owns the page
        // until it stores Free.
        page.State.store(Ready, std::memory_order_release);
        m_FillPage ^= 1;
    }
}

uint64_t StreamedSource::ReadFrames(float* out, uint64_t frames)
{
    const uint32_t generation = m_Generation.load(std::memory_order_acquire);
    if (generation != m_ReadGeneration) {
        m_ReadGeneration = generation;
        // Pages left from before the seek go back to the filler; one already filled for the new
        // generation is kept.
        for (Page& page : m_Pages)
            if (page.State.load(std::memory_order_acquire) == Ready && page.Generation != generation)
                page.State.store(Free, std::memory_order_release);
        m_ReadPage = 0;
        m_ReadOffset = 0;
        m_Ended = false;
        m_Cursor.store(m_SeekRequest.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    uint64_t done = 0;
    while (done < frames && !m_Ended) {
        Page& page = m_Pages[m_ReadPage];
        if (page.State.load(std::memory_order_acquire) != Ready || page.Generation != generation) {
            // A missing page is covered with silence and the full count is returned, since a short
            // count marks the end. The cursor and page offset stay put, so playback later resumes
            // where it broke off.
            SilenceFrames(out + size_t(done) * m_Channels, frames - done, m_Channels);
            m_Underrun.store(true, std::memory_order_release);
            return frames;
        }
        const uint64_t n = std::min<uint64_t>(frames - done, page.Frames - m_ReadOffset);
        CopyFrames(out + size_t(done) * m_Channels, page.Samples.get() + size_t(m_ReadOffset) * m_Channels, n, m_Channels);
        m_ReadOffset += uint32_t(n);
        done += n;
        m_Cursor.store(page.FirstFrame + m_ReadOffset, std::memory_order_relaxed);
        // An empty page passes here too: a file of exactly two pages gets a third with 0 frames,
        // which copies nothing and only sets m_Ended.
        if (m_ReadOffset >= page.Frames) {
            // Read before the page is freed, because the filler may overwrite it from then on.
            const bool last = page.Last;
            page.State.store(Free, std::memory_order_release);
            m_ReadPage ^= 1;
            m_ReadOffset = 0;
            m_Ended = last;
        }
    }
    return done;
}

} // namespace Tovin::Audio::Graph
