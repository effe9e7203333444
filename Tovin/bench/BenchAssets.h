#pragma once

#include "../tests/Support/StubAssetManager.h"
#include "Tovin/Project/Project.h"

namespace Tovin::Bench {

// Every non-zero handle names an asset of the type its hundreds give (401: type 4), so scene readers take
// each handle they validate. Holds no assets.
class TypedHandleAssetManager : public Testing::StubAssetManager<> {
public:
    AssetType GetAssetType(AssetHandle handle) override { return AssetType(uint64_t(handle) / 100); }
    bool IsAssetHandleValid(AssetHandle handle) override { return handle != 0; }
};

// One manager for the benchmark process, made active again by every call.
inline void ActivateTypedHandleAssets()
{
    static Ref<TypedHandleAssetManager> s_Manager = Ref<TypedHandleAssetManager>::Create();
    Project::SetActiveAssetManager(s_Manager);
}

} // namespace Tovin::Bench
