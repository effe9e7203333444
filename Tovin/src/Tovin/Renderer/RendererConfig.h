#pragma once

#include <cstdint>
#include <filesystem>

namespace Tovin {

// The process-wide renderer configuration (Renderer::SetConfig / GetConfig). The defaults hold until
// the application hands its own record over.
struct RendererConfig {
    uint32_t FramesInFlight = 3;                  // 1..3; size of every per-frame array of the renderer
    bool ComputeEnvironmentMaps = true;           // environment maps are built only when set
    uint32_t EnvironmentMapResolution = 1024;     // cube face size in texels of built environment maps
    uint32_t IrradianceMapComputeSamples = 512;   // sample count of the irradiance computation
    std::filesystem::path ShaderPackPath;         // loaded by Renderer::Init when not empty
    std::filesystem::path ResourceRoot = ".";     // second search root for built-in resource files
};

} // namespace Tovin
