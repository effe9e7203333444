using System;
using System.Threading.Tasks;
using Tovin;

namespace Game
{
    // Entry points the capture call tests reach the capture and gate calls through, as a script would.
    public static class CaptureProbe
    {
        private static Task<int> s_Wait;

        // Two cameras queued and submitted; the wait runs on a background task, as a network thread would.
        public static void QueueTwiceAndWait(ulong cameraID)
        {
            var camera = new Entity(cameraID);
            GrpcStepCapture.QueueCamera(camera, "first", 16, 8);
            GrpcStepCapture.QueueCamera(camera, "second", 0, 0);
            GrpcStepCapture.Submit();
            s_Wait = Task.Run(() => GrpcStepCapture.WaitAndGetCount(30.0f));
        }

        public static int WaitResult() => s_Wait.Result;

        public static void Submit() => GrpcStepCapture.Submit();

        private static string Describe(CapturedFrame frame) =>
            $"'{frame.Name}' {frame.Width}x{frame.Height} " +
            (frame.Pixels == null ? "null" : $"{frame.Pixels.Length} ({frame.Pixels[0]}, {frame.Pixels[1]}, {frame.Pixels[2]}, {frame.Pixels[3]})");

        // Frames 0 to 2 in one line, then the count a further wait of no time leaves.
        public static int LogFrames()
        {
            Log.Info($"frames: {Describe(GrpcStepCapture.GetFrame(0))}; {Describe(GrpcStepCapture.GetFrame(1))}; {Describe(GrpcStepCapture.GetFrame(2))}");
            int again = GrpcStepCapture.WaitAndGetCount(0.0f);
            return again * 1000 + GrpcStepCapture.GetFrame(0).Width;
        }

        public static int CaptureAtZeroWidth(ulong cameraID) => GrpcCapture.CaptureCameraRGBA(new Entity(cameraID), 0, 10).Length;
        public static int CaptureViewport() => GrpcCapture.CaptureViewportRGBA(8, 8).Length;
        public static int CaptureFromTask(ulong cameraID) =>
            Task.Run(() => GrpcCapture.CaptureCameraRGBA(new Entity(cameraID), 8, 8).Length).Result;

        public static void GateOnTwice()
        {
            ExternalActionGate.SetGateActive(true);
            ExternalActionGate.SetGateActive(true);
        }
        public static void GateOff() => ExternalActionGate.SetGateActive(false);
        public static void SignalAction() => ExternalActionGate.SignalActionReady();
    }
}
