#pragma once

namespace Tovin {

class Entity;
struct GraphEvent;

// The graph parts of every scene: the "UpdateAnimation" task (the motion graph system adds
// "UpdateRobotControllers") and the scripts' side of graph events. The graphs
// hand their events to the entity's script through the script side, which the script system installs at
// start-up (the graphs stand below the scripts).
class SceneGraphHooks {
public:
    static void Install();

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
