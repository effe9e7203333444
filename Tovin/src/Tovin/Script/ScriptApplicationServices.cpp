/*
 * Holds one unowned pointer, null until the first Install, which replaces it outright; Get hands
 * it out.
 */
#include "Tovin/Script/ScriptApplicationServices.h"

namespace Tovin {

namespace {
ScriptApplicationServices* s_Services = nullptr;
}

ScriptApplicationServices* ScriptApplicationServices::Get() { return s_Services; }

void ScriptApplicationServices::Install(ScriptApplicationServices* services) { s_Services = services; }

} // namespace Tovin
