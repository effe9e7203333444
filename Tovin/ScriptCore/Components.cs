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
    public partial class AnimationComponent : Component { }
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
