using System;
using System.Reflection;
using System.Runtime.InteropServices;

namespace Brenn.Managed;

// Start-up, and the way back to the native host for messages and exceptions.
public static unsafe class ManagedHost
{
    private static delegate* unmanaged<NativeString, int, void> s_MessageCallback;
    private static delegate* unmanaged<NativeString, void> s_ExceptionCallback;

    [UnmanagedCallersOnly]
    public static void Initialize(delegate* unmanaged<NativeString, int, void> messageCallback,
                                  delegate* unmanaged<NativeString, void> exceptionCallback)
    {
        s_MessageCallback = messageCallback;
        s_ExceptionCallback = exceptionCallback;
    }

    public static void LogMessage(string message, MessageLevel level)
    {
        if (s_MessageCallback == null)
            return;
        var text = NativeString.FromString(message);
        try { s_MessageCallback(text, (int)level); }
        finally { text.Free(); }
    }

    public static void HandleException(Exception exception)
    {
        if (exception is TargetInvocationException { InnerException: not null } invocation)
            exception = invocation.InnerException;
        if (s_ExceptionCallback == null)
            return;
        var text = NativeString.FromString(exception.ToString());
        try { s_ExceptionCallback(text); }
        finally { text.Free(); }
    }
}
