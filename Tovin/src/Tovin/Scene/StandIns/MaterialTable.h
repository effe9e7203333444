#pragma once

#include "Tovin/Renderer/MaterialTable.h"

namespace Tovin::SceneStandIns {

// The components' tables are the renderer's material tables.
using MaterialTable = Tovin::MaterialTable;

} // namespace Tovin::SceneStandIns
