/*
 * Wording and addresses for the start-up failure boxes, kept as inline constants and small
 * functions that join fixed text with the general download page and end in a yes-or-no question;
 * showing the box and acting on the answer are left to the caller.
 */
#pragma once

#include <string>

namespace Tovin::ScriptEngineSettings {

// The script engine's start-up boxes and the .NET download addresses they offer.
inline constexpr const char* BoxCaption = "Mirel Engine - C# Scripting Engine Initialization Failure";
inline constexpr const char* DownloadPage = "https://dotnet.microsoft.com/download";
// The major version in this path is also spelled out in the message texts, so a version change has
// to touch both.
inline constexpr const char* RuntimeInstallerAddress = "https://dotnet.microsoft.com/download/dotnet/10.0";
inline constexpr const char* SDKInstallerAddress = "https://dotnet.microsoft.com/download/dotnet/10.0";

inline std::string RuntimeMissingText()
{
    // The first literal must become a std::string, since + cannot join two plain character
    // pointers.
    return std::string("Mirel Engine requires the .NET 10 Runtime or higher!\n\nThe .NET Runtime is needed to run C# "
                       "scripts. Installers for all platforms can be found here: ") +
           DownloadPage + "\n\nWould you like to download the latest .NET 10 Runtime installer?";
}

inline std::string SDKMissingText()
{
    return std::string("Mirel Engine requires the .NET 10 SDK or higher!\n\nThe .NET SDK is needed to build and run C# "
                       "scripts. Installers for all platforms can be found here: ") +
           DownloadPage + "\n\nWould you like to download the latest .NET 10 SDK installer?";
}

// For a machine that has the runtime: it names the SDK as needed to build scripts, not to run
// them.
inline std::string OnlyRuntimeText()
{
    return std::string("Mirel Engine requires the .NET 10 SDK or higher!\n\nYou appear to have the .NET Runtime installed, "
                       "but not the SDK. The .NET SDK is needed to build C# scripts. Installers for all platforms can be "
                       "found here: ") +
           DownloadPage + "\n\nWould you like to download the latest .NET 10 SDK installer?";
}

} // namespace Tovin::ScriptEngineSettings
