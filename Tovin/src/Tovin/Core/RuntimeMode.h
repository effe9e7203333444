#pragma once

namespace Tovin {

// Whether this process is the runtime player (set by the application at start) rather than a tool or
// the editor; readers of scene and script data that differ between the two ask here. False until set.
class RuntimeMode {
public:
    static bool IsRuntime();
    static void SetIsRuntime(bool isRuntime);
};

} // namespace Tovin
