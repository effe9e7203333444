#pragma once

namespace Tovin {

// The scene file's script block, which the systems' start-up installs.
struct ScriptComponentKeys {
    static void Install();
};

} // namespace Tovin
