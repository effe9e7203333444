/*
 * Checks the table of serializers behind AssetImporter: how it is built and emptied, what types
 * without an entry give, and which manager receives dependency and save calls. Stub managers and
 * serializers append handles to one shared record that the tests read afterwards. SetUp builds the
 * table and activates an empty project without a manager, so tests that need one install their
 * own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Asset/StubAssetManager.h"
#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/FileStream.h"

using namespace Tovin;

namespace {
    // Owned by the fixture and held by reference in the stubs, which TearDown lets go before it is
    // destroyed. Each dependency pair is (dependency, dependent asset).
    struct Calls {
        std::vector<std::pair<uint64_t, uint64_t>> Dependencies;
        std::vector<uint64_t> Serialized;
    };

    // Stands for an active manager that is not the editor's: it records dependencies, and saving
    // through it must do nothing.
    class RuntimeLikeManager : public Testing::StubAssetManager<> {
    public:
        explicit RuntimeLikeManager(Calls& calls) : m_Calls(calls) {}
        void RegisterDependency(AssetHandle dependency, AssetHandle handle) override { m_Calls.Dependencies.emplace_back(dependency, handle); }

    protected:
        Calls& m_Calls;
    };

    class RecordingSerializer : public PendingAssetSerializer {
    public:
        explicit RecordingSerializer(Calls& calls) : m_Calls(calls) {}
        // Records the handle from the metadata, so an entry shows that the manager found metadata
        // for the asset. No file is written.
        void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override { m_Calls.Serialized.push_back(metadata.Handle); }

    private:
        Calls& m_Calls;
    };

    class TextureAsset : public Asset {
    public:
        AssetType GetAssetType() const override { return AssetType::Texture; }
    };

    class AssetImporterTest : public testing::Test {
    protected:
        void SetUp() override
        {
            AssetImporter::Init();
            Project::SetActiveProject(Ref<Project>::Create());
        }
        void TearDown() override
        {
            Project::SetActiveAssetManager(nullptr);
            Project::SetActiveProject(nullptr);
            AssetImporter::Shutdown();
        }

        Calls m_Calls;
        Testing::LogCapture m_Log;
    };
}

TEST_F(AssetImporterTest, InitBuildsTheTableOnce)
{
    EXPECT_EQ(AssetImporter::GetSerializerCount(), 23u);
    // A second Init must neither add to the table nor replace its size.
    AssetImporter::Init();
    EXPECT_EQ(AssetImporter::GetSerializerCount(), 23u);
    // TearDown calls Shutdown again after this, so it has to accept a table that is already empty.
    AssetImporter::Shutdown();
    EXPECT_EQ(AssetImporter::GetSerializerCount(), 0u);
}

TEST_F(AssetImporterTest, TypesWithoutSerializer)
{
    FileStreamReader reader("/nonexistent/pack");
    for (AssetType type : { AssetType::Script, AssetType::None }) {
        AssetPackAssetInfo info;
        info.Type = type;
        EXPECT_FALSE(AssetImporter::DeserializeFromAssetPack(reader, info));
    }
    // Reading from a pack fails quietly for such types, whereas TryLoadData below warns.
    EXPECT_FALSE(m_Log.Contains("importer"));

    AssetMetadata script;
    script.Handle = 3;
    script.Type = AssetType::Script;
    Ref<Asset> asset;
    EXPECT_FALSE(AssetImporter::TryLoadData(script, asset));
    EXPECT_TRUE(m_Log.Contains("warning: There's currently no importer for assets of type Script")) << m_Log.Text();

    // Scenes do have a serializer, so the table has to be emptied to reach the false result.
    AssetImporter::Shutdown();
    EXPECT_FALSE(AssetImporter::DeserializeSceneFromAssetPack(reader, AssetPackSceneInfo {}));
}

TEST_F(AssetImporterTest, DefaultDependenciesGoToTheActiveManager)
{
    Project::SetActiveAssetManager(Ref<RuntimeLikeManager>::Create(m_Calls));
    AssetMetadata texture;
    texture.Handle = 42;
    texture.Type = AssetType::Texture;
    AssetImporter::RegisterDependencies(texture);
    ASSERT_EQ(m_Calls.Dependencies.size(), 1u);
    // A type without dependencies of its own is still registered, with handle 0 as the dependency.
    EXPECT_EQ(m_Calls.Dependencies[0], std::make_pair(uint64_t(0), uint64_t(42)));
}

TEST_F(AssetImporterTest, SerializeAssetNeedsTheEditorManager)
{
    AssetImporter::SetSerializerForTesting(AssetType::Texture, std::make_unique<RecordingSerializer>(m_Calls));
    Ref<Asset> asset = Ref<TextureAsset>::Create();
    asset->Handle = 8;

    AssetImporter::SerializeAsset(asset); // no manager at all
    Project::SetActiveAssetManager(Ref<RuntimeLikeManager>::Create(m_Calls));
    AssetImporter::SerializeAsset(asset);
    EXPECT_TRUE(m_Calls.Serialized.empty());

    Testing::TestProject project;
    project.Write("Textures/a.png");
    // Handle 8 must be in the registry, since that is where the editor manager gets the metadata
    // passed to the serializer.
    project.WriteRegistry({ { 8, "Textures/a.png", "Texture" } });
    Testing::ActiveEditorProject editor(project);
    // The manager rebuilt the table.
    AssetImporter::SetSerializerForTesting(AssetType::Texture, std::make_unique<RecordingSerializer>(m_Calls));
    AssetImporter::SerializeAsset(asset);
    // Exactly one entry: the two earlier calls left nothing behind to be saved later.
    EXPECT_EQ(m_Calls.Serialized, std::vector<uint64_t> { 8 });
}
