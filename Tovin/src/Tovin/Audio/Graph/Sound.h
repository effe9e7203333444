#pragma once

#include <memory>
#include <string>

#include "Tovin/Audio/Graph/EngineNode.h"
#include "Tovin/Audio/Graph/SoundSources.h"

namespace Tovin::Audio::Graph {

enum SoundFlags : uint32_t {
    SoundStream = 1u << 0, // decoded ahead by the stream thread
    SoundDecode = 1u << 1, // decoded whole when made (also without either flag)
    SoundNoSpatialization = 1u << 14,
};

// A sound file played through a group node of the engine's channel count, attached to the endpoint and
// stopped when made. Control thread, except where noted.
class Sound : public EngineNode {
public:
    Sound() = default;
    ~Sound() override;

    // Failure is posted to the engine's log as "cannot decode '{name}': {reason}".
    Result Init(Engine& engine, const std::string& name, uint32_t flags);
    void Uninit();

    // Restarts from frame 0 when the sound is at its end.
    Result Start();
    Result Stop();
    bool IsPlaying() const;
    bool AtEnd() const { return IsSourceAtEnd(); }
    Result SeekToFrame(uint64_t frame);
    void SetLooping(bool looping);
    bool IsLooping() const;
    // In the file's frames.
    uint64_t GetCursor() const;
    uint64_t GetLength() const;
    void FadeInPcmFrames(float from, float to, uint64_t frames) { SetFade(from, to, frames); }
    void FadeInMilliseconds(float from, float to, uint64_t milliseconds);

    SoundSource* GetSource() const { return m_Source.get(); }
    // Why the last Init failed (the decoder's reason); empty after a success.
    const std::string& GetInitError() const { return m_InitError; }

private:
    std::unique_ptr<SoundSource> m_Source;
    std::string m_InitError;
    StreamedSource* m_Streamed = nullptr;
};

} // namespace Tovin::Audio::Graph
