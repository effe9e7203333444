/*
 * Connects the engine's systems to the scene and project layers at start-up. A static initializer
 * runs SceneSystems::Install, which registers asset kinds, then the component blocks of the scene
 * file, then the script call table, then hooks and task rows, and last the project service steps.
 * The small functions at the top are those steps: they are handed to ProjectServices as plain
 * function pointers and carry a project's settings and lifetime into physics, audio and scripting.
 */
#include "Tovin/SceneRuntime/SceneSystems.h"

#include "Tovin/AnimationGraph/AnimationComponentKeys.h"
#include "Tovin/AnimationGraph/AnimationGraphHooks.h"
#include "Tovin/Audio/AudioCommandRegistry.h"
#include "Tovin/Asset/ExternalFileSerializers.h"
#include "Tovin/Audio/Assets/AudioAssetKinds.h"
#include "Tovin/Audio/AudioSceneHooks.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Core/ExternalActionGate.h"
#include "Tovin/MotionGraph/RobotControllerComponentKeys.h"
#include "Tovin/MotionGraph/RobotControllerHooks.h"
#include "Tovin/NodeGraph/SceneGraphHooks.h"
#include "Tovin/Physics/Assets/PhysicsAssetKinds.h"
#include "Tovin/Physics/PhysicsComponentKeys.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Physics/ScenePhysicsHooks.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Project/ProjectFile.h"
#include "Tovin/Project/ProjectServices.h"
#include "Tovin/Recording/SceneRecording.h"
#include "Tovin/Script/Assets/ScriptFileSerializer.h"
#include "Tovin/Robotics/PolicyInferenceNode.h"
#include "Tovin/Renderer/Assets/RendererAssetKinds.h"
#include "Tovin/Renderer/RenderComponentKeys.h"
#include "Tovin/Renderer/SceneBones.h"
#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/SceneTaskRows.h"
#include "Tovin/Scene/Serialization/SceneAssetKinds.h"
#include "Tovin/Script/SceneScripts.h"
#include "Tovin/Script/ScriptComponentKeys.h"
#include "Tovin/Script/InternalCallTable.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/SoundGraph/SoundGraphSerializer.h"

namespace Tovin {

namespace {

// A task's user data is the scene, but the wait needs neither that nor the step, so both
// parameters stay unnamed.
void RunExternalActionGate(void*, const StepContext*) { ExternalActionGate::WaitForAction(); }

// A project's services start physics, audio, then scripts, and stop scripts, physics, then the audio
// commands.
void StartPhysics(const Ref<Project>&) { PhysicsSystem::Init(); }
void StartAudio(const Ref<Project>& project)
{
    MiniAudioEngine::OnProjectLoaded();
    // The project holds the registry that MakeAudioCommands gave it; the cast gives Init its
    // concrete type.
    AudioCommandRegistry::Init(project->AudioCommands.As<AudioCommandRegistry>());
}
void StartScripts(const Ref<Project>& project) { ScriptEngine::GetMutable().InitializeRuntime(project); }
void StopScripts() { ScriptEngine::GetMutable().ShutdownRuntime(); }
void StopPhysics() { PhysicsSystem::Shutdown(); }
void StopAudio() { AudioCommandRegistry::Shutdown(); }
// Every project owns an empty command registry from its construction; its file's streaming threshold
// goes to the audio engine as the file is read.
void MakeAudioCommands(Project& project) { project.AudioCommands = Ref<AudioCommandRegistry>::Create(); }
void TakeStreamingThreshold(const ProjectFile& file) { MiniAudioEngine::SetStreamingThreshold(file.StreamingThreshold); }
// StartPhysics ignores the project it is given, so this step is what hands the project's backend
// type to the physics system.
void ChoosePhysicsBackend(const Ref<Project>& project) { PhysicsSystem::SetPhysicsAPIType(project->Config.PhysicsAPIType); }

// Scripts come last in the start list and first in the stop list, so the script runtime is up only
// while physics and the audio commands are. Keep that when adding a service.
void InstallProjectServices()
{
    ProjectServices::AddCreate(MakeAudioCommands);
    ProjectServices::AddFileRead(TakeStreamingThreshold);
    ProjectServices::AddConfigure(ChoosePhysicsBackend);
    ProjectServices::AddStart(StartPhysics);
    ProjectServices::AddStart(StartAudio);
    ProjectServices::AddStart(StartScripts);
    ProjectServices::AddStop(StopScripts);
    ProjectServices::AddStop(StopPhysics);
    ProjectServices::AddStop(StopAudio);
}

// Install returns void, so the comma expression supplies the bool's value. The steps of Install
// therefore run during static initialization and must not count on dynamically initialized globals
// of other source files being ready.
[[maybe_unused]] const bool s_InstalledAtStartUp = (SceneSystems::Install(), true);

} // namespace

void SceneSystems::Install()
{
    // The mark is set by the last statement below. Without this check a second call would add the
    // task rows and project services again.
    if (SceneHooks::IsInstalled())
        return;
    SceneAssetKinds::Install();
    RendererAssetKinds::Install();
    PhysicsAssetKinds::Install();
    AudioAssetKinds::Install();
    ExternalFileAssetKinds::Install();
    ScriptFileSerializer::Install();
    // The scene file's blocks of each system; the read, write and prefab-copy steps run in this order.
    RenderComponentKeys::Install();
    SceneBones::Install();
    AnimationComponentKeys::Install();
    PhysicsComponentKeys::Install();
    RobotControllerComponentKeys::Install();
    ScriptComponentKeys::Install();
    MotionGraph::PolicyInferenceNode::Install();
    // The script host's internal calls: the generated table names every system's call bodies.
    SetInternalCallTable(GetGeneratedInternalCallTable());
    // From here to the recording line the order matters at run time:
    // Scene::BindOnRuntimeStartCallbacks walks the rows as they were added, so moving a call moves
    // its tasks in the binding order.
    SceneScripts::Install();
    RobotControllerHooks::Install();
    AnimationGraphHooks::Install();
    AudioSceneHooks::Install();
    SoundGraphGraphSerializer::Install();
    // BlockPhase makes MakeTask take the phase from the settings block instead of a fixed one. No
    // Wanted condition is given, so the block's Enabled flag alone decides whether the gate is
    // bound.
    SceneTaskRows::Add({"ExternalActionGate::WaitForAction",
                        SettingsBlock<&SceneSettings::UpdateExternalActionGateSettings>, SceneTaskRows::BlockPhase, 0,
                        RunExternalActionGate});
    ScenePhysicsHooks::Install();
    SceneRecording::Install();
    InstallProjectServices();
    SceneHooks::MarkInstalled();
}

} // namespace Tovin
