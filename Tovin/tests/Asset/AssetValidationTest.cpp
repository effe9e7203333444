/*
 * Checks how a handle is validated against an expected asset type: it comes back unchanged when
 * the asset has that type and as zero otherwise, with an error that names the caller's place in
 * the source. The fixture builds a runtime manager over a small pack and makes it the project's
 * active one, which is how the static AssetManager calls reach it. The log capture then shows what
 * each call reported.
 */
#include <gtest/gtest.h>

#include "Asset/RuntimeAssetTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetThreading.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    // Pack textures 7 and 9 (whose record fails) and the memory-only mesh 8.
    class AssetValidationTest : public testing::Test {
    protected:
        void SetUp() override
        {
            SetMainThread();
            m_Manager = Ref<RuntimeAssetManager>::Create();
            InstallTestSerializers(m_Serializers);
            m_Manager->SetAssetPack(WriteTestPack(m_Dir.Path() / "AssetPack.tap", { 100 }, { { 7 }, { 9, AssetType::Texture, true } }));
            // The handle is set before the asset is added, since the call passes nothing else to
            // identify it by.
            Ref<Asset> mesh = Ref<TestAsset>::Create(AssetType::Mesh);
            mesh->Handle = 8;
            m_Manager->AddMemoryOnlyAsset(mesh);
            Project::SetActiveAssetManager(m_Manager);
        }
        void TearDown() override
        {
            // The manager is detached from the project before it shuts down, so static calls no
            // longer reach it.
            Project::SetActiveAssetManager(nullptr);
            m_Manager->Shutdown();
            AssetImporter::Shutdown();
        }

        // Members are destroyed in reverse order, so the directory holding the pack goes after the
        // manager reference.
        TempDirectory m_Dir;
        SerializerLog m_Serializers;
        LogCapture m_Log;
        Ref<RuntimeAssetManager> m_Manager;
    };
}

TEST_F(AssetValidationTest, HandlesOfTheWrongTypeOrOfNoAssetBecomeZero)
{
    struct Case {
        uint64_t Handle;
        AssetType Expected;
        uint64_t Result;
        const char* Error; // {file} and {line} stand for the caller's place
    };
    // Zero is refused silently. 99 is in no list and counts as missing, while 9 has a record that
    // fails to load and is reported as the wrong type.
    const Case cases[] = {
        { 0, AssetType::Mesh, 0, nullptr },
        { 99, AssetType::Mesh, 0, "Missing asset 99 [Mesh] at {file}:{line}" },
        { 7, AssetType::Mesh, 0, "Asset 7 is not of expected type Mesh. Called from: {file}:{line}" },
        { 7, AssetType::Texture, 7, nullptr },
        { 8, AssetType::Mesh, 8, nullptr },
        { 9, AssetType::Texture, 0, "Asset 9 is not of expected type Texture. Called from: {file}:{line}" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Handle << " as " << AssetTypeToString(c.Expected));
        m_Log.Clear();
        // Taken once, so the call and the expected message use the same line.
        const std::source_location here = std::source_location::current();
        EXPECT_EQ(AssetManager::GetValidatedHandle(c.Expected, c.Handle, here), c.Result);
        if (!c.Error) {
            EXPECT_EQ(m_Log.Text().find("error"), std::string::npos) << m_Log.Text();
            continue;
        }
        std::string expected = std::string("error: [AssetManager] ") + c.Error + "\n";
        // Both placeholders are six characters long, hence the 6 in each replacement.
        expected.replace(expected.find("{file}"), 6, here.file_name());
        expected.replace(expected.find("{line}"), 6, std::to_string(here.line()));
        EXPECT_TRUE(m_Log.Contains(expected)) << m_Log.Text();
    }
    EXPECT_TRUE(m_Manager->IsAssetLoaded(7)); // the type query loaded it
}

TEST_F(AssetValidationTest, DefaultCallerIsTheCallingLine)
{
    // Must stay directly above the call, because the default source location is that of the
    // calling line.
    const unsigned line = __LINE__ + 1;
    EXPECT_EQ(AssetManager::GetValidatedHandle(AssetType::Mesh, 99), 0u);
    EXPECT_TRUE(m_Log.Contains(std::string(__FILE__) + ":" + std::to_string(line) + "\n")) << m_Log.Text();
}
