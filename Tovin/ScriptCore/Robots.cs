namespace Tovin
{
    // A fixed set of script-driven robots. Create it with the number of agents, give each agent its joint
    // handles and buffers, then Setup registers them with the robot environment (RobotEnv needs that).
    // The manager lives until Destroy.
    public sealed class RobotManager
    {
        public ulong Handle { get; private set; }

        private RobotManager(ulong handle) { Handle = handle; }

        // Null when the engine could not make it.
        public static unsafe RobotManager Create(int agentCount)
        {
            ulong handle = InternalCalls.RobotManager_Create(agentCount);
            return handle == 0 ? null : new RobotManager(handle);
        }

        public unsafe void Setup() => InternalCalls.RobotManager_Setup(Handle);

        public unsafe void Destroy()
        {
            InternalCalls.RobotManager_Destroy(Handle);
            Handle = 0;
        }

        public RobotAgent GetAgent(int index) => new RobotAgent(Handle, index);
    }

    // One agent of a manager, by index; an index the manager does not have reads as empty and ignores writes.
    public readonly struct RobotAgent
    {
        private readonly ulong m_Manager;
        public int Index { get; }

        internal RobotAgent(ulong manager, int index)
        {
            m_Manager = manager;
            Index = index;
        }

        // Resizes the buffers; values already there are kept, new ones are 0.
        public unsafe void InitializeBuffers(int observationSize, int actionSize) =>
            InternalCalls.RobotAgent_InitializeBuffers(m_Manager, Index, observationSize, actionSize);

        public unsafe bool IsPolicyLoaded => InternalCalls.RobotAgent_IsPolicyLoaded(m_Manager, Index) != 0;

        // A copy of the observation buffer.
        public unsafe float[] ObservationBuffer => InternalCalls.RobotAgent_GetObservationBuffer(m_Manager, Index).Take<float>();

        // The MuJoCo ids of the agent's base free joint and, per joint, its actuator, qpos and dof addresses;
        // second, third and defaults are kept for the script.
        public unsafe void SetJointHandles(int freeJoint, int second, int third, int[] actuators, int[] positionAddresses,
                                           int[] velocityAddresses, float[] defaults = null)
        {
            fixed (int* a = actuators, p = positionAddresses, v = velocityAddresses)
            fixed (float* d = defaults)
            {
                NativeArray na = Physics.Borrow(a, actuators), np = Physics.Borrow(p, positionAddresses),
                    nv = Physics.Borrow(v, velocityAddresses);
                InternalCalls.RobotAgent_SetJointHandles(m_Manager, Index, freeJoint, second, third, &na, &np, &nv, d,
                                                         defaults?.Length ?? 0);
            }
        }

        // Loads a recorded motion from a Parquet file (relative paths name a file of the project's assets) and
        // returns its frame count: 0 when the file could not be read, -1 for an index the manager does not have.
        public unsafe int SetupDataset(string path)
        {
            ulong manager = m_Manager;
            int index = Index;
            return NativeString.Pass(path, p => InternalCalls.CommandManager_SetupDataset(manager, index, p));
        }

        // Body poses and velocities of a frame of the motion; zero (the identity rotation) outside it.
        public unsafe Vector3 GetDatasetBodyPosition(int frame, int body)
        {
            Vector3 value;
            InternalCalls.CommandManager_GetDatasetMotionPosW(m_Manager, Index, frame, body, &value);
            return value;
        }

        public unsafe Quaternion GetDatasetBodyRotation(int frame, int body)
        {
            Quaternion value;
            InternalCalls.CommandManager_GetDatasetMotionQuatW(m_Manager, Index, frame, body, &value);
            return value;
        }

        public unsafe Vector3 GetDatasetBodyLinearVelocity(int frame, int body)
        {
            Vector3 value;
            InternalCalls.CommandManager_GetDatasetMotionLinVelW(m_Manager, Index, frame, body, &value);
            return value;
        }

        public unsafe Vector3 GetDatasetBodyAngularVelocity(int frame, int body)
        {
            Vector3 value;
            InternalCalls.CommandManager_GetDatasetMotionAngVelW(m_Manager, Index, frame, body, &value);
            return value;
        }

        // Copies the frame's joint positions (velocities) into the destination, as many as both hold.
        public unsafe void GetDatasetJointPositions(int frame, float[] destination)
        {
            fixed (float* d = destination)
                InternalCalls.CommandManager_GetDatasetMotionJointPos(m_Manager, Index, frame, d, destination?.Length ?? 0);
        }

        public unsafe void GetDatasetJointVelocities(int frame, float[] destination)
        {
            fixed (float* d = destination)
                InternalCalls.CommandManager_GetDatasetMotionJointVel(m_Manager, Index, frame, d, destination?.Length ?? 0);
        }
    }

    // ONNX policies by name, each run over a batch of observation rows at a time.
    public static class Policy
    {
        // Loads the model file once under name; a name already loaded keeps its model (true).
        public static unsafe bool Load(string name, string path, int observationSize, int actionSize) =>
            NativeString.Pass(name, n => NativeString.Pass(path, p => InternalCalls.Policy_Load(n, p, observationSize, actionSize) != 0));

        // Row b of actions gets the policy's actions for row b of observations; both arrays must hold batch
        // rows of the sizes the policy was loaded with.
        public static unsafe void BatchInference(string name, float[] observations, float[] actions, int batch)
        {
            NativeString n = NativeString.From(name);
            try
            {
                fixed (float* o = observations, a = actions)
                    InternalCalls.Policy_BatchInference(n, o, observations?.Length ?? 0, a, actions?.Length ?? 0, batch);
            }
            finally { n.Free(); }
        }
    }

    // Controls and resets of a set-up manager's robots in the MuJoCo scene of sceneRoot.
    public static class RobotEnv
    {
        // The control of actuators[i] := values[i], within the actuator's range where the model limits it.
        public static unsafe void ApplyControls(Entity sceneRoot, RobotManager manager, int[] actuators, float[] values)
        {
            fixed (int* a = actuators)
            fixed (float* v = values)
            {
                NativeArray na = Physics.Borrow(a, actuators), nv = Physics.Borrow(v, values);
                InternalCalls.RobotEnv_ApplyControls(sceneRoot.ID, manager?.Handle ?? 0, &na, &nv);
            }
        }

        // Puts the agents (agentIndices, or 0 up to agentCount) at the given engine-space base states and joint
        // values; agent c's joint values start at jointOffsets[c]. Agents whose entries the arrays do not hold
        // are refused.
        public static unsafe void Reset(Entity sceneRoot, RobotManager manager, Vector3[] positions, Quaternion[] rotations,
                                        Vector3[] linearVelocities, Vector3[] angularVelocities, float[] jointPositions,
                                        float[] jointVelocities, int[] jointCounts, int[] jointOffsets, int agentCount,
                                        int[] agentIndices = null)
        {
            fixed (Vector3* p = positions, lv = linearVelocities, av = angularVelocities)
            fixed (Quaternion* r = rotations)
            fixed (float* jp = jointPositions, jv = jointVelocities)
            fixed (int* jc = jointCounts, jo = jointOffsets, ai = agentIndices)
            {
                NativeArray np = Physics.Borrow(p, positions), nr = Physics.Borrow(r, rotations),
                    nlv = Physics.Borrow(lv, linearVelocities), nav = Physics.Borrow(av, angularVelocities),
                    njp = Physics.Borrow(jp, jointPositions), njv = Physics.Borrow(jv, jointVelocities),
                    njc = Physics.Borrow(jc, jointCounts), njo = Physics.Borrow(jo, jointOffsets),
                    nai = Physics.Borrow(ai, agentIndices);
                InternalCalls.RobotEnv_Reset(sceneRoot.ID, manager?.Handle ?? 0, &np, &nr, &nlv, &nav, &njp, &njv, &njc,
                                             &njo, agentCount, &nai);
            }
        }
    }
}
