#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Brenn/Assembly.h"
#include "Brenn/HostInstance.h"

namespace Brenn::Testing {

inline const std::filesystem::path ManagedDirectory = TV_BRENN_MANAGED_DIR;
inline const std::filesystem::path FixturePath = std::filesystem::path(TV_DOTNET_FIXTURE_DIR) / "Brenn.TestFixture.dll";

// What the host reported, in order: "Level: text" lines, and the exceptions.
struct HostLog {
    std::mutex Lock;
    std::vector<std::string> Messages;
    std::vector<std::string> Exceptions;

    std::vector<std::string> TakeMessages();
    std::vector<std::string> TakeExceptions();
};

HostLog& GetHostLog();
// Settings whose callbacks write into GetHostLog().
HostSettings LoggedSettings(const std::filesystem::path& directory, MessageLevel filter = MessageLevel::All);

// One running host for the whole test program.
HostInstance& SharedHost();

std::string LevelText(MessageLevel level);

}
