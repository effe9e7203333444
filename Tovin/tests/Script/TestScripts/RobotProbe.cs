using System.IO;
using Tovin;

namespace Game
{
    // A script's road through the robot calls: two agents over the two free arms, a batch policy whose
    // actions become the arms' controls, and resets.
    public static class RobotProbe
    {
        private static RobotManager s_Manager;
        private static float[] s_Actions;

        // The test puts the batch_linear model here.
        private static string ModelPath() => Path.Combine(Path.GetTempPath(), $"tovin-robot-{System.Environment.ProcessId}.onnx");

        // 1 when the manager was made and the policy loaded.
        public static int Drive(ulong sceneRoot)
        {
            s_Manager = RobotManager.Create(2);
            if (s_Manager == null)
                return 0;
            s_Manager.GetAgent(0).SetJointHandles(0, 0, 0, new[] { 0, 1 }, new[] { 7, 8 }, new[] { 6, 7 });
            s_Manager.GetAgent(1).SetJointHandles(3, 0, 0, new[] { 2, 3 }, new[] { 16, 17 }, new[] { 14, 15 });
            for (int i = 0; i < 2; i++)
                s_Manager.GetAgent(i).InitializeBuffers(45, 12);
            s_Manager.Setup();
            if (!Policy.Load("arms", ModelPath(), 45, 12))
                return 0;

            var observations = new float[2 * 45];
            for (int b = 0; b < 2; b++)
                for (int k = 0; k < 45; k++)
                    observations[b * 45 + k] = (k + b) % 9 - 4;
            s_Actions = new float[2 * 12];
            Policy.BatchInference("arms", observations, s_Actions, 2);
            // Each agent's first two actions drive its arm's two actuators.
            RobotEnv.ApplyControls(new Entity(sceneRoot), s_Manager, new[] { 0, 1, 2, 3 },
                                   new[] { s_Actions[0], s_Actions[1], s_Actions[12], s_Actions[13] });
            return 1;
        }

        public static float Action(ulong index) => s_Actions[index];

        // Agent 1's joint values would start at 2 and need two, of three given.
        public static void ResetShort(ulong sceneRoot)
        {
            var zero = new Vector3(0, 0, 0);
            RobotEnv.Reset(new Entity(sceneRoot), s_Manager, new[] { zero, zero }, new[] { Quaternion.Identity, Quaternion.Identity },
                           new[] { zero, zero }, new[] { zero, zero }, new[] { 0.5f, 0.25f, 0.125f }, new[] { 0f, 0f, 0f },
                           new[] { 2, 2 }, new[] { 0, 2 }, 2);
        }

        public static void Destroy() => s_Manager.Destroy();
    }
}
