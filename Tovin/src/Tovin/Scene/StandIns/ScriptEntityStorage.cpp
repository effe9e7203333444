#include "Tovin/Scene/StandIns/ScriptEntityStorage.h"

#include "Tovin/Core/Verify.h"
#include "Tovin/Scene/StandIns/ScriptEngine.h"

namespace Tovin {

namespace {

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
