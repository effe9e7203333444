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
    SceneHooks::ScriptStartFn PrefabScriptStart = nullptr;
    std::vector<SceneHooks::ObserverConfigReadFn> ObserverConfigRead;
    bool Installed = false;
};

HookTables& Tables()
{
    static HookTables s_Tables;
    return s_Tables;
}

} // namespace

void SceneHooks::AddListenerRow(const ListenerRow& row) { Tables().ListenerRows.push_back(row); }
const std::vector<SceneHooks::ListenerRow>& SceneHooks::GetListenerRows() { return Tables().ListenerRows; }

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

void SceneHooks::AddFileBlock(const FileBlock& block) { Tables().FileBlocks.push_back(block); }
const std::vector<SceneHooks::FileBlock>& SceneHooks::GetFileBlocks() { return Tables().FileBlocks; }

void SceneHooks::SetPrefabScriptStart(ScriptStartFn function) { Tables().PrefabScriptStart = function; }
SceneHooks::ScriptStartFn SceneHooks::GetPrefabScriptStart() { return Tables().PrefabScriptStart; }

void SceneHooks::AddObserverConfigRead(ObserverConfigReadFn function) { Tables().ObserverConfigRead.push_back(function); }
const std::vector<SceneHooks::ObserverConfigReadFn>& SceneHooks::GetObserverConfigRead()
{
    return Tables().ObserverConfigRead;
}

bool SceneHooks::IsInstalled() { return Tables().Installed; }
void SceneHooks::MarkInstalled() { Tables().Installed = true; }

} // namespace Tovin
