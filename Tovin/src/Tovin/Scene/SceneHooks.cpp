/*
 * Keeps the process-wide tables through which systems attach themselves to scenes. The Add
 * functions append to a list and the getters return that same list for the scene code to walk, so
 * the order of installation is the order of the calls. Entries are neither checked for duplicates
 * nor removed: a hook added twice is listed twice. All the functions share one HookTables object,
 * reached through Tables().
 */
#include "Tovin/Scene/SceneHooks.h"

namespace Tovin {

namespace {

// Filled at start-up, read-only afterwards.
struct HookTables {
    std::vector<SceneHooks::ListenerRow> ListenerRows;
    std::vector<SceneHooks::RecordMaker> RecordMakers;
    std::vector<SceneHooks::EntityDestroyingFn> EntityDestroying;
    std::vector<SceneHooks::SceneDestroyedFn> SceneDestroyed;
    std::vector<SceneHooks::FileBlock> FileBlocks;
    // A single function, not a list: a later SetPrefabScriptStart replaces the earlier one, and it
    // is null until the first.
    SceneHooks::ScriptStartFn PrefabScriptStart = nullptr;
    std::vector<SceneHooks::ObserverConfigReadFn> ObserverConfigRead;
    std::vector<SceneHooks::SceneFn> EntitiesRead;
    std::vector<SceneHooks::SceneFn> SceneFileRead;
    std::vector<SceneHooks::SceneFn> SceneWriting;
    std::vector<SceneHooks::PrefabCopyFn> PrefabCopy;
    // Set only by MarkInstalled; adding hooks doesn't change it.
    bool Installed = false;
};

// The tables are built on the first call, so a hook can be added at any point of start-up without
// depending on the initialization order of globals.
HookTables& Tables()
{
    static HookTables s_Tables;
    return s_Tables;
}

} // namespace

void SceneHooks::AddListenerRow(const ListenerRow& row) { Tables().ListenerRows.push_back(row); }
// Refers to the live vector: adding a row while a caller walks it could reallocate the storage and
// invalidate the walk.
const std::vector<SceneHooks::ListenerRow>& SceneHooks::GetListenerRows() { return Tables().ListenerRows; }

// The slot is the maker's index: the first maker gets 0, the second 1. It stays valid because
// makers are only appended.
size_t SceneHooks::AddRecordMaker(RecordMaker maker)
{
    Tables().RecordMakers.push_back(maker);
    return Tables().RecordMakers.size() - 1;
}
const std::vector<SceneHooks::RecordMaker>& SceneHooks::GetRecordMakers() { return Tables().RecordMakers; }

void SceneHooks::AddEntityDestroying(EntityDestroyingFn function) { Tables().EntityDestroying.push_back(function); }
const std::vector<SceneHooks::EntityDestroyingFn>& SceneHooks::GetEntityDestroying() { return Tables().EntityDestroying; }

void SceneHooks::AddSceneDestroyed(SceneDestroyedFn function) { Tables().SceneDestroyed.push_back(function); }
const std::vector<SceneHooks::SceneDestroyedFn>& SceneHooks::GetSceneDestroyed() { return Tables().SceneDestroyed; }

// The block is copied but its Key is a bare pointer, so the string has to live as long as the
// tables, as a literal does.
void SceneHooks::AddFileBlock(const FileBlock& block) { Tables().FileBlocks.push_back(block); }
const std::vector<SceneHooks::FileBlock>& SceneHooks::GetFileBlocks() { return Tables().FileBlocks; }

void SceneHooks::SetPrefabScriptStart(ScriptStartFn function) { Tables().PrefabScriptStart = function; }
SceneHooks::ScriptStartFn SceneHooks::GetPrefabScriptStart() { return Tables().PrefabScriptStart; }

void SceneHooks::AddObserverConfigRead(ObserverConfigReadFn function) { Tables().ObserverConfigRead.push_back(function); }
const std::vector<SceneHooks::ObserverConfigReadFn>& SceneHooks::GetObserverConfigRead()
{
    return Tables().ObserverConfigRead;
}

void SceneHooks::AddEntitiesRead(SceneFn function) { Tables().EntitiesRead.push_back(function); }
const std::vector<SceneHooks::SceneFn>& SceneHooks::GetEntitiesRead() { return Tables().EntitiesRead; }

void SceneHooks::AddSceneFileRead(SceneFn function) { Tables().SceneFileRead.push_back(function); }
const std::vector<SceneHooks::SceneFn>& SceneHooks::GetSceneFileRead() { return Tables().SceneFileRead; }

void SceneHooks::AddSceneWriting(SceneFn function) { Tables().SceneWriting.push_back(function); }
const std::vector<SceneHooks::SceneFn>& SceneHooks::GetSceneWriting() { return Tables().SceneWriting; }

void SceneHooks::AddPrefabCopy(PrefabCopyFn function) { Tables().PrefabCopy.push_back(function); }
const std::vector<SceneHooks::PrefabCopyFn>& SceneHooks::GetPrefabCopy() { return Tables().PrefabCopy; }

bool SceneHooks::IsInstalled() { return Tables().Installed; }
void SceneHooks::MarkInstalled() { Tables().Installed = true; }

} // namespace Tovin
