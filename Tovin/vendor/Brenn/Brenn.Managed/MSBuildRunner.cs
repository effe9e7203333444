using System.Runtime.InteropServices;

namespace Brenn.Managed;

public static class MSBuildRunner
{
    // Building script projects from the host is not offered: reports it and answers failure (0).
    [UnmanagedCallersOnly]
    public static int Run(NativeString projectPath, int configuration)
    {
        ManagedHost.LogMessage($"Building {projectPath} from the host is not available", MessageLevel.Error);
        return 0;
    }
}
