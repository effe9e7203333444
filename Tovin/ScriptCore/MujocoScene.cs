using System;
using System.Runtime.CompilerServices;

namespace Tovin
{
    // The entity's MuJoCo simulation: names, joints, bodies, sites, contacts and actuators of its live
    // instance. Without one the reads give their defaults (-1, 0, zero vectors, identity, false). engineFrame
    // turns MuJoCo's vectors into the engine's axes (without the scene root's offset).
    public partial class MujocoSceneComponent
    {
        public unsafe int GetActuator(string name) =>
            NativeString.Pass(name, text => InternalCalls.MujocoSceneComponent_GetActuator(Entity.ID, text));
        public unsafe double GetActuatorValue(int actuatorID) =>
            InternalCalls.MujocoSceneComponent_Actuator_GetValue(Entity.ID, actuatorID);
        public unsafe void SetActuatorValue(int actuatorID, double value) =>
            InternalCalls.MujocoSceneComponent_Actuator_SetValue(Entity.ID, actuatorID, value);
        // false hands the actuator to scripts; true gives it back to the joint-state targets.
        public unsafe void SetActuatorIK(int actuatorID, bool useIK) =>
            InternalCalls.MujocoSceneComponent_Actuator_SetIK(Entity.ID, actuatorID, useIK ? 1 : 0);
        public unsafe bool ActuatorUsesIK(int actuatorID) =>
            InternalCalls.MujocoSceneComponent_Actuator_UsesIK(Entity.ID, actuatorID) != 0;

        public unsafe int GetBodyID(string name) =>
            NativeString.Pass(name, text => InternalCalls.MujocoSceneComponent_GetBodyID(Entity.ID, text));
        public unsafe int GetJointID(string name) =>
            NativeString.Pass(name, text => InternalCalls.MujocoSceneComponent_GetJointID(Entity.ID, text));
        public unsafe int GetGeomID(string name) =>
            NativeString.Pass(name, text => InternalCalls.MujocoSceneComponent_GetGeomID(Entity.ID, text));
        public unsafe int GetSiteID(string name) =>
            NativeString.Pass(name, text => InternalCalls.MujocoSceneComponent_GetSiteID(Entity.ID, text));

        public unsafe int FreeJointID => InternalCalls.MujocoSceneComponent_GetFreeJointID(Entity.ID);
        public unsafe int GetJointQposAdr(uint joint) => InternalCalls.MujocoSceneComponent_GetJointQposAdr(Entity.ID, joint);
        public unsafe int GetJointQvelAdr(uint joint) => InternalCalls.MujocoSceneComponent_GetJointQvelAdr(Entity.ID, joint);

        // By qpos / qvel address, not by joint number.
        public unsafe float GetJointPosition(uint index) => InternalCalls.MujocoSceneComponent_GetJointPosition(Entity.ID, index);
        public unsafe float GetJointVelocity(uint index) => InternalCalls.MujocoSceneComponent_GetJointVelocity(Entity.ID, index);

        // values[i] := the value at indices[i] (0 past the end); values must hold at least indices.Length.
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public unsafe void GetJointPositions(uint[] indices, float[] values) => ReadJoints(indices, values, false);
        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        public unsafe void GetJointVelocities(uint[] indices, float[] values) => ReadJoints(indices, values, true);

        [MethodImpl(MethodImplOptions.AggressiveInlining)]
        private unsafe void ReadJoints(uint[] indices, float[] values, bool velocities)
        {
            if (indices == null || values == null || values.Length < indices.Length)
                ThrowUnfit(indices, values);
            fixed (uint* from = indices)
            fixed (float* to = values)
            {
                if (velocities)
                    InternalCalls.MujocoSceneComponent_GetJointVelocities(Entity.ID, from, indices.Length, to);
                else
                    InternalCalls.MujocoSceneComponent_GetJointPositions(Entity.ID, from, indices.Length, to);
            }
        }

        private static void ThrowUnfit(uint[] indices, float[] values)
        {
            if (indices == null)
                throw new ArgumentNullException(nameof(indices));
            throw new ArgumentException($"holds {values?.Length ?? 0} values for {indices.Length} indices", nameof(values));
        }

