using System;
using System.Runtime.InteropServices;

namespace Tovin
{
    // Camera frames as 8-bit RGBA rows, rendered on demand on the main thread.
    public static class GrpcCapture
    {
        // A zero width or height captures at the viewport size; an empty array when nothing was captured.
        public static unsafe byte[] CaptureCameraRGBA(Entity camera, int width, int height) =>
            InternalCalls.GrpcCapture_CaptureCameraRGBA(camera.ID, width, height).TakeBytes();

        // The scene's primary camera; an empty array without one.
        public static unsafe byte[] CaptureViewportRGBA(int width, int height) =>
            InternalCalls.GrpcCapture_CaptureViewportRGBA(width, height).TakeBytes();

        public static unsafe void Reset() => InternalCalls.GrpcCapture_Reset();
    }

    // One frame of the last wait: its name, size and a copy of its RGBA8 bytes (null for none).
    public struct CapturedFrame
    {
        public string Name;
        public int Width;
        public int Height;
        public byte[] Pixels;
    }

    // Cameras queued for capture at the end of the scene's next step; a thread other than the main thread
    // waits for their frames and reads them.
    public static class GrpcStepCapture
    {
        // A zero width or height captures at the viewport size.
        public static unsafe void QueueCamera(Entity camera, string name, int width, int height) =>
            NativeString.Pass(name, text => InternalCalls.GrpcStepCapture_QueueCamera(camera.ID, text, width, height));

        public static unsafe void Submit() => InternalCalls.GrpcStepCapture_Submit();

        // The number of frames now held, 0 when none arrived in time; the frames of the previous wait go.
        public static unsafe int WaitAndGetCount(float seconds) => InternalCalls.GrpcStepCapture_WaitAndGetCount(seconds);

        // The frame's bytes are copied at once: the engine's block lasts only until the next wait or clear.
        public static unsafe CapturedFrame GetFrame(int index)
        {
            var frame = new CapturedFrame
            {
                Name = InternalCalls.GrpcStepCapture_GetFrameName(index).Take() ?? "",
                Width = InternalCalls.GrpcStepCapture_GetFrameWidth(index),
                Height = InternalCalls.GrpcStepCapture_GetFrameHeight(index),
            };
            int size = InternalCalls.GrpcStepCapture_GetFrameDataSize(index);
            ulong address = InternalCalls.GrpcStepCapture_GetFrameDataPtr(index);
            if (address != 0 && size > 0)
            {
                frame.Pixels = new byte[size];
                Marshal.Copy((IntPtr)(long)address, frame.Pixels, 0, size);
            }
            return frame;
        }

        public static unsafe void ClearFrames() => InternalCalls.GrpcStepCapture_ClearFrames();
    }
}
