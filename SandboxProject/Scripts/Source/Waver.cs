using System;
using Tovin;

namespace Sandbox
{
    // Starts its graph's "Wave" at its 10th update and reports how far the elbow is bent (about Z) at rest
    // before it (update 9), one second into the wave (update 60) and back at rest after it (update 115).
    public class Waver : Entity
    {
        private int m_Updates;

        protected override void OnUpdate(float ts)
        {
            ++m_Updates;
            if (m_Updates == 10)
                GetComponent<AnimationComponent>().SetInputTrigger("Wave");
            if (m_Updates != 9 && m_Updates != 60 && m_Updates != 115)
                return;
            // To a tenth of a degree; adding 0 turns a rounded -0 into 0.
            float degrees = MathF.Round(Scene.FindEntityByTag("Elbow").Rotation.Z * 180.0f / MathF.PI, 1) + 0.0f;
            Log.Info(FormattableString.Invariant($"Waver elbow {degrees:F1} degrees"));
        }
    }
}
