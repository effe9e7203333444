namespace Tovin
{
    // The active scene's entities. Entities made or instantiated here receive OnCreate from the engine.
    public partial class Scene
    {
        public static unsafe Entity CreateEntity(string name = "") =>
            ToEntity(NativeString.Pass(name, text => InternalCalls.Scene_CreateEntity(text)));

        // Null when no entity has exactly this tag.
        public static unsafe Entity FindEntityByTag(string tag) =>
            ToEntity(NativeString.Pass(tag, text => InternalCalls.Scene_FindEntityByTag(text)));

        public static unsafe bool IsEntityValid(ulong id) => InternalCalls.Scene_IsEntityValid(id) != 0;

        // After the current update; until then the entity is still valid.
        public static unsafe void DestroyEntity(Entity entity) => InternalCalls.Scene_DestroyEntity(entity.ID);

        // At once, with their subtrees; the entity stays.
        public static unsafe void DestroyAllChildren(Entity entity) => InternalCalls.Scene_DestroyAllChildren(entity.ID);

        public static unsafe Entity[] GetEntities() => Entity.ToEntities(InternalCalls.Scene_GetEntities());
        public static unsafe Entity[] GetChildren(Entity entity) => Entity.ToEntities(InternalCalls.Scene_GetChildrenIDs(entity.ID));

        // Null when the prefab is no prefab asset.
        public static unsafe Entity InstantiatePrefab(Prefab prefab) => ToEntity(InternalCalls.Scene_InstantiatePrefab(prefab.Handle));
        public static unsafe Entity InstantiatePrefab(Prefab prefab, Vector3 translation) =>
            ToEntity(InternalCalls.Scene_InstantiatePrefabWithT(prefab.Handle, &translation));
        public static unsafe Entity InstantiatePrefab(Prefab prefab, Vector3 translation, Vector3 rotation) =>
            ToEntity(InternalCalls.Scene_InstantiatePrefabWithTR(prefab.Handle, &translation, &rotation));
        public static unsafe Entity InstantiatePrefab(Prefab prefab, Vector3 translation, Vector3 rotation, Vector3 scale) =>
            ToEntity(InternalCalls.Scene_InstantiatePrefabWithTRS(prefab.Handle, &translation, &rotation, &scale));
        public static unsafe Entity InstantiateChildPrefab(Entity parent, Prefab prefab) =>
            ToEntity(InternalCalls.Scene_InstantiateChildPrefab(parent.ID, prefab.Handle));
        public static unsafe Entity InstantiateChildPrefab(Entity parent, Prefab prefab, Vector3 translation) =>
            ToEntity(InternalCalls.Scene_InstantiateChildPrefabWithT(parent.ID, prefab.Handle, &translation));
        public static unsafe Entity InstantiateChildPrefab(Entity parent, Prefab prefab, Vector3 translation, Vector3 rotation) =>
            ToEntity(InternalCalls.Scene_InstantiateChildPrefabWithTR(parent.ID, prefab.Handle, &translation, &rotation));
        public static unsafe Entity InstantiateChildPrefab(Entity parent, Prefab prefab, Vector3 translation, Vector3 rotation,
                                                           Vector3 scale) =>
            ToEntity(InternalCalls.Scene_InstantiateChildPrefabWithTRS(parent.ID, prefab.Handle, &translation, &rotation, &scale));

        public static unsafe void SetTimeScale(float scale) => InternalCalls.Scene_SetTimeScale(scale);

        public static unsafe int SimulationMode
        {
            get => InternalCalls.Scene_GetSimulationMode();
            set => InternalCalls.Scene_SetSimulationMode(value);
        }

        private static Entity ToEntity(ulong id) => id == 0 ? null : new Entity(id);
    }

    // The current scene and the switch to another, which happens after the current frame.
    public static class SceneManager
    {
        // Whether a file lies at that path under the project's asset directory.
        public static unsafe bool IsSceneValid(string path) => NativeString.Pass(path, text => InternalCalls.SceneManager_IsSceneValid(text)) != 0;
        public static unsafe bool IsSceneValid(ulong handle) => InternalCalls.SceneManager_IsSceneIDValid(handle) != 0;
        public static unsafe void LoadScene(Scene scene) => InternalCalls.SceneManager_LoadScene(scene.Handle);
        public static unsafe void LoadScene(ulong handle) => InternalCalls.SceneManager_LoadSceneByID(handle);
        public static unsafe ulong CurrentSceneID => InternalCalls.SceneManager_GetCurrentSceneID();
        public static unsafe string CurrentSceneName => InternalCalls.SceneManager_GetCurrentSceneName().Take();
    }
}
