#pragma once

#include <cstdint>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"

namespace Tovin {

enum class AssetFlag : uint16_t {
    None = 0,
    Missing = 1,
    Invalid = 2, // loaded, but without usable data
};

// Base of every asset.
class Asset : public RefCounted {
public:
    AssetHandle Handle = 0;
    uint16_t Flags = 0;

    virtual ~Asset() = default;

    static AssetType GetStaticType() { return AssetType::None; }
    virtual AssetType GetAssetType() const { return AssetType::None; }
    virtual void OnDependencyUpdated(AssetHandle handle) {}

    virtual bool operator==(const Asset& other) const { return Handle == other.Handle; }
    virtual bool operator!=(const Asset& other) const { return !(*this == other); }

    bool IsFlagSet(AssetFlag flag) const { return (Flags & uint16_t(flag)) != 0; }
    void SetFlag(AssetFlag flag, bool value = true)
    {
        if (value)
            Flags |= uint16_t(flag);
        else
            Flags &= ~uint16_t(flag);
    }
};

// Result of an asynchronous request: the asset itself when IsReady, else a placeholder or null.
struct AsyncAssetResult {
    Ref<::Tovin::Asset> Asset;
    bool IsReady = false;

    AsyncAssetResult() = default;
    AsyncAssetResult(Ref<::Tovin::Asset> asset, bool isReady) : Asset(std::move(asset)), IsReady(isReady) {}
};

} // namespace Tovin
