namespace Tovin
{
    // The engine components a script names by class: Entity.AddComponent<T>, HasComponent<T> and
    // RemoveComponent<T> pass the class's type id, under which the engine registered the component. The
    // properties that read and write one field each are generated beside Tovin.InternalCalls.
    public abstract class Component
    {
        public Entity Entity { get; internal set; }
    }

    public partial class TransformComponent : Component { }
    public partial class TagComponent : Component { }
    // The engine's submesh component.
    public partial class MeshComponent : Component { }
    public partial class StaticMeshComponent : Component { }
    // The entity's animation graph: its inputs by name, its input events and the root motion of the last
    // evaluated pose. Without a graph the reads give their defaults (false, 0, zero vector, identity).
    public partial class AnimationComponent : Component
    {
        public unsafe bool GetInputBool(string name) =>
            InternalCalls.AnimationComponent_GetInputBool(Entity.ID, Identifier.Get(name)) != 0;
        public unsafe void SetInputBool(string name, bool value) =>
            InternalCalls.AnimationComponent_SetInputBool(Entity.ID, Identifier.Get(name), value ? 1 : 0);
        public unsafe int GetInputInt(string name) => InternalCalls.AnimationComponent_GetInputInt(Entity.ID, Identifier.Get(name));
        public unsafe void SetInputInt(string name, int value) =>
            InternalCalls.AnimationComponent_SetInputInt(Entity.ID, Identifier.Get(name), value);
        public unsafe float GetInputFloat(string name) =>
            InternalCalls.AnimationComponent_GetInputFloat(Entity.ID, Identifier.Get(name));
        public unsafe void SetInputFloat(string name, float value) =>
            InternalCalls.AnimationComponent_SetInputFloat(Entity.ID, Identifier.Get(name), value);
        public unsafe Vector3 GetInputVector3(string name)
        {
            Vector3 value = new Vector3(0.0f, 0.0f, 0.0f);
            InternalCalls.AnimationComponent_GetInputVector3(Entity.ID, Identifier.Get(name), &value);
            return value;
        }
        public unsafe void SetInputVector3(string name, Vector3 value) =>
            InternalCalls.AnimationComponent_SetInputVector3(Entity.ID, Identifier.Get(name), &value);
        // Runs the graph input event's handlers at once.
        public unsafe void SetInputTrigger(string name) =>
            InternalCalls.AnimationComponent_SetInputTrigger(Entity.ID, Identifier.Get(name));
        public unsafe Transform GetRootMotion()
        {
            Transform motion = new Transform { Scale = new Vector3(1.0f, 1.0f, 1.0f) };
            InternalCalls.AnimationComponent_GetRootMotion(Entity.ID, &motion);
            return motion;
        }
    }
    public partial class RobotControllerComponent : Component { }
    public partial class ScriptComponent : Component { }
    public partial class CameraComponent : Component { }
    public partial class DirectionalLightComponent : Component { }
    public partial class PointLightComponent : Component { }
    public partial class SpotLightComponent : Component { }
    public partial class SkyLightComponent : Component { }
    public partial class TileRendererComponent : Component { }
    public partial class SpriteRendererComponent : Component { }
    public partial class RigidBody2DComponent : Component { }
    public partial class BoxCollider2DComponent : Component { }
#if !TV_CORE_WITHOUT_RIGIDBODY
    public partial class RigidBodyComponent : Component { }
#endif
    public partial class BoxColliderComponent : Component { }
    public partial class SphereColliderComponent : Component { }
    public partial class CapsuleColliderComponent : Component { }
    public partial class MeshColliderComponent : Component { }
    public partial class CharacterControllerComponent : Component { }
#if !TV_CORE_WITHOUT_TEXT
    public partial class TextComponent : Component { }
#endif
    public partial class TaskComponent : Component { }
    public partial class MujocoSceneComponent : Component { }
    public partial class AudioListenerComponent : Component { }
    public partial class AudioComponent : Component { }
}
