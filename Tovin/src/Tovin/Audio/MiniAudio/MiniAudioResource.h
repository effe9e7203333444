#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "Tovin/Audio/Graph/Engine.h"
#include "Tovin/Audio/Graph/Node.h"

namespace Tovin::MiniAudio {

// A node and one of its buses: an output bus when it is the source of a connection, an input bus when
// it is the destination.
struct NodeBus {
    Audio::Graph::Node* Node = nullptr;
    uint32_t Bus = 0;
};

// Owns one heap object of the audio graph. Releasing it detaches the node and hands its memory to the
// engine, which frees it once the device thread can no longer see it. Audio thread only.
template <typename T>
class Resource {
public:
    Resource() = default;
    ~Resource() { Release(); }
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    T* Get() const { return m_Object.get(); }
    T* operator->() const { return m_Object.get(); }
    explicit operator bool() const { return m_Object != nullptr; }
    NodeBus GetBus(uint32_t bus = 0) const { return {m_Object.get(), bus}; }

    void Reset(std::unique_ptr<T> object)
    {
        Release();
        m_Object = std::move(object);
    }

    void Release()
    {
        if (!m_Object)
            return;
        Audio::Graph::Engine* engine = m_Object->GetEngine();
        m_Object->Uninit();
        if (engine)
            engine->Retire(std::move(m_Object));
        m_Object.reset();
    }

private:
    std::unique_ptr<T> m_Object;
};

// A filter holder also records the order it was created with (clamped) and the cutoff it was last
// configured with.
template <typename T>
class FilterResource : public Resource<T> {
public:
    uint32_t Order = 0;
    double Cutoff = 0.0;
};

} // namespace Tovin::MiniAudio
