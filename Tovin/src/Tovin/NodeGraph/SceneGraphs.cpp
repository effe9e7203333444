/*
 * Forwards the scene's graph events through the function table held in s_ScriptSide, so
 * SetScriptSide has to install a filled table before the first event arrives.
 */
#include "Tovin/NodeGraph/SceneGraphHooks.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {

SceneGraphHooks::ScriptSide s_ScriptSide;

} // namespace

void Scene::OnAnimationGraphEvent(Entity entity, const GraphEvent& event) { s_ScriptSide.AnimationEvent(entity, event); }

void Scene::OnRobotControllerEvent(Entity entity, const GraphEvent& event)
{
    s_ScriptSide.RobotControllerEvent(entity, event);
}

void SceneGraphHooks::SetScriptSide(const ScriptSide& side) { s_ScriptSide = side; }

const SceneGraphHooks::ScriptSide& SceneGraphHooks::GetScriptSide() { return s_ScriptSide; }

} // namespace Tovin
