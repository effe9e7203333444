#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/Core/TimeTypes.h"
#include "Tovin/Scene/SceneSettings.h"

namespace Tovin {

class Scene;

// The tasks a running scene binds to its time manager, one row per task body. Each system adds its rows
// at start-up (SceneRuntime/SceneSystems.cpp); the scene runtime binds them in the order they were added,
// so within a phase equal priorities run in that order.
class SceneTaskRows {
public:
    static constexpr int32_t BlockPhase = -1; // the settings block's own phase

    struct Row {
        const char* Name;
        // The settings block that enables the task and names its runner (and phase, with BlockPhase).
        const TimeTaskSettings& (*Block)(const SceneSettings& settings);
        int32_t Phase;
        int32_t Priority;
        // The body, called with the scene as its user data.
        TimeTaskCallback Callback;
        // Null for a task bound whenever its block is enabled; else the block must also want it.
        bool (*Wanted)(const SceneSettings& settings) = nullptr;
    };

    static void Add(const Row& row);
    static const std::vector<Row>& GetRows();
    // The name of the row with that body, or null.
    static const char* GetName(TimeTaskCallback callback);
};

// A row's settings block that is a plain member of the settings.
template <TimeTaskSettings SceneSettings::*Block>
const TimeTaskSettings& SettingsBlock(const SceneSettings& settings)
{
    return settings.*Block;
}

// A task body over a scene member function, for rows whose body is a method of Scene.
template <void (Scene::*Method)(const StepContext&)>
void RunSceneMethod(void* scene, const StepContext* context)
{
    (static_cast<Scene*>(scene)->*Method)(*context);
}

// A task body over a free function of the scene.
template <void (*Function)(Scene&, const StepContext&)>
void RunSceneFunction(void* scene, const StepContext* context)
{
    Function(*static_cast<Scene*>(scene), *context);
}

} // namespace Tovin
