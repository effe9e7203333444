using System;
using System.Runtime.InteropServices;

namespace Tovin
{
    // UTF-16 text in task memory, passed by value to native code, which frees it (16 bytes).
    [StructLayout(LayoutKind.Sequential, Size = 16)]
    public struct NativeString
    {
        public IntPtr Text;
        public int Reserved;

        public static NativeString From(string text) =>
            new NativeString { Text = text == null ? IntPtr.Zero : Marshal.StringToCoTaskMemUni(text) };

        // Text the engine only reads, for the length of one call.
        internal static T Pass<T>(string text, Func<NativeString, T> call)
        {
            NativeString native = From(text);
            try { return call(native); }
            finally { native.Free(); }
        }

        internal static void Pass(string text, Action<NativeString> call)
        {
            NativeString native = From(text);
            try { call(native); }
            finally { native.Free(); }
        }

        // For text the engine only reads: the script frees it after the call.
        public void Free()
        {
            if (Text != IntPtr.Zero)
                Marshal.FreeCoTaskMem(Text);
            Text = IntPtr.Zero;
        }

        // A result's text, which the script owns: read, then freed. Null for a null text.
        public string Take()
        {
            string text = Text == IntPtr.Zero ? null : Marshal.PtrToStringUni(Text);
            Free();
            return text;
        }
    }

    public static class Log
    {
        private enum Level
        {
            Trace = 1,
            Info = 2,
            Warn = 8,
            Error = 16,
        }

        public static void Trace(string text) => Write(Level.Trace, text);
        public static void Info(string text) => Write(Level.Info, text);
        public static void Warn(string text) => Write(Level.Warn, text);
        public static void Error(string text) => Write(Level.Error, text);

        private static unsafe void Write(Level level, string text)
        {
            if (InternalCalls.Log_LogMessage != null)
                InternalCalls.Log_LogMessage((int)level, NativeString.From(text));
        }
    }
}
