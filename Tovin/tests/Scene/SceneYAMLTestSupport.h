/*
 * Lets scene tests run against an asset manager whose contents they set by hand, instead of real
 * asset files. The fixture makes it the active manager before a test and removes it afterwards,
 * and Emit gives the YAML text to compare with.
 */
#pragma once

#include <string>
#include <unordered_map>

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include "Asset/StubAssetManager.h"
#include "Support/LogCapture.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Application/Application.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/EntityDomainNames.h"
#include "Support/FakeScripts.h"

namespace Tovin::Testing {

// The active asset manager of the scene tests: assets known by handle and type, some memory-only.
class TableAssetManager : public StubAssetManager<> {
public:
    struct Entry {
        AssetType Type = AssetType::None;
        bool MemoryOnly = false;
    };
    // Decides type and validity. A handle entered here without an object in Objects is valid, yet
    // GetAsset returns null for it; AddAsset makes such entries.
    std::unordered_map<AssetHandle, Entry> Assets;

    AssetType GetAssetType(AssetHandle handle) override
    {
        auto it = Assets.find(handle);
        return it != Assets.end() ? it->second.Type : AssetType::None;
    }
    // Handle 0 stays invalid even if a test enters it in the table.
    bool IsAssetHandleValid(AssetHandle handle) override { return handle != 0 && Assets.contains(handle); }
    bool IsMemoryAsset(AssetHandle handle) override
    {
        auto it = Assets.find(handle);
        return it != Assets.end() && it->second.MemoryOnly;
    }

    // Assets with an object: files added by AddObject, memory-only ones by the code under test.
    std::unordered_map<AssetHandle, Ref<Asset>> Objects;
    Ref<Asset> GetAsset(AssetHandle handle) override
    {
        auto it = Objects.find(handle);
        return it != Objects.end() ? it->second : nullptr;
    }
    // Null for an asset added through AddObject, although GetAsset finds it, because its entry is
    // not memory-only.
    Ref<Asset> GetMemoryAsset(AssetHandle handle) override { return IsMemoryAsset(handle) ? GetAsset(handle) : nullptr; }
    void AddMemoryOnlyAsset(Ref<Asset> asset) override
    {
        // Files the asset under the handle it already carries, where AddObject assigns one. A
        // second asset with the same handle replaces the first.
        Assets[asset->Handle] = {asset->GetAssetType(), true};
        Objects[asset->Handle] = asset;
    }
    void AddObject(AssetHandle handle, Ref<Asset> asset)
    {
        asset->Handle = handle;
        Assets[handle] = {asset->GetAssetType(), false};
        Objects[handle] = asset;
    }
};

// A clean asset table, script engine and runtime flag around each test.
class SceneYAMLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Assets = Ref<TableAssetManager>::Create();
        Project::SetActiveAssetManager(m_Assets);
        Testing::FakeScripts::Reset();
        Application::SetIsRuntime(false);
    }

    void TearDown() override
    {
        Testing::FakeScripts::Reset();
        // The runtime flag and the active manager are global, so they are put back here for tests
        // that do not use this fixture.
        Application::SetIsRuntime(false);
        Project::SetActiveAssetManager(nullptr);
    }

    void AddAsset(AssetHandle handle, AssetType type, bool memoryOnly = false)
    {
        m_Assets->Assets[handle] = {type, memoryOnly};
    }

    Ref<TableAssetManager> m_Assets;
};

inline std::string Emit(const auto& value)
{
    YAML::Emitter out;
    out << value;
    // The text is copied into the returned string before the emitter that owns it is destroyed.
    return out.c_str();
}

} // namespace Tovin::Testing
