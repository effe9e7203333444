using System;
using Tovin;

namespace Sandbox
{
    // Reports, at its 50th update, how far its animation graph has bent the elbow (about Z) and the graph's
    // "Speed" input (0 while the component has no graph).
    public class Waver : Entity
    {
        private int m_Updates;

        protected override void OnUpdate(float ts)
        {
            if (++m_Updates != 50)
                return;
            float degrees = Scene.FindEntityByTag("Elbow").Rotation.Z * 180.0f / MathF.PI;
            float speed = GetComponent<AnimationComponent>().GetInputFloat("Speed");
            Log.Info(FormattableString.Invariant($"Waver elbow {degrees:F1} degrees, speed {speed:F1}"));
        }
    }
}
