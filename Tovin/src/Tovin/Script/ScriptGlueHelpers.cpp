/*
 * Defines the registry's three maps once, so that files including the header share them.
 */
#include "Tovin/Script/ScriptGlueHelpers.h"

namespace Tovin {

std::unordered_map<int32_t, ComponentAddFunction> ComponentAddFunctions;
std::unordered_map<int32_t, ComponentHasFunction> ComponentHasFunctions;
std::unordered_map<int32_t, ComponentRemoveFunction> ComponentRemoveFunctions;

} // namespace Tovin
