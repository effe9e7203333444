#pragma once

#include <string>
#include <vector>

#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Core/UUID.h"

namespace Tovin {

class Scene;

// Stand-ins for the recording, remote-capture and audio services a scene talks to. They hold the
// scene as a plain pointer (never a Ref, which would keep the scene alive) and append what happens
// to them to one shared log, so owners can be checked for order.
class StandInLog {
public:
    static std::vector<std::string>& Events();
};

class Observer {
public:
    explicit Observer(Scene* scene) : m_Scene(scene) {}
    ~Observer() { StandInLog::Events().push_back("Observer destroyed"); }
    Scene* GetScene() const { return m_Scene; }

private:
    Scene* m_Scene;
};

class GrpcStepCapture {
public:
    explicit GrpcStepCapture(Scene* scene) : m_Scene(scene) {}
    ~GrpcStepCapture() { StandInLog::Events().push_back("GrpcStepCapture destroyed"); }
    Scene* GetScene() const { return m_Scene; }

private:
    Scene* m_Scene;
};

} // namespace Tovin
