#pragma once

#include "Tovin/Core/UUID.h"

namespace Tovin {

class Entity;
class Scene;

// Where the physics worlds reach the scripts, which stand above them: the script system installs its side
// at start-up. Contacts are handed over on the main thread.
class PhysicsScriptHooks {
public:
    struct ScriptSide {
        // The scene the scripts run in, or null.
        Scene* (*ScriptScene)() = nullptr;
        // method ("OnCollisionBeginInternal", ...) with the other entity, on the entity's script when the
        // script is valid for its domain and has a live instance.
        void (*Contact)(Entity entity, UUID other, const char* method) = nullptr;
    };
    static void SetScriptSide(const ScriptSide& side);
    static const ScriptSide& GetScriptSide();
};

} // namespace Tovin
