#pragma once

#include <string>

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include "Support/LogCapture.h"
#include "Tovin/Core/Application.h"
#include "Tovin/Asset/StandIns/RendererStandIns.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/EntityDomainNames.h"
#include "Tovin/Scene/Serialization/SceneAssetQueries.h"
#include "Tovin/Scene/StandIns/AssetManager.h"
#include "Tovin/Scene/StandIns/ScriptEngine.h"

namespace Tovin::Testing {

// A clean asset table, script engine and process flags around each test; pack assets are added by type.
class SceneYAMLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Assets = Ref<SceneStandIns::MemoryAssetManager>::Create();
        SceneStandIns::AssetManager::SetActive(m_Assets);
        SceneAssets::ClearPackAssets();
        ScriptEngine::GetInstance().ClearKnownScripts();
        Application::SetIsRuntime(false);
    }

    void TearDown() override
    {
        SceneAssets::ClearPackAssets();
        ScriptEngine::GetInstance().ClearKnownScripts();
        Application::SetIsRuntime(false);
        SceneStandIns::AssetManager::SetActive(nullptr);
    }

    // A memory-only texture; its handle is written as 0.
    AssetHandle AddMemoryAsset()
    {
        Ref<RendererStandIns::Texture2D> texture = Ref<RendererStandIns::Texture2D>::Create(1, 1, 0xFFFFFFFF);
        return SceneStandIns::AssetManager::AddMemoryOnlyAsset(texture);
    }

    Ref<SceneStandIns::MemoryAssetManager> m_Assets;
};

inline std::string Emit(const auto& value)
{
    YAML::Emitter out;
    out << value;
    return out.c_str();
}

} // namespace Tovin::Testing
