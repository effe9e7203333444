#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Tovin/Core/UUID.h"
#include "Tovin/Scene/Registry/Registry.h"
#include "Tovin/Scene/Registry/Signal.h"

namespace YAML {
class Emitter;
class Node;
} // namespace YAML

namespace Tovin {

class Entity;
class PrefabManager;
class Scene;
struct ObserverConfig;

// A system's own record of one scene (the recorders of the recording system, say). Made for every scene
// when the scene is made; destroyed with the scene, after its entities, its listeners and the scene's
// destroy notices.
class SceneSystemRecord {
public:
    virtual ~SceneSystemRecord() = default;
};

// The calls the scene makes into the systems above it. A system installs its hooks once at start-up
// (SceneRuntime/SceneSystems.cpp), before the first scene is made; the scene knows these tables, never the
// systems. Each list runs in installation order.
class SceneHooks {
public:
    // A component listener a system keeps on every scene's registry.
    struct ListenerRow {
        ComponentSignal& (*Signal)(Registry&);
        ComponentListenerFn Function;
        bool Physics = false;   // editor scenes never run, so they keep no physics world in step
        bool KeptToEnd = false; // stays until the registry goes; no signal fires after the entities are destroyed
    };
    template <typename T>
    static ComponentSignal& ConstructSignal(Registry& registry) { return registry.OnConstruct<T>(); }
    template <typename T>
    static ComponentSignal& DestroySignal(Registry& registry) { return registry.OnDestroy<T>(); }
    static void AddListenerRow(const ListenerRow& row);
    static const std::vector<ListenerRow>& GetListenerRows();

    // Makes the system's record of a new scene; the returned slot names it in Scene::GetSystemRecord.
    using RecordMaker = std::unique_ptr<SceneSystemRecord> (*)(Scene& scene);
    static size_t AddRecordMaker(RecordMaker maker);
    static const std::vector<RecordMaker>& GetRecordMakers();

    // The outermost destruction of a running scene's entity, before anything of it goes; withDescendants
    // unless its children are kept.
    using EntityDestroyingFn = void (*)(Scene& scene, Entity entity, bool withDescendants);
    static void AddEntityDestroying(EntityDestroyingFn function);
    static const std::vector<EntityDestroyingFn>& GetEntityDestroying();

    // A scene is gone: its entities are destroyed and its listeners disconnected.
    using SceneDestroyedFn = void (*)(UUID sceneID);
    static void AddSceneDestroyed(SceneDestroyedFn function);
    static const std::vector<SceneDestroyedFn>& GetSceneDestroyed();

    // A block of the scene file's top-level map that a system owns, written after the entities and read
    // when its key is present.
    struct FileBlock {
        const char* Key;
        void (*Write)(YAML::Emitter& out, Scene& scene); // writes the key and its value
        void (*Read)(const YAML::Node& block, Scene& scene);
    };
    static void AddFileBlock(const FileBlock& block);
    static const std::vector<FileBlock>& GetFileBlocks();

    // A prefab copy with a script: the script system gives it its field storage (from the source's) and, in a
    // running scene, its script instance.
    using ScriptStartFn = void (*)(PrefabManager& prefabs, Entity entity, Entity source);
    static void SetPrefabScriptStart(ScriptStartFn function);
    static ScriptStartFn GetPrefabScriptStart();

    // The steps of the scene file's reads and writes that the systems own, each list in installation order.
    // After entities are read (a scene file's or a prefab's), before the blocks read last: the MuJoCo
    // instances of the roots read without one.
    using SceneFn = void (*)(Scene& scene);
    static void AddEntitiesRead(SceneFn function);
    static const std::vector<SceneFn>& GetEntitiesRead();
    // After a scene file's entities and hierarchy are read, before its own blocks: the bone links from each
    // root, then the graph instances that follow the entities' meshes and MuJoCo instances.
    static void AddSceneFileRead(SceneFn function);
    static const std::vector<SceneFn>& GetSceneFileRead();
    // Before a scene is written: the graphs go to their start pose.
    static void AddSceneWriting(SceneFn function);
    static const std::vector<SceneFn>& GetSceneWriting();
    // After a prefab copy made an entity from its source, with the copy's children: its bone links, graph
    // inputs and MuJoCo instance.
    using PrefabCopyFn = void (*)(Scene& scene, Entity entity, Entity source);
    static void AddPrefabCopy(PrefabCopyFn function);
    static const std::vector<PrefabCopyFn>& GetPrefabCopy();

    // A scene file's observer settings were read (the recorders check their tools).
    using ObserverConfigReadFn = void (*)(const ObserverConfig& config);
    static void AddObserverConfigRead(ObserverConfigReadFn function);
    static const std::vector<ObserverConfigReadFn>& GetObserverConfigRead();

    // Whether the systems installed their hooks; a scene made before that would miss their parts.
    static bool IsInstalled();
    static void MarkInstalled();
};

} // namespace Tovin
