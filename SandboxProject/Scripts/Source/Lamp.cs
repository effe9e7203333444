using Tovin;

namespace Sandbox
{
    // Dims its point light to half in its first update, sets the title's text (to the text it was authored
    // with, so the frame looks the same) and marks the lamp with one debug line down to the floor.
    public class Lamp : Entity
    {
        private bool m_Dimmed;

        protected override void OnUpdate(float ts)
        {
            if (m_Dimmed)
                return;
            m_Dimmed = true;

            var light = GetComponent<PointLightComponent>();
            light.Intensity /= 2.0f;

            var title = Scene.FindEntityByTag("Title").GetComponent<TextComponent>();
            title.Text = "Sandbox";

            Vector3 from = Translation;
            DebugRenderer.DrawLine(from, new Vector3(from.X, 0.0f, from.Z), new Vector4(1.0f, 0.8f, 0.6f, 1.0f));
            Log.Info($"Lamp intensity {light.Intensity}, title hash 0x{title.Hash:x16}");
        }
    }
}
