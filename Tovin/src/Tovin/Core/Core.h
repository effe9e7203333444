#pragma once

namespace Tovin {

// Clock and logging around each application instance.
void InitializeCore();
void ShutdownCore();

} // namespace Tovin
