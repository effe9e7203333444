#include "Tovin/Script/ScriptEngine.h"

#include <algorithm>

#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Scene/GraphInstances.h"
#include "Tovin/Script/StandIns/ManagedHost.h"
#include "Tovin/Script/StandIns/ScriptEngineStandIn.h"

namespace Tovin {

using StandIns::StandInRecorder;

namespace {

constexpr const char* AssignableAttribute = "Tovin.EditorAssignableAttribute";

struct KnownClasses {
    std::unordered_map<uint64_t, ScriptMetadata> Scripts[2]; // per slot: Client, Server
    std::unordered_map<std::string, std::vector<std::string>> ManagedTypes; // name -> attributes
};

KnownClasses& Known()
{
    static KnownClasses s_Known;
    return s_Known;
}

const ScriptMetadata* Find(int slot, uint64_t scriptID)
{
    auto it = Known().Scripts[slot].find(scriptID);
    return it != Known().Scripts[slot].end() ? &it->second : nullptr;
}

// The slot's class for Client and Server; for Both (or any other value) the application's, else the
// second slot's.
const ScriptMetadata* FindForDomain(EntityDomain domain, uint64_t scriptID)
{
    if (domain == EntityDomain::Client)
        return Find(0, scriptID);
    if (domain == EntityDomain::Server)
        return Find(1, scriptID);
    const ScriptMetadata* client = Find(0, scriptID);
    return client ? client : Find(1, scriptID);
}

} // namespace

void StandIns::ScriptClasses::AddScript(uint64_t scriptID, ScriptMetadata metadata, EntityDomain slot)
{
    if (metadata.FullName.empty())
        metadata.FullName = fmt::format("Script{}", scriptID);
    Known().Scripts[slot == EntityDomain::Server ? 1 : 0][scriptID] = std::move(metadata);
}

void StandIns::ScriptClasses::AddManagedType(const std::string& fullName, std::vector<std::string> attributes)
{
    Known().ManagedTypes[fullName] = std::move(attributes);
}

void StandIns::ScriptClasses::AddAssignableTypes()
{
    AddManagedType(AssignableAttribute);
    for (DataType type = DataType::Entity; type <= DataType::Scene; type = DataType(int32_t(type) + 1))
        AddManagedType(GetManagedTypeName(type), {AssignableAttribute});
}

void StandIns::ScriptClasses::Reset()
{
    for (auto& scripts : Known().Scripts)
        scripts.clear();
    Known().ManagedTypes.clear();
}

void ScriptEngine::Initialize() { StandInRecorder::Record("ScriptEngine::Initialize"); }
void ScriptEngine::Shutdown() { StandInRecorder::Record("ScriptEngine::Shutdown"); }
void ScriptEngine::InitializeRuntime(const Ref<Project>&) { StandInRecorder::Record("ScriptEngine::InitializeRuntime"); }
void ScriptEngine::ShutdownRuntime() { StandInRecorder::Record("ScriptEngine::ShutdownRuntime"); }

void ScriptEngine::LoadProjectAssemblyRuntime(const Buffer& assembly)
{
    StandInRecorder::Record("ScriptEngine::LoadProjectAssemblyRuntime " + std::to_string(assembly.Size));
}

// Scripts cannot construct network clients yet.
Net::Client* ScriptEngine::GetNetworkClient() const { return nullptr; }

bool ScriptEngine::IsValidScript(EntityDomain domain, uint64_t scriptID) const
{
    return FindForDomain(domain, scriptID) != nullptr;
}

const ScriptMetadata& ScriptEngine::GetScriptMetadata(uint64_t scriptID) const
{
    const ScriptMetadata* metadata = FindForDomain(EntityDomain::Both, scriptID);
    TV_CORE_VERIFY(metadata);
    return *metadata;
}

const std::string& ScriptEngine::GetScriptTypeName(EntityDomain domain, uint64_t scriptID) const
{
    const ScriptMetadata* metadata = FindForDomain(domain, scriptID);
    TV_CORE_VERIFY(metadata);
    return metadata->FullName;
}

bool ScriptEngine::HasManagedType(const std::string& fullName) const { return Known().ManagedTypes.contains(fullName); }

// The attribute counts only when the core assembly defines it.
bool ScriptEngine::IsAssignableType(const std::string& fullName) const
{
    auto type = Known().ManagedTypes.find(fullName);
    if (type == Known().ManagedTypes.end() || !HasManagedType(AssignableAttribute))
        return false;
    return std::find(type->second.begin(), type->second.end(), AssignableAttribute) != type->second.end();
}

bool ScriptEngine::GetFieldValue(const void* instance, const std::string& field, Buffer& out) const
{
    std::vector<uint8_t> bytes;
    if (!instance || !StandIns::ManagedHost::GetField(*static_cast<const StandIns::ManagedHost::Object*>(instance), field, bytes))
        return false;
    out.Release();
    out = Buffer::Copy(bytes.data(), bytes.size());
    return true;
}

void ScriptEngine::InvokeMethod(uint64_t instance, const std::string& method, std::optional<float> argument) const
{
    if (argument)
        StandInRecorder::Record(fmt::format("ScriptEngine::InvokeMethod {} {} {}", instance, method, *argument));
    else
        StandInRecorder::Record(fmt::format("ScriptEngine::InvokeMethod {} {}", instance, method));
}

void ScriptEngine::InvokeMethod(uint64_t instance, const std::string& method, const GraphEvent& event) const
{
    std::string bytes;
    for (uint8_t byte : event.Bytes)
        bytes += fmt::format("{:02x}", byte);
    StandInRecorder::Record(fmt::format("ScriptEngine::InvokeMethod {} {} {}", instance, method, bytes));
}

void ScriptEngine::InvokeMethodWithEntity(uint64_t instance, const std::string& method, UUID entityID) const
{
    StandInRecorder::Record(fmt::format("ScriptEngine::InvokeMethod {} {} {}", instance, method, uint64_t(entityID)));
}

void ScriptEngine::InvokeStaticMethod(const std::string& className, const std::string& method, float argument) const
{
    StandInRecorder::Record(fmt::format("ScriptEngine::InvokeStaticMethod {} {} {}", className, method, argument));
}

const ScriptMetadata* ScriptEngine::FindScriptMetadata(uint64_t scriptID) const { return Find(0, scriptID); }

} // namespace Tovin
