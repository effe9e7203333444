#pragma once

namespace Tovin {

class Scene;

// Hands a running scene's rendered frames to remote clients. Holds the scene as a plain pointer (never a
// Ref, which would keep the scene alive).
class GrpcStepCapture {
public:
    explicit GrpcStepCapture(Scene* scene) : m_Scene(scene) {}
    ~GrpcStepCapture();
    Scene* GetScene() const { return m_Scene; }

    // Serves the capture requests queued since the last step; bound task of a running scene.
    void ProcessQueued();
    // Drops pending requests at scene stop.
    void Reset();

private:
    Scene* m_Scene;
};

} // namespace Tovin
