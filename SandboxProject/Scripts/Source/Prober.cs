using System;
using Tovin;

namespace Sandbox
{
    // Probes the physics and MuJoCo worlds once, in its first update (the bodies are in the worlds by then):
    // a ray down from the crate past the crate itself, an impulse that lifts the crate straight up, and the
    // pendulum's hinge looked up by name.
    public class Prober : Entity
    {
        private bool m_Probed;

        protected override void OnUpdate(float ts)
        {
            if (m_Probed)
                return;
            m_Probed = true;

            Entity crate = Scene.FindEntityByTag("Crate3D");
            var down = new RaycastQuery
            {
                Origin = crate.Translation,
                Direction = new Vector3(0.0f, -1.0f, 0.0f),
                MaxDistance = 20.0f,
                ExcludedEntities = new[] { crate.ID },
            };
            string below = Physics.CastRay(down, out SceneQueryHit hit) ? new Entity(hit.HitEntity).Tag : "nothing";

            var body = crate.GetComponent<RigidBodyComponent>();
            body.AddForce(new Vector3(0.0f, 2.0f, 0.0f), ForceMode.Impulse);
            bool moving = body.LinearVelocity.Y > 0.0f;

            var pendulum = Scene.FindEntityByTag("Pendulum").GetComponent<MujocoSceneComponent>();
            int hinge = pendulum.GetJointID("hinge");
            int address = hinge >= 0 ? pendulum.GetJointQposAdr((uint)hinge) : -1;
            Log.Info($"Prober ray hit {below}, crate moving {moving}, hinge at {address}");
        }
    }
}
