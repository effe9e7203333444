#pragma once

namespace Tovin {

class Entity;
struct GraphEvent;

// The scripts' side of graph events: the animation and motion graphs hand their events to the entity's
// script through it, which the script system installs at start-up (the graphs stand below the scripts).
class SceneGraphHooks {
public:
    struct ScriptSide {
        // Whether the entity's script has a live instance of a script valid for its domain.
        bool (*HasLiveScript)(Entity entity) = nullptr;
        // "OnAnimationEventInternal" / "OnRobotControllerEventInternal" on the entity's script instance.
        void (*AnimationEvent)(Entity entity, const GraphEvent& event) = nullptr;
        void (*RobotControllerEvent)(Entity entity, const GraphEvent& event) = nullptr;
    };
    static void SetScriptSide(const ScriptSide& side);
    static const ScriptSide& GetScriptSide();
};

} // namespace Tovin
