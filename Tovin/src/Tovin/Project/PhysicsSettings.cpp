/*
 * Holds the one process-wide physics settings object, built with its defaults on first use.
 */
#include "Tovin/Project/PhysicsSettings.h"

namespace Tovin {

PhysicsSettings& PhysicsSettings::Get()
{
    static PhysicsSettings s_Settings;
    return s_Settings;
}

} // namespace Tovin
