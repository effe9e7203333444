namespace Tovin
{
    // The engine components a script names by class: Entity.AddComponent<T>, HasComponent<T> and
    // RemoveComponent<T> pass the class's type id, under which the engine registered the component.
    public abstract class Component
    {
        public Entity Entity { get; internal set; }
    }

    public class TransformComponent : Component { }
    public class TagComponent : Component { }
    // The engine's submesh component.
    public class MeshComponent : Component { }
    public class StaticMeshComponent : Component { }
    public class AnimationComponent : Component { }
    public class RobotControllerComponent : Component { }
    public class ScriptComponent : Component { }
    public class CameraComponent : Component { }
    public class DirectionalLightComponent : Component { }
    public class PointLightComponent : Component { }
    public class SpotLightComponent : Component { }
    public class SkyLightComponent : Component { }
    public class TileRendererComponent : Component { }
    public class SpriteRendererComponent : Component { }
    public class RigidBody2DComponent : Component { }
    public class BoxCollider2DComponent : Component { }
#if !TV_CORE_WITHOUT_RIGIDBODY
    public class RigidBodyComponent : Component { }
#endif
    public class BoxColliderComponent : Component { }
    public class SphereColliderComponent : Component { }
    public class CapsuleColliderComponent : Component { }
    public class MeshColliderComponent : Component { }
    public class CharacterControllerComponent : Component { }
#if !TV_CORE_WITHOUT_TEXT
    public class TextComponent : Component { }
#endif
    public class TaskComponent : Component { }
    public class MujocoSceneComponent : Component { }
    public class AudioListenerComponent : Component { }
    public class AudioComponent : Component { }
}
