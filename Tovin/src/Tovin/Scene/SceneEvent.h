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

} // namespace Tovin
