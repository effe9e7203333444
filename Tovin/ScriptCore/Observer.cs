namespace Tovin
{
    // Dataset recording of the scene the script runs in: sessions of episodes, each row stamped with the
    // current task index.
    public static class Observer
    {
        public static unsafe void StartRecording() => InternalCalls.Observer_StartRecording();
        public static unsafe void StopRecording() => InternalCalls.Observer_StopRecording();
        public static unsafe void EndCurrentEpisode(bool success) =>
            InternalCalls.Observer_EndCurrentEpisode(success ? 1 : 0);
        public static unsafe void RegisterTask(int index, string description) =>
            InternalCalls.Observer_RegisterTask(index, NativeString.From(description));
        public static unsafe void SetCurrentTaskIndex(int index) => InternalCalls.Observer_SetCurrentTaskIndex(index);
    }
}
