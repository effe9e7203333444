using Tovin;

namespace Sandbox
{
    // Captures the primary camera at 64 x 48 every 60 frames and logs the first pixel, as a remote client
    // would receive it.
    public class CaptureProbe : Entity
    {
        private int m_Frame;

        protected override void OnUpdate(float ts)
        {
            if (m_Frame++ % 60 != 0)
                return;
            byte[] pixels = GrpcCapture.CaptureViewportRGBA(64, 48);
            if (pixels.Length < 4)
            {
                Log.Warn("CaptureProbe: nothing captured");
                return;
            }
            Log.Info($"Captured 64x48, first pixel ({pixels[0]}, {pixels[1]}, {pixels[2]}, {pixels[3]})");
        }
    }
}
