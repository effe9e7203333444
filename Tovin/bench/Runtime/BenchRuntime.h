#pragma once

#include <string>

namespace Brenn {
class Type;
}

namespace Tovin::Bench {

// The engine's script runtime, started once per process from the player's directory of this build
// (DotNet/, Resources/Scripts/) with the bench scripts (Tovin.BenchScripts) as the project's assembly,
// and kept until the process ends: the .NET runtime cannot be started twice. Empty when it runs, else
// why it does not.
const std::string& StartScriptRuntime();

// A type of the running runtime by full name; null when the runtime did not start or has no such type.
Brenn::Type* FindType(const char* fullName);

// The function pointer a static method of the type returns (an IntPtr); null when there is none.
void* GetFunctionPointer(const char* typeName, const char* method);

} // namespace Tovin::Bench
