#pragma once

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Events/Event.h"

namespace Tovin {

// An asset was loaded again. Raised by the editor-side asset manager; queued copies are held through a
// shared pointer until the next event processing.
class AssetReloadedEvent : public Event {
public:
    explicit AssetReloadedEvent(AssetHandle handle) : Handle(handle) {}

    std::string ToString() const override { return "AssetReloadedEvent"; }

    TV_EVENT_CLASS_TYPE(AssetReloaded)
    TV_EVENT_CLASS_CATEGORY(EventCategoryAsset)

    AssetHandle Handle;
};

} // namespace Tovin