        // The free joint's pose in the first keyframe, else in the model; MuJoCo frame.
        public unsafe Vector3 GetDefaultFreeJointPosition(uint joint)
        {
            Vector3 value = default;
            InternalCalls.MujocoSceneComponent_GetDefaultFreeJointPosition(Entity.ID, joint, &value);
            return value;
        }

        public unsafe Quaternion GetDefaultFreeJointQuaternion(uint joint)
        {
            Quaternion value = Quaternion.Identity;
            InternalCalls.MujocoSceneComponent_GetDefaultFreeJointQuaternion(Entity.ID, joint, &value);
            return value;
        }

        public unsafe Vector3 GetPosition(int body, bool engineFrame = true)
        {
            Vector3 value = default;
            InternalCalls.MujocoSceneComponent_GetPosition(Entity.ID, body, &value, engineFrame ? 1 : 0);
            return value;
        }

        public unsafe Quaternion GetOrientation(int body, bool engineFrame = true)
        {
            Quaternion value = Quaternion.Identity;
            InternalCalls.MujocoSceneComponent_GetOrientation(Entity.ID, body, &value, engineFrame ? 1 : 0);
            return value;
        }

        // The world velocity of the body's origin.
        public unsafe Vector3 GetVelocity(int body, bool engineFrame = true)
        {
            Vector3 value = default;
            InternalCalls.MujocoSceneComponent_GetVelocity(Entity.ID, body, &value, engineFrame ? 1 : 0);
            return value;
        }

        public unsafe Vector3 GetAngularVelocity(int body, bool engineFrame = true)
        {
            Vector3 value = default;
            InternalCalls.MujocoSceneComponent_GetAngularVelocity(Entity.ID, body, &value, engineFrame ? 1 : 0);
            return value;
        }

        public unsafe Vector3 GetSitePositionMj(int site)
        {
            Vector3 value = default;
            InternalCalls.MujocoSceneComponent_GetSitePositionMj(Entity.ID, site, &value);
            return value;
        }

        public unsafe Vector3 GetSiteLinearVelocityMj(int site)
        {
            Vector3 value = default;
            InternalCalls.MujocoSceneComponent_GetSiteLinearVelocityMj(Entity.ID, site, &value);
            return value;
        }

        // The scene root's world translation.
        public unsafe Vector3 SceneTranslation
        {
            get { Vector3 value = default; InternalCalls.MujocoSceneComponent_GetSceneTranslation(Entity.ID, &value); return value; }
        }

        // Turns engine axes into MuJoCo's.
        public unsafe Quaternion AxisTvToMj
        {
            get { Quaternion value = Quaternion.Identity; InternalCalls.MujocoSceneComponent_GetAxisTvToMj(Entity.ID, &value); return value; }
        }

        // The summed magnitudes of the solver forces of the geom's contacts.
        public unsafe float GetGeomContactForce(int geom) => InternalCalls.MujocoSceneComponent_GetGeomContactForce(Entity.ID, geom);
        public unsafe bool IsGeomInContact(int geom) => InternalCalls.MujocoSceneComponent_IsGeomInContact(Entity.ID, geom) != 0;

        // Whether a geom other than the feet touches the world body.
        public unsafe bool HasNonFootGroundContact(int[] footGeoms)
        {
            fixed (int* feet = footGeoms)
                return InternalCalls.MujocoSceneComponent_HasNonFootGroundContact(Entity.ID, feet, footGeoms?.Length ?? 0) != 0;
        }

        // While true the joint-state targets do not reach the controls.
        public unsafe bool ControlledManually
        {
            get => InternalCalls.MujocoSceneComponent_IsControlledManually(Entity.ID) != 0;
            set => InternalCalls.MujocoSceneComponent_SetControlledManually(Entity.ID, value ? 1 : 0);
        }

        // Places the body at a MuJoCo-frame pose (a free body at rest); persistent keeps it there.
        public unsafe void WeldBody(uint body, Vector3 position, Quaternion rotation, bool persistent = false) =>
            InternalCalls.MujocoSceneComponent_WeldBody(Entity.ID, body, &position, &rotation, persistent ? 1 : 0);
        public unsafe void UnweldBody(int body) => InternalCalls.MujocoSceneComponent_UnweldBody(Entity.ID, body);
    }
}
