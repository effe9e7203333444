#pragma once

namespace Tovin::Audio::Graph {

// Something the device thread may still be reading when the audio thread lets go of it: the engine frees
// it once the device thread has finished every period that could have seen it (Engine::Retire).
class Retirable {
public:
    virtual ~Retirable() = default;
};

} // namespace Tovin::Audio::Graph
