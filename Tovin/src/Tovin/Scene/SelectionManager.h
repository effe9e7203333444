#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/Core/UUID.h"

namespace Tovin {

// The convex-decomposition detail region highlighted in a selection context.
struct SelectedDetailRegion {
    UUID Entity = 0;
    int32_t RegionIndex = -1;
    int32_t Active = 0;
};

// Selected entities per selection context. Main thread only. The runtime adds no selections itself.
class SelectionManager {
public:
    static void Select(UUID context, UUID entity);
    // An absent context is inserted with an empty list.
    static size_t GetSelectionCount(UUID context);
    static const std::vector<UUID>& GetSelections(UUID context);
    static bool IsSelected(UUID entity);
    // Removes the entity from the first context that holds it and queues a deselection event for it.
    static void DeselectEverywhere(UUID entity);

    static SelectedDetailRegion GetSelectedDetailRegion(UUID context);
    static void SetSelectedDetailRegion(UUID context, const SelectedDetailRegion& region);

    static void Clear();
};

} // namespace Tovin
