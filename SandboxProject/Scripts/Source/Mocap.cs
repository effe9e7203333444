using System;
using Tovin;

namespace Sandbox
{
    // Loads the sample's reference motion into a one-agent robot manager when the scene starts and logs
    // what frame 25 holds: a joint, a body's position and its rotation.
    public class Mocap : Entity
    {
        protected override void OnCreate()
        {
            RobotManager manager = RobotManager.Create(1);
            if (manager == null)
            {
                Log.Error("Mocap: no robot manager");
                return;
            }
            RobotAgent agent = manager.GetAgent(0);
            int frames = agent.SetupDataset("Motions/Wave.parquet");
            var joints = new float[2];
            agent.GetDatasetJointPositions(25, joints);
            Vector3 position = agent.GetDatasetBodyPosition(25, 2);
            Quaternion rotation = agent.GetDatasetBodyRotation(25, 2);
            Log.Info(FormattableString.Invariant(
                $"Mocap {frames} frames; frame 25: joint 1 {joints[1]:F4}, body 2 at ({position.X:F3}, {position.Y:F3}, {position.Z:F3}), rotation ({rotation.X:F3}, {rotation.Y:F3}, {rotation.Z:F3}, {rotation.W:F3})"));
            manager.Destroy();
        }
    }
}
