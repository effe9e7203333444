#pragma once

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"

namespace Tovin {

// Interface of the active project's asset manager. Only the operations the serializer table reaches are
// declared so far; the pack-based and registry-based managers add the rest.
class AssetManagerBase : public RefCounted {
public:
    virtual ~AssetManagerBase() = default;

    virtual void RegisterDependency(AssetHandle dependency, AssetHandle handle) = 0;
};

} // namespace Tovin
