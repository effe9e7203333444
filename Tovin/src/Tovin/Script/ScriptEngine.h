#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Brenn/ManagedObject.h"
#include "Brenn/MessageLevel.h"
#include "Brenn/StableVector.h"
#include "Brenn/String.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Scene/Components/EntityDomain.h"
#include "Tovin/Script/ScriptEntityStorage.h"
#include "Tovin/Script/ScriptGlue.h"

namespace Brenn {
class AssemblyLoadContext;
class HostInstance;
class ManagedAssembly;
class ManagedObject;
class Type;
}

namespace Tovin {

namespace Net {
class Client;
class Server;
}

class Project;
class Scene;
class SceneRenderer;
struct GraphEvent;

struct FieldMetadata {
    std::string Name;
    ScriptFieldType Type = ScriptFieldType::Int;
    bool IsArray = false;
    uint32_t DefaultLength = 0;   // elements of a new array field without a default value
    std::string ManagedType;      // full name of the field's type (of its elements for an array); empty:
                                  // the type's own (GetManagedTypeName)
    std::vector<uint8_t> Default; // the class's default value in the stored layout; empty: none
    Brenn::Type* DeclaredType = nullptr; // the field's managed type (the array type for an array); null when
                                         // the metadata was not reflected

    std::string GetManagedType() const;

    // Reads this field of a temporary instance of its class as the default; T is the native value of
    // one element.
    template <typename T>
    void CopyDefaultFromManaged(const Brenn::ManagedObject& instance);
};

// A reflected script class: its full name and its editable fields by field ID.
struct ScriptMetadata {
    std::string FullName;
    std::unordered_map<uint32_t, FieldMetadata> Fields;
};

// One loaded assembly: its record in the load context (not owned) and every type it holds, by the script
// ID of its full name.
struct AssemblyData {
    Brenn::ManagedAssembly* Assembly = nullptr;
    std::unordered_map<uint64_t, Brenn::Type*> Classes;

    AssemblyData()
    {
        Classes.max_load_factor(1.0f);
        Classes.rehash(8);
    }
};

using ScriptMetadataMap = std::unordered_map<uint64_t, ScriptMetadata>;

// Durations the frame loop copies from the script engine's active scene.
struct SceneTimings {
    float ScriptUpdateTimeMs = 0.0f;
    float PhysicsStepTimeMs = 0.0f;
};

// What start-up reaches outside the process; tests replace them. Empty members use the real ones.
struct ScriptEngineHooks {
    std::filesystem::path ProgramDirectory; // empty: the directory of the running program
    std::function<int(std::string_view caption, std::string_view text, int kind)> ShowMessageBox;
    std::function<void(const std::string& address)> ShellOpen;
    // Set: Initialize takes this host as already started (tests over a managed side of their own, whose
    // entry points they installed) instead of starting the runtime.
    std::function<std::unique_ptr<Brenn::HostInstance>()> StartedHost;

    static ScriptEngineHooks& Get();
};

// The script engine: the .NET host, the active project's load context, the loaded assemblies and their
// reflected classes, the script instances and the scene scripts act on. One instance, made on first use.
// Main thread.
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
    ~ScriptEngine();

    // Starts the host from "<program directory>/DotNet"; on failure shows a box and ends the process
    // (exit status 255). Outside the player it then checks that a .NET SDK is installed.
    void Initialize();
    void Shutdown();
    // Creates the project's load context, loads and reflects the core assembly and registers the native
    // functions scripts call. Does nothing while no host runs. A core assembly that does not load ends the
    // process, naming its path and why.
    void InitializeRuntime(Ref<Project> project);
    // The project's script assembly from the bytes (the caller keeps them) into the application slot.
    void LoadProjectAssemblyRuntime(Buffer assembly);
    // Why the application slot's last load failed ("not a .NET assembly", ...); empty when it loaded, or
    // when no load was made.
    std::string GetProjectAssemblyLoadError() const;
    void LoadAssemblyFromMemory(const Buffer& assembly, std::unique_ptr<AssemblyData>& slot, ScriptMetadataMap& metadata);
    // Destroys the script objects still held, drops every reflected class and unloads the load context.
    void ShutdownRuntime();

    // Indexes every type of the loaded assembly and reflects its script classes into the map.
    void BuildAssemblyCache(AssemblyData& data, ScriptMetadataMap& metadata);

    static void OnManagedMessage(std::string_view text, Brenn::MessageLevel level);
    // Through ScriptExceptionReports: the first of each kind in full, its repeats counted.
    static void OnManagedException(std::string_view text);

    // The cached managed type of that full name, or null.
    Brenn::Type* GetTypeByName(std::string_view fullName) const;

    // Whether the script ID names a reflected class of the domain's assembly slot: Client the
    // application slot, Server the second one, Both either.
    bool IsValidScript(EntityDomain domain, uint64_t scriptID) const;
    // Client and Server: that slot (possibly null); Both: the slot holding the script, fatal when none does.
    AssemblyData* GetAssemblyDataForScript(EntityDomain domain, uint64_t scriptID) const;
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

