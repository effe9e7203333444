#include "Tovin/Scene/StandIns/ScriptEntityStorage.h"

#include "Tovin/Core/Verify.h"
#include "Tovin/Scene/StandIns/ScriptEngine.h"

namespace Tovin {

namespace {

FieldStorage MakeDefaultField(const FieldMetadata& metadata)
{
    FieldStorage field;
    field.Name = metadata.Name;
    field.Type = metadata.Type;
    field.Array = metadata.IsArray;
    if (field.Array)
        field.Resize(metadata.DefaultLength);
    else if (field.Type == DataType::String)
        field.SetValue<std::string>("");
    else {
        field.Value.Allocate(GetDataTypeSize(field.Type));
        field.Value.ZeroInitialize();
    }
    return field;
}

void ReleaseFields(EntityScriptStorage& storage)
{
    for (auto& [id, field] : storage.Fields)
        field.Value.Release();
    storage.Fields.clear();
}

} // namespace

ScriptStorage::~ScriptStorage()
{
    for (auto& [id, storage] : EntityStorage)
        ReleaseFields(storage);
}

void ScriptStorage::InitializeEntityStorage(uint64_t scriptID, UUID entityID)
{
    const ScriptMetadata& metadata = ScriptEngine::GetInstance().GetScriptMetadata(scriptID);
    EntityScriptStorage& storage = EntityStorage[entityID];
    ReleaseFields(storage);
    storage.ScriptID = scriptID;
    for (const auto& [fieldID, field] : metadata.Fields)
        storage.Fields[fieldID] = MakeDefaultField(field);
}

FieldStorage& ScriptStorage::GetOrCreateFieldStorage(UUID entityID, uint32_t fieldID)
{
    EntityScriptStorage& storage = EntityStorage[entityID];
    auto it = storage.Fields.find(fieldID);
    if (it != storage.Fields.end())
        return it->second;
    const ScriptMetadata& metadata = ScriptEngine::GetInstance().GetScriptMetadata(storage.ScriptID);
    TV_CORE_VERIFY(metadata.Fields.contains(fieldID));
    return storage.Fields[fieldID] = MakeDefaultField(metadata.Fields.at(fieldID));
}

// The script ID is checked against both assembly slots, since an entity's storage does not record
// which slot its class came from.
//
// An unknown script ID keeps its entry: the class may come back when the assembly is reloaded, and
// the stored field values must survive that. A known ID without an entry means the scene and its
// storage disagree about which entities have scripts, which is a broken invariant.
//
// The caller's ScriptComponent stays untouched; only the stored values go.
void ScriptStorage::ShutdownEntityStorage(uint64_t scriptID, UUID entityID)
{
    if (!ScriptEngine::GetInstance().IsValidScript(EntityDomain::Both, scriptID)) {
        TV_CORE_WARN_TAG("Scripting", "ScriptStorage::ShutdownEntityStorage - script ID {} is invalid", scriptID);
        return;
    }

    // Fatal rather than ignored: a missing entry here would hide storage leaked or dropped
    // elsewhere.
    TV_CORE_VERIFY(EntityStorage.contains(entityID));
    ReleaseFields(EntityStorage.at(entityID));
    EntityStorage.erase(entityID);
}

} // namespace Tovin
