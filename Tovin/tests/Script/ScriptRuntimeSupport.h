#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>

#include "Brenn/Type.h"
#include "Brenn/TypeCode.h"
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

// A static method of a test script class, with no argument or one 64-bit unsigned one, and its result.
template <typename Result, typename... Id>
Result CallStatic(Brenn::Type& type, const char* method, Id... id)
{
    static_assert(sizeof...(Id) <= 1, "one argument at most");
    const uint64_t ids[] = {uint64_t(id)..., 0};
    const void* arguments[] = {&ids[0]};
    const int32_t codes[] = {int32_t(Brenn::TypeCode::UInt64)};
    const int32_t count = int32_t(sizeof...(Id));
    if constexpr (std::is_void_v<Result>) {
        type.InvokeStaticMethodRaw(method, count ? arguments : nullptr, count ? codes : nullptr, count, nullptr);
    } else {
        Result result{};
        type.InvokeStaticMethodRaw(method, count ? arguments : nullptr, count ? codes : nullptr, count, &result);
        return result;
    }
}

} // namespace Tovin::Testing
