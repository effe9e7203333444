#pragma once

#include <cstdint>
#include <filesystem>

#include "Tovin/Core/Layer.h"

namespace Tovin {

// Holds the runtime layer's place in the stack: reports the project it would open and the frames it saw.
class ProbeLayer : public Layer {
public:
    explicit ProbeLayer(const std::filesystem::path& projectDirectory) : m_ProjectDirectory(projectDirectory) {}

    void OnAttach() override;
    void OnDetach() override;
    void OnUpdate(Timestep ts) override { m_FrameCount++; }

private:
    std::filesystem::path m_ProjectDirectory;
    uint64_t m_FrameCount = 0;
};

} // namespace Tovin
