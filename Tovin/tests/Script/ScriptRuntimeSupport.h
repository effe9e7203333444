#pragma once

#include <filesystem>
#include <string>

#include "Tovin/Core/Buffer.h"

namespace Tovin::Testing {

// The player's directory of this build (DotNet/, Resources/Scripts/) and the test scripts' build output.
inline const std::filesystem::path ProgramDirectory = TV_PROGRAM_DIR;
inline const std::filesystem::path TestScriptsDirectory = TV_DOTNET_FIXTURE_DIR;

// The bytes of a built test assembly ("Game.TestScripts"), as a pack hands them over.
Buffer ReadTestAssembly(const std::string& name);

// Starts the engine's host from the build's player directory once per test program (as the player: no SDK
// check).
void StartHost();
// StartHost, then a project runtime with the core assembly and Game.TestScripts loaded, unless one runs.
void StartRuntime();

} // namespace Tovin::Testing
