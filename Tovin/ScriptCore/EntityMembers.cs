using System;

namespace Tovin
{
    // What a script reads and changes of an entity through the engine: its name, place in the hierarchy
    // and transform. Each member calls the engine as it is; the engine reports an entity that is gone.
    public partial class Entity
    {
        public unsafe string Tag
        {
            get => InternalCalls.TagComponent_GetTag(ID).Take();
            set => NativeString.Pass(value, text => InternalCalls.TagComponent_SetTag(ID, text));
        }

        // Null for an entity without a parent. Setting it keeps the local transform; null unparents and
        // keeps the world placement.
        public unsafe Entity Parent
        {
            get
            {
                ulong parent = InternalCalls.Entity_GetParent(ID);
                return parent == 0 ? null : new Entity(parent);
            }
            set => SetParent(value);
        }

        public unsafe void SetParent(Entity parent) => InternalCalls.Entity_SetParent(ID, parent?.ID ?? 0);

        public unsafe Entity[] Children => ToEntities(InternalCalls.Entity_GetChildren(ID));

        public unsafe bool IsValid() => InternalCalls.Scene_IsEntityValid(ID) != 0;

        // Euler angles in radians.
        public unsafe Vector3 Rotation
        {
            get { Vector3 value = default; InternalCalls.TransformComponent_GetRotation(ID, &value); return value; }
            set => InternalCalls.TransformComponent_SetRotation(ID, &value);
        }

        public unsafe Quaternion RotationQuat
        {
            get { Quaternion value = default; InternalCalls.TransformComponent_GetRotationQuat(ID, &value); return value; }
            set => InternalCalls.TransformComponent_SetRotationQuat(ID, &value);
        }

        // Stored alone: the entity's body keeps its scale until another transform write moves it.
        public unsafe Vector3 Scale
        {
            get { Vector3 value = default; InternalCalls.TransformComponent_GetScale(ID, &value); return value; }
            set => InternalCalls.TransformComponent_SetScale(ID, &value);
        }

        public unsafe Transform Transform
        {
            get { Transform value = default; InternalCalls.TransformComponent_GetTransform(ID, &value); return value; }
            set => InternalCalls.TransformComponent_SetTransform(ID, &value);
        }

        public unsafe Matrix4 TransformMatrix
        {
            get { Matrix4 value = default; InternalCalls.TransformComponent_GetTransformMatrix(ID, &value); return value; }
            set => InternalCalls.TransformComponent_SetTransformMatrix(ID, &value);
        }

        public unsafe Vector3 WorldTranslation
        {
            get { Vector3 value = default; InternalCalls.TransformComponent_GetWorldTranslation(ID, &value); return value; }
            set => InternalCalls.TransformComponent_SetWorldTranslation(ID, &value);
        }

        public unsafe Vector3 WorldRotation
        {
            get { Vector3 value = default; InternalCalls.TransformComponent_GetWorldRotation(ID, &value); return value; }
            set => InternalCalls.TransformComponent_SetWorldRotation(ID, &value);
        }

        public unsafe Quaternion WorldRotationQuat
        {
            get { Quaternion value = default; InternalCalls.TransformComponent_GetWorldRotationQuat(ID, &value); return value; }
            set => InternalCalls.TransformComponent_SetWorldRotationQuat(ID, &value);
        }

        public unsafe Vector3 WorldScale
        {
            get { Vector3 value = default; InternalCalls.TransformComponent_GetWorldScale(ID, &value); return value; }
            set => InternalCalls.TransformComponent_SetWorldScale(ID, &value);
        }

        public unsafe Transform WorldTransform
        {
            get { Transform value = default; InternalCalls.TransformComponent_GetWorldSpaceTransform(ID, &value); return value; }
            set => InternalCalls.TransformComponent_SetWorldSpaceTransform(ID, &value);
        }

        public unsafe Matrix4 WorldTransformMatrix
        {
            get { Matrix4 value = default; InternalCalls.TransformComponent_GetWorldTransformMatrix(ID, &value); return value; }
            set => InternalCalls.TransformComponent_SetWorldTransformMatrix(ID, &value);
        }

        internal static Entity[] ToEntities(NativeArray ids) => Array.ConvertAll(ids.Take<ulong>(), id => new Entity(id));
    }
}
