namespace Tovin
{
    // On-screen notifications: posting the same text again refreshes it; an error and a success never show
    // side by side.
    public static class Message
    {
        public static unsafe void Info(string text, float duration) =>
            InternalCalls.Message_Info(NativeString.From(text), duration);
        public static unsafe void Warning(string text, float duration) =>
            InternalCalls.Message_Warning(NativeString.From(text), duration);
        public static unsafe void Error(string text, float duration) =>
            InternalCalls.Message_Error(NativeString.From(text), duration);
        public static unsafe void Success(string text, float duration) =>
            InternalCalls.Message_Success(NativeString.From(text), duration);
    }
}
