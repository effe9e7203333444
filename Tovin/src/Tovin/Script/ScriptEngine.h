#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/Scene/Components/EntityDomain.h"
#include "Tovin/Script/ScriptEntityStorage.h"

namespace Tovin {

class Project;
class Scene;
class SceneRenderer;
namespace Net { class Client; }
struct GraphEvent;

struct FieldMetadata {
    std::string Name;
    DataType Type = DataType::Int;
    bool IsArray = false;
    uint32_t DefaultLength = 0;   // elements of a new array field without a default value
    std::string ManagedType;      // full name of the field's type (of its elements for an array); empty:
                                  // the DataType's own (GetManagedTypeName)
    std::vector<uint8_t> Default; // the class's default value in the stored layout; empty: none

    std::string GetManagedType() const;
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

    // Whether the script ID names a reflected class of the domain's assembly slot: Client the
    // application slot, Server the second one, Both either.
    bool IsValidScript(EntityDomain domain, uint64_t scriptID) const;
    // Of either slot, the application's first; fatal for an unknown script.
    const ScriptMetadata& GetScriptMetadata(uint64_t scriptID) const;
    // The application slot's metadata of the script, or null.
    const ScriptMetadata* FindScriptMetadata(uint64_t scriptID) const;
    // The full name of the script's class in the slot the domain picks (Both: the one holding it); fatal
    // when none does.
    const std::string& GetScriptTypeName(EntityDomain domain, uint64_t scriptID) const;
    bool HasManagedType(const std::string& fullName) const;
    // Whether the type carries the core assembly's "Tovin.EditorAssignableAttribute": its objects are
    // made from an entity UUID or asset handle (their constructor's only argument).
    bool IsAssignableType(const std::string& fullName) const;

    // The value a live script object holds in the named field, in a field storage's layout (a String's
    // text with its NUL, an array's elements one after another). False, with out untouched, when the
    // object holds no such value.
    bool GetFieldValue(const void* instance, const std::string& field, Buffer& out) const;

    // Calls a managed method on an entity's script instance, or a static method of a managed class.
    void InvokeMethod(uint64_t instance, const std::string& method, std::optional<float> argument = {}) const;
    void InvokeMethod(uint64_t instance, const std::string& method, const GraphEvent& event) const;
    // The method's one argument is the 64-bit entity UUID.
    void InvokeMethodWithEntity(uint64_t instance, const std::string& method, UUID entityID) const;
    void InvokeStaticMethod(const std::string& className, const std::string& method, float argument) const;

    // The script and physics times of the scene scripts run in; none while no scene runs.
    std::optional<SceneTimings> GetActiveSceneTimings() const;

    // The scene script calls act on (null clears it). A scene makes itself the context at start.
    void SetSceneContext(const Ref<Scene>& scene);
    const Ref<Scene>& GetSceneContext() const;
    // The scene renderer script calls act on (null clears it).
    void SetSceneRenderer(const Ref<SceneRenderer>& sceneRenderer);
    const Ref<SceneRenderer>& GetSceneRenderer() const;

    // Loads the project's script assembly (the bytes of the pack's app binary) into the application slot.
    void LoadProjectAssemblyRuntime(const Buffer& assembly);
    // The network client scripts constructed last and have not destroyed; null when there is none.
    Net::Client* GetNetworkClient() const;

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
