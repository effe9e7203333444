#pragma once

namespace Tovin {

class Scene;
struct StepContext;

// Records a running scene's data and camera videos. Holds the scene as a plain pointer (never a Ref,
// which would keep the scene alive).
class Observer {
public:
    explicit Observer(Scene* scene) : m_Scene(scene) {}
    ~Observer();
    Scene* GetScene() const { return m_Scene; }

    // Bound tasks of a running scene: the data sample of a step, and the camera frames after it.
    void OnUpdate(const StepContext& context);
    void OnPostRender(const StepContext& context);
    // Closes the recording session at scene stop.
    void StopSession();

private:
    Scene* m_Scene;
};

} // namespace Tovin
