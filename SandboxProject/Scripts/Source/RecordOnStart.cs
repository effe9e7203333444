using System;
using Tovin;

namespace Sandbox
{
    // Starts the scene's recording session as soon as the scene runs, and ends its episode as a success once
    // the recorded arm (tag "RecordArm", whose motion graph moves both joints from rest to shoulder 0.5, elbow
    // 0.8 along a smooth 1 s path) has reached that pose and slowed there; the scene's episode limit ends it
    // as a failure otherwise.
    public class RecordOnStart : Entity
    {
        private const float ShoulderGoal = 0.5f;
        private const float ElbowGoal = 0.8f;
        private const float Tolerance = 0.05f; // the servos hold the links against gravity a little short
        private const float Still = 0.1f;      // rad/s

        private MujocoSceneComponent m_Arm;
        private uint[] m_Addresses;
        private uint[] m_VelocityAddresses;
        private readonly float[] m_Positions = new float[2];
        private readonly float[] m_Velocities = new float[2];
        private bool m_Ended;

        protected override void OnCreate()
        {
            Observer.StartRecording();
        }

        protected override void OnUpdate(float ts)
        {
            if (m_Ended)
                return;
            if (m_Addresses == null && !FindArm())
                return;
            m_Arm.GetJointPositions(m_Addresses, m_Positions);
            m_Arm.GetJointVelocities(m_VelocityAddresses, m_Velocities);
            if (Math.Abs(m_Positions[0] - ShoulderGoal) > Tolerance || Math.Abs(m_Positions[1] - ElbowGoal) > Tolerance ||
                Math.Abs(m_Velocities[0]) > Still || Math.Abs(m_Velocities[1]) > Still)
                return;
            m_Ended = true;
            Log.Info($"Recorded arm settled at ({m_Positions[0]:F3}, {m_Positions[1]:F3})");
            Observer.EndCurrentEpisode(true);
        }

        private bool FindArm()
        {
            m_Arm = Scene.FindEntityByTag("RecordArm").GetComponent<MujocoSceneComponent>();
            int shoulder = m_Arm.GetJointID("shoulder"), elbow = m_Arm.GetJointID("elbow");
            if (shoulder < 0 || elbow < 0)
                return false;
            m_Addresses = new[] { (uint)m_Arm.GetJointQposAdr((uint)shoulder), (uint)m_Arm.GetJointQposAdr((uint)elbow) };
            m_VelocityAddresses = new[] { (uint)m_Arm.GetJointQvelAdr((uint)shoulder), (uint)m_Arm.GetJointQvelAdr((uint)elbow) };
            return true;
        }
    }
}
