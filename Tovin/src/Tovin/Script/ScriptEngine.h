#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "Tovin/Core/Ref.h"
#include "Tovin/Scene/Components/EntityDomain.h"
#include "Tovin/Script/ScriptEntityStorage.h"

namespace Tovin {

class Project;
class Scene;

struct FieldMetadata {
    std::string Name;
    DataType Type = DataType::Int;
    bool IsArray = false;
    uint32_t DefaultLength = 0; // elements of a new array field
};

// A reflected script class: its full name and its editable fields by field ID.
struct ScriptMetadata {
    std::string FullName;
    std::unordered_map<uint32_t, FieldMetadata> Fields;
};

// Durations the frame loop copies from the script engine's active scene.
struct SceneTimings {
    float ScriptUpdateTimeMs = 0.0f;
    float PhysicsStepTimeMs = 0.0f;
};

// The script engine: the .NET host, the loaded assemblies and their reflected classes. One instance,
// made on first use. Main thread.
class ScriptEngine {
public:
    // Read access for script calls and scene code.
    static const ScriptEngine& GetInstance() { return GetMutable(); }
    // For start-up, shutdown and project activation.
    static ScriptEngine& GetMutable()
    {
        static ScriptEngine s_Instance;
        return s_Instance;
    }

    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Starts and stops the host.
    void Initialize();
    void Shutdown();
    // Loads and reflects the core assembly for the project; drops every reflected class again.
    void InitializeRuntime(const Ref<Project>& project);
    void ShutdownRuntime();

    // Whether the script ID names a reflected class of the domain's assembly slot.
    bool IsValidScript(EntityDomain domain, uint64_t scriptID) const;
    // Fatal for an unknown script.
    const ScriptMetadata& GetScriptMetadata(uint64_t scriptID) const;
    // The application slot's metadata of the script, or null.
    const ScriptMetadata* FindScriptMetadata(uint64_t scriptID) const;
    bool HasManagedType(const std::string& fullName) const;

    // Calls a managed method on an entity's script instance, or a static method of a managed class.
    void InvokeMethod(uint64_t instance, const std::string& method, std::optional<float> argument = {}) const;
    void InvokeStaticMethod(const std::string& className, const std::string& method, float argument) const;

    // The script and physics times of the scene scripts run in; none while no scene runs.
    std::optional<SceneTimings> GetActiveSceneTimings() const;

    // The scene script calls act on (null clears it). A scene makes itself the context at start.
    void SetSceneContext(const Ref<Scene>& scene);
    const Ref<Scene>& GetSceneContext() const;

    // Script instances (ScriptEngine.cpp), resolving entities in the scene context. Instantiate makes
    // the entity's managed object from its stored field values and returns its handle, 0 when the
    // entity's script is not valid for its domain; DestroyInstance releases it again and the fields
    // read their stored bytes.
    uint64_t Instantiate(UUID entityID, ScriptStorage& storage, uint64_t argument);
    void DestroyInstance(UUID entityID, ScriptStorage& storage);

private:
    ScriptEngine() = default;
};

} // namespace Tovin
