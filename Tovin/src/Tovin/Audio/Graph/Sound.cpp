/*
 * Turns a named sound file into a frame source and plays it through an engine node. Init opens the
 * decoder, builds either a fully decoded or a paged source, makes the node around it, hands a
 * paged source to the stream worker and attaches the node to the endpoint. Seeking, looping and
 * cursor calls go straight to the source, while starting and stopping change the node's state.
 */
#include "Tovin/Audio/Graph/Sound.h"

#include "Tovin/Audio/Graph/Engine.h"
#include "Tovin/Audio/Graph/StreamWorker.h"

namespace Tovin::Audio::Graph {

Sound::~Sound()
{
    Uninit();
}

Result Sound::Init(Engine& engine, const std::string& name, uint32_t flags)
{
    auto fail = [&](const std::string& reason) {
        const std::string message = "cannot decode '" + name + "': " + reason;
        engine.Post(LogLevel::Error, message.c_str());
        m_InitError = reason;
        m_Source.reset();
        return Result::Error;
    };
    m_InitError.clear();
    auto decoder = std::make_unique<Decoder>();
    std::string error;
    if (!decoder->Open(engine, name, error))
        return fail(error);
    const uint32_t channels = decoder->GetChannels();
    if (flags & SoundStream) {
        if (decoder->GetFrameCount() == 0)
            return fail("no audio frames");
        auto streamed = std::make_unique<StreamedSource>(std::move(decoder));
        // The worker does not know the source yet, so this thread may fill the pages itself, and
        // the first read finds frames waiting.
        streamed->FillPages();
        m_Streamed = streamed.get();
        m_Source = std::move(streamed);
    } else {
        std::vector<float> samples;
        if (!decoder->DecodeAll(samples, error))
            return fail(error);
        if (samples.empty())
            return fail("no audio frames");
        m_Source = std::make_unique<DecodedSource>(std::move(samples), channels, decoder->GetSampleRate());
    }
    EngineNodeConfig config;
    config.InputChannels = channels;
    config.OutputChannels = engine.GetChannels();
    config.Source = m_Source.get();
    if (EngineNode::Init(engine, config, NodeState::Stopped) != Result::Success) {
        // The source is freed by fail, so the raw pointer into it is cleared first.
        m_Streamed = nullptr;
        return fail("no node could be made");
    }
    // Added only after the last step that can fail, so the worker is never left holding a source
    // that fail has freed.
    if (m_Streamed)
        engine.GetStreamWorker().Add(m_Streamed, name);
    AttachOutputBus(0, engine.GetEndpoint(), 0);
    return Result::Success;
}

void Sound::Uninit()
{
    // The engine may be gone before the sound, and its worker is then not touched. Remove takes
    // the worker's lock, so once it returns no page is being filled for this source.
    if (m_Streamed && GetEngine())
        GetEngine()->GetStreamWorker().Remove(m_Streamed);
    m_Streamed = nullptr;
    EngineNode::Uninit();
}

Result Sound::Start()
{
    if (!IsInitialized())
        return Result::InvalidArgs;
    if (AtEnd())
        SeekToFrame(0);
    return SetState(NodeState::Started);
}

Result Sound::Stop()
{
    return IsInitialized() ? SetState(NodeState::Stopped) : Result::InvalidArgs;
}

bool Sound::IsPlaying() const
{
    return IsInitialized() && GetState() == NodeState::Started && !AtEnd();
}

Result Sound::SeekToFrame(uint64_t frame)
{
    if (!m_Source)
        return Result::InvalidArgs;
    m_Source->RequestSeek(frame);
    ResetSource();
    return Result::Success;
}

void Sound::SetLooping(bool looping)
{
    if (m_Source)
        m_Source->SetLooping(looping);
}

bool Sound::IsLooping() const
{
    return m_Source && m_Source->IsLooping();
}

uint64_t Sound::GetCursor() const
{
    return m_Source ? m_Source->GetCursor() : 0;
}

uint64_t Sound::GetLength() const
{
    return m_Source ? m_Source->GetLength() : 0;
}

void Sound::FadeInMilliseconds(float from, float to, uint64_t milliseconds)
{
    const uint32_t rate = GetEngine() ? GetEngine()->GetSampleRate() : 0;
    // Multiplying before dividing keeps the precision: 250 ms at 48000 Hz gives 12000 frames.
    // Without an engine the rate is 0, and so is the fade's length.
    SetFade(from, to, milliseconds * rate / 1000);
}

} // namespace Tovin::Audio::Graph
