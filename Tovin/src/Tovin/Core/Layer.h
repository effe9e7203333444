#pragma once

#include <string>

#include "Tovin/Core/Timestep.h"

namespace Tovin {

class Event;

// Unit of the application's layer stack; the stack owns its layers. Every hook runs on the main thread
// except OnImGuiRender, which runs with the ImGui frame on the render thread.
class Layer {
public:
    Layer(const std::string& name = "Layer");
    virtual ~Layer();

    virtual void OnAttach() {}
    virtual void OnDetach() {}
    virtual void OnUpdate(Timestep ts) {}
    virtual void OnImGuiRender() {}
    // A layer that consumes the event sets its Handled flag; dispatch stops there.
    virtual void OnEvent(Event& event) {}

    const std::string& GetName() const { return m_DebugName; }

protected:
    std::string m_DebugName;
};

} // namespace Tovin
