#pragma once

#include <cstdint>

#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/DebugRenderer.h"

namespace Tovin {

// Draws a scene. Until the scene renderer exists it holds only its options and its debug renderer.
class SceneRenderer : public RefCounted {
public:
    struct Options {
        bool ShowGrid = true;
        bool ShowPhysicsColliders = false;
        uint32_t PhysicsCollidersView = 0; // 0: selected entities only, else all
        bool ShowMujocoColliders = false;
        uint32_t MujocoCollidersView = 1;
        bool ShowSelectionSkeleton = false;
    };

    Options& GetOptions() { return m_Options; }
    DebugRenderer& GetDebugRenderer() { return m_DebugRenderer; }

private:
    Options m_Options;
    DebugRenderer m_DebugRenderer;
};

} // namespace Tovin
