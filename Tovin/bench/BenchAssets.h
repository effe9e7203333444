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

// The active asset manager for one benchmark run; no manager is active after it, so no other benchmark runs
// with this one's.
struct TypedHandleAssets {
    TypedHandleAssets() { Project::SetActiveAssetManager(Manager); }
    ~TypedHandleAssets() { Project::SetActiveAssetManager(nullptr); }
    TypedHandleAssets(const TypedHandleAssets&) = delete;
    TypedHandleAssets& operator=(const TypedHandleAssets&) = delete;

    Ref<TypedHandleAssetManager> Manager = Ref<TypedHandleAssetManager>::Create();
};

} // namespace Tovin::Bench