    // The value the live script object of a bound field holds, in a field storage's layout (a String's
    // text with its NUL, an array's elements one after another, a reference's ID). False when the object
    // holds no such value.
    bool GetFieldValue(const FieldStorage& field, Buffer& out) const;
    // The first size bytes of a bound scalar field's live value (a Bool's one byte, a reference's ID). False
    // for an array or String field, a value of fewer bytes, or a field no live object holds.
    bool GetFieldScalar(const FieldStorage& field, void* out, uint64_t size) const;
    // Writes stored-layout bytes into the bound field's live object.
    void SetFieldValue(const FieldStorage& field, const void* data, uint64_t size) const;

    // Calls a managed method on an entity's script instance, or a static method of a managed class.
    void InvokeMethod(uint64_t instance, const std::string& method, std::optional<float> argument = {}) const;
    void InvokeMethod(uint64_t instance, const std::string& method, const GraphEvent& event) const;
    // The method's one argument is the 64-bit entity UUID.
    void InvokeMethodWithEntity(uint64_t instance, const std::string& method, UUID entityID) const;
    void InvokeStaticMethod(const std::string& className, const std::string& method, float argument) const;

    // The script and physics times of the scene scripts run in; none while no scene runs.
    std::optional<SceneTimings> GetActiveSceneTimings() const;

    // The scene script calls act on (null clears it). A scene makes itself the context at start.
    void SetSceneContext(Ref<Scene> scene);
    const Ref<Scene>& GetSceneContext() const { return m_SceneContext; }
    // The scene context's scene or null, read without the instance: script calls read it at every call.
    static Scene* GetSceneContextScene() { return s_SceneContextScene; }
    void SetSceneRenderer(Ref<SceneRenderer> renderer);
    const Ref<SceneRenderer>& GetSceneRenderer() const { return m_SceneRenderer; }
    void SetNetworkClient(Net::Client* client) { m_NetworkClient = client; }
    Net::Client* GetNetworkClient() const { return m_NetworkClient; }
    void SetNetworkServer(Net::Server* server) { m_NetworkServer = server; }
    Net::Server* GetNetworkServer() const { return m_NetworkServer; }

    // Script instances, resolving entities in the scene context. Instantiate makes the entity's managed
    // object, gives it the field values the storage holds (FieldStorage::Stored; the others keep the
    // class's defaults) and returns its handle, 0 when the entity's script is not valid for its domain;
    // DestroyInstance releases it again and the fields read their stored bytes.
    uint64_t Instantiate(UUID entityID, ScriptStorage& storage, uint64_t argument);
    void DestroyInstance(UUID entityID, ScriptStorage& storage);

    Brenn::HostInstance* GetHost() const { return m_Host.get(); }
    Brenn::AssemblyLoadContext* GetLoadContext() const { return m_LoadContext.get(); }
    AssemblyData* GetCoreAssemblyData() const { return m_CoreAssemblyData.get(); }
    AssemblyData* GetClientAssemblyData() const { return m_ClientAssemblyData.get(); }
    const ScriptMetadataMap& GetClientScriptMetadata() const { return m_ClientScriptMetadata; }

private:
    ScriptEngine();
    void CheckSDK();
    bool IsLive(const void* instance) const;
    void WriteLiveField(const void* instance, const FieldStorage& field, const void* data, uint64_t size) const;
    void WriteLiveReferences(const Brenn::ManagedObject& object, const FieldStorage& field, const void* data,
                             uint64_t size) const;
    Brenn::ManagedObject MakeReference(ScriptFieldType type, uint64_t id) const;
    bool ReadLiveField(const void* instance, const FieldStorage& field, Buffer& out) const;
    friend struct ScriptEngineInternals; // tests over a fake managed side fill the class maps through it

    std::unique_ptr<Brenn::HostInstance> m_Host;
    std::unique_ptr<Brenn::AssemblyLoadContext> m_LoadContext;
    std::unique_ptr<AssemblyData> m_CoreAssemblyData;
    std::unique_ptr<AssemblyData> m_ClientAssemblyData;
    std::unique_ptr<AssemblyData> m_ServerAssemblyData;
    ScriptMetadataMap m_ClientScriptMetadata;
    ScriptMetadataMap m_ServerScriptMetadata;
    Ref<Scene> m_SceneContext;
    static inline constinit Scene* s_SceneContextScene = nullptr; // m_SceneContext's
    Ref<SceneRenderer> m_SceneRenderer;
    Net::Client* m_NetworkClient = nullptr;
    Net::Server* m_NetworkServer = nullptr;
    // Every script instance made for an entity; elements never move, so an entity's storage keeps a plain
    // pointer. ShutdownRuntime destroys the objects (the slots stay, empty).
    Brenn::StableVector<Brenn::ManagedObject> m_InstanceStore;
};

} // namespace Tovin
