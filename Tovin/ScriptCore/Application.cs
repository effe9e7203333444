namespace Tovin
{
    public static class Application
    {
        // Asks the player to close: it does so at the next frame's event processing.
        public static unsafe void Quit() => InternalCalls.Application_Quit();

        // Seconds since the engine started.
        public static unsafe float Time => InternalCalls.Application_GetTime();

        // The scene viewport's size; 0 without a scene.
        public static unsafe uint Width => InternalCalls.Application_GetWidth();
        public static unsafe uint Height => InternalCalls.Application_GetHeight();

        // The application settings (App.tsettings); the default when the setting is not stored or, for the
        // numbers, is no number.
        public static unsafe string GetSetting(string name, string defaultValue = "") =>
            NativeString.Pass(name, n => NativeString.Pass(defaultValue, d => InternalCalls.Application_GetSetting(n, d).Take()));
        public static unsafe int GetSettingInt(string name, int defaultValue = 0) =>
            NativeString.Pass(name, n => InternalCalls.Application_GetSettingInt(n, defaultValue));
        public static unsafe float GetSettingFloat(string name, float defaultValue = 0.0f) =>
            NativeString.Pass(name, n => InternalCalls.Application_GetSettingFloat(n, defaultValue));
        // Kept for this run; the settings file is not written.
        public static unsafe void SetSettingFloat(string name, float value) =>
            NativeString.Pass(name, n => InternalCalls.Application_SetSettingFloat(n, value));

        // The project's "Data" directory, made when it is not there; empty when it cannot be made.
        public static unsafe string DataDirectoryPath => InternalCalls.Application_GetDataDirectoryPath().Take();
    }

    // The frame's timings in milliseconds, for on-screen statistics.
    public static class PerformanceTimers
    {
        public static unsafe float FrameTime => InternalCalls.PerformanceTimers_GetFrameTime();
        public static unsafe float GPUTime => InternalCalls.PerformanceTimers_GetGPUTime();
        public static unsafe float MainThreadWorkTime => InternalCalls.PerformanceTimers_GetMainThreadWorkTime();
        public static unsafe float MainThreadWaitTime => InternalCalls.PerformanceTimers_GetMainThreadWaitTime();
        public static unsafe float RenderThreadWorkTime => InternalCalls.PerformanceTimers_GetRenderThreadWorkTime();
        public static unsafe float RenderThreadWaitTime => InternalCalls.PerformanceTimers_GetRenderThreadWaitTime();
        public static unsafe int FramesPerSecond => InternalCalls.PerformanceTimers_GetFramesPerSecond();
        public static unsafe uint EntityCount => InternalCalls.PerformanceTimers_GetEntityCount();
    }
}
