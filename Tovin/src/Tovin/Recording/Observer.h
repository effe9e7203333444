#pragma once

namespace Tovin {

class Scene;

// Records a running scene's data and camera videos. Holds the scene as a plain pointer (never a Ref,
// which would keep the scene alive).
class Observer {
public:
    explicit Observer(Scene* scene) : m_Scene(scene) {}
    ~Observer();
    Scene* GetScene() const { return m_Scene; }

private:
    Scene* m_Scene;
};

} // namespace Tovin
