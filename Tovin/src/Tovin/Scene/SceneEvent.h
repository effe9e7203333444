#pragma once

#include <sstream>

#include "Tovin/Core/Events/Event.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

// Base of the scene lifecycle events. The event keeps its scene alive until it is destroyed; it is
// dispatched synchronously on the main thread.
class SceneEvent : public Event {
public:
    const Ref<Scene>& GetScene() const { return m_Scene; }

    // "<name>Event: <scene name>".
    std::string ToString() const override
    {
        std::stringstream ss;
        ss << GetName() << "Event: " << m_Scene->GetName();
        return ss.str();
    }

    TV_EVENT_CLASS_CATEGORY(EventCategoryApplication | EventCategoryScene)

protected:
    explicit SceneEvent(Ref<Scene> scene) : m_Scene(std::move(scene)) {}

    Ref<Scene> m_Scene;
};

// Dispatched by Scene::OnRuntimeStart and Scene::OnRuntimeStop around their work.
class ScenePreStartEvent final : public SceneEvent {
public:
    explicit ScenePreStartEvent(Ref<Scene> scene) : SceneEvent(std::move(scene)) {}
    TV_EVENT_CLASS_TYPE(ScenePreStart)
};

class ScenePostStartEvent final : public SceneEvent {
public:
    explicit ScenePostStartEvent(Ref<Scene> scene) : SceneEvent(std::move(scene)) {}
    TV_EVENT_CLASS_TYPE(ScenePostStart)
};

class ScenePreStopEvent final : public SceneEvent {
public:
    explicit ScenePreStopEvent(Ref<Scene> scene) : SceneEvent(std::move(scene)) {}
    TV_EVENT_CLASS_TYPE(ScenePreStop)
};

class ScenePostStopEvent final : public SceneEvent {
public:
    explicit ScenePostStopEvent(Ref<Scene> scene) : SceneEvent(std::move(scene)) {}
    TV_EVENT_CLASS_TYPE(ScenePostStop)
};

} // namespace Tovin
