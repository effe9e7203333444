namespace Tovin
{
    // The policy that drives the robot and the named values it reads. Sends go to the policy node that the
    // command target names (the primary one by default); reads come from the primary node. "IsActive",
    // "PolicyId", "BaseX", "BaseZ" and "BaseYaw" read the node's own state.
    public static class Command
    {
        // A descriptor path below the assets, or a name of the project's policy registry.
        public static unsafe void Policy(string policy) => NativeString.Pass(policy, p => InternalCalls.Command_Policy(p));
        // A second policy over part of the body; an empty name removes it.
        public static unsafe void OverlayPolicy(string policy) =>
            NativeString.Pass(policy, p => InternalCalls.Command_OverlayPolicy(p));
        // Sends go to the overlay node while its loaded policy is this one; an empty name restores the primary.
        public static unsafe void SetCommandTarget(string policy) =>
            NativeString.Pass(policy, p => InternalCalls.Command_SetCommandTarget(p));

        public static unsafe void SetIKOverlayEnabled(bool enabled) => InternalCalls.Command_SetIKOverlayEnabled(enabled ? 1 : 0);
        public static unsafe void AddIK(string chain) => NativeString.Pass(chain, c => InternalCalls.Command_AddIK(c));
        public static unsafe void RemoveIK(string chain) => NativeString.Pass(chain, c => InternalCalls.Command_RemoveIK(c));

        public static unsafe void Send(string name, float value) =>
            NativeString.Pass(name, n => InternalCalls.Command_SendFloat(n, value));
        public static unsafe void Send(string name, bool value) =>
            NativeString.Pass(name, n => InternalCalls.Command_SendBool(n, value ? 1 : 0));
        public static unsafe void Send(string name, int value) =>
            NativeString.Pass(name, n => InternalCalls.Command_SendInt(n, value));
        public static unsafe void Send(string name, uint value) =>
            NativeString.Pass(name, n => InternalCalls.Command_SendUInt(n, value));
        public static unsafe void Send(string name, Vector2 value)
        {
            NativeString n = NativeString.From(name);
            try { InternalCalls.Command_SendVector2(n, &value); }
            finally { n.Free(); }
        }
        public static unsafe void Send(string name, Vector3 value)
        {
            NativeString n = NativeString.From(name);
            try { InternalCalls.Command_SendVector3(n, &value); }
            finally { n.Free(); }
        }
        public static unsafe void Send(string name, Vector4 value)
        {
            NativeString n = NativeString.From(name);
            try { InternalCalls.Command_SendVector4(n, &value); }
            finally { n.Free(); }
        }
        public static unsafe void Send(string name, string value) =>
            NativeString.Pass(name, n => NativeString.Pass(value, v => InternalCalls.Command_SendString(n, v)));

        public static unsafe bool GetBool(string name) => NativeString.Pass(name, n => InternalCalls.Command_GetBool(n) != 0);
        public static unsafe float GetFloat(string name) => NativeString.Pass(name, n => InternalCalls.Command_GetFloat(n));
        public static unsafe int GetInt(string name) => NativeString.Pass(name, n => InternalCalls.Command_GetInt(n));
        public static unsafe uint GetUInt(string name) => NativeString.Pass(name, n => InternalCalls.Command_GetUInt(n));
        public static unsafe Vector2 GetVector2(string name)
        {
            Vector2 value = default;
            NativeString n = NativeString.From(name);
            try { InternalCalls.Command_GetVector2(n, &value); }
            finally { n.Free(); }
            return value;
        }
        public static unsafe Vector3 GetVector3(string name)
        {
            Vector3 value = default;
            NativeString n = NativeString.From(name);
            try { InternalCalls.Command_GetVector3(n, &value); }
            finally { n.Free(); }
            return value;
        }
        public static unsafe string GetString(string name) =>
            NativeString.Pass(name, n => InternalCalls.Command_GetString(n).Take());
    }
}
