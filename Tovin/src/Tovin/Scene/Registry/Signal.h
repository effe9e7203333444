#pragma once

#include <algorithm>
#include <vector>

#include "Tovin/Scene/Registry/EntityHandle.h"

namespace Tovin {

class Scene;
class Registry;

using ComponentListenerFn = void (*)(Scene* scene, Registry& registry, EntityHandle entity);

// Ordered listener list of one pool event. Listeners run in connection order; a (function, scene)
// pair is held at most once, so connecting it again only moves it to the end.
class ComponentSignal {
public:
    void Connect(ComponentListenerFn function, Scene* scene)
    {
        Disconnect(function, scene);
        m_Listeners.push_back({function, scene});
    }

    // Removing a pair that is not connected changes nothing.
    void Disconnect(ComponentListenerFn function, Scene* scene)
    {
        std::erase(m_Listeners, Listener{function, scene});
    }

    void Publish(Registry& registry, EntityHandle entity) const
    {
        // Indexed, so a listener that connects another listener does not invalidate the walk.
        for (size_t i = 0; i < m_Listeners.size(); i++)
            m_Listeners[i].Function(m_Listeners[i].Context, registry, entity);
    }

    size_t Size() const { return m_Listeners.size(); }
    bool Empty() const { return m_Listeners.empty(); }

private:
    struct Listener {
        ComponentListenerFn Function;
        Scene* Context;
        bool operator==(const Listener&) const = default;
    };
    std::vector<Listener> m_Listeners;
};

} // namespace Tovin
