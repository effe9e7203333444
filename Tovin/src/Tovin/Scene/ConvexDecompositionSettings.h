#pragma once

// The record lives with the convex hull asset, which stores it; the scene resolves it from a component.
#include "Tovin/Asset/ConvexDecompositionSettings.h"
