/*
 * Tests material assets from their in-memory defaults through texture slots and dependencies to
 * YAML text, files and pack records. The fixture makes a temporary project and a recording asset
 * manager active, and materials find their textures through that manager. A texture therefore has
 * to be added before a slot can bind it, and the order of recorded calls is part of what is
 * checked. A null renderer supplies the shaders and the white texture that stands for an empty
 * slot.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/StubAssetManager.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Renderer/Assets/MaterialAssetSerializer.h"
#include "Tovin/Project/Project.h"
#include "Tovin/RHI/Format.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/FileStream.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Holds textures by handle and records the dependency calls, "+dep>dependent", "-dep>dependent", "clear dependent".
class TextureManager : public HoldingAssetManager {
public:
    // A handle counts as valid exactly when something is held under it, so tests control validity
    // by filling Assets.
    bool IsAssetHandleValid(AssetHandle handle) override { return Assets.contains(handle); }
    void DeregisterDependency(AssetHandle dependency, AssetHandle handle) override
    {
        Calls.push_back("-" + std::to_string(uint64_t(dependency)) + ">" + std::to_string(uint64_t(handle)));
    }
};

// Members are built in declaration order and destroyed in reverse, so the renderer exists before
// the manager and outlives the textures held by it.
class MaterialAssetTest : public testing::Test {
protected:
    void SetUp() override
    {
        Ref<Project> project = Ref<Project>::Create();
        project->Config.ProjectDirectory = m_Dir.Path();
        project->Config.AssetDirectory = "Assets";
        std::filesystem::create_directories(m_Dir.Path() / "Assets");
        Project::SetActiveProject(project);
        // The manager is set after the project is active, and TearDown takes the two down in the
        // opposite order.
        Project::SetActiveAssetManager(m_Manager);
    }
    // Project keeps these as global state, so they are reset to keep one test's project and
    // manager out of the next.
    void TearDown() override
    {
        Project::SetActiveAssetManager(nullptr);
        Project::SetActiveProject(nullptr);
    }

    // Adding under a handle already in use replaces the manager's entry, but a material that bound
    // the earlier texture still holds that one. The update test uses this to play a reload.
    Ref<Texture2D> AddTexture(uint64_t handle)
    {
        Ref<Texture2D> texture = Ref<Texture2D>::Create(TextureSpecification {});
        texture->Handle = handle;
        m_Manager->Assets[handle] = texture;
        return texture;
    }

    // A failed read is recorded without ending the test, so the result can be null; callers that
    // go on after bad input check it first.
    static Ref<MaterialAsset> Read(const std::string& text, AssetHandle handle = 0)
    {
        Ref<MaterialAsset> material;
        std::string error;
        EXPECT_TRUE(MaterialAssetSerializer::DeserializeFromYAML(text, material, handle, error)) << error;
        return material;
    }

    NullRendererScope m_Renderer;
    TempDirectory m_Dir;
    Ref<TextureManager> m_Manager = Ref<TextureManager>::Create();
};

} // namespace

TEST_F(MaterialAssetTest, NewMaterialsTakeTheDefaultsOfTheirKind)
{
    const Ref<Texture2D> white = Renderer::GetWhiteTexture();
    Ref<MaterialAsset> opaque = Ref<MaterialAsset>::Create(false);
    EXPECT_NE(opaque->Handle, 0u);
    EXPECT_EQ(opaque->GetMaterial()->GetShader()->GetName(), "TovinPBR_Static");
    EXPECT_EQ(opaque->GetAlbedoColor(), glm::vec3(0.8f));
    EXPECT_EQ(opaque->GetEmission(), 0.0f);
    EXPECT_FALSE(opaque->IsUsingNormalMap());
    EXPECT_EQ(opaque->GetMetalness(), 0.0f);
    EXPECT_EQ(opaque->GetRoughness(), 0.4f);
    EXPECT_EQ(opaque->GetUVScale(), glm::vec2(1.0f));
    EXPECT_EQ(opaque->GetUVOffset(), glm::vec2(0.0f));
    // Empty slots hold the renderer's own white texture, and comparing the references checks for
    // that very object.
    for (const Ref<Texture2D>& map : { opaque->GetAlbedoMap(), opaque->GetNormalMap(), opaque->GetMetalnessMap(), opaque->GetRoughnessMap() })
        EXPECT_EQ(map, white);

    Ref<MaterialAsset> transparent = Ref<MaterialAsset>::Create(true);
    EXPECT_EQ(transparent->GetMaterial()->GetShader(), Renderer::GetShaderLibrary()->Get("TovinPBR_Transparent"));
    EXPECT_EQ(transparent->GetAlbedoColor(), glm::vec3(0.8f));
    EXPECT_EQ(transparent->GetUVScale(), glm::vec2(1.0f));
    EXPECT_EQ(transparent->GetAlbedoMap(), white);
    // Unlike the albedo slot, the normal slot of a transparent material gives null and not white.
    EXPECT_EQ(transparent->GetNormalMap(), nullptr);
    // The transparent shader has no metalness: the getter gives a neutral value, the setter is ignored.
    transparent->SetMetalness(3.0f);
    EXPECT_EQ(transparent->GetMetalness(), 0.0f);

    // Through a getter's reference the storage itself changes.
    opaque->GetRoughness() = 0.9f;
    EXPECT_EQ(opaque->GetRoughness(), 0.9f);

    // Wrapping a material keeps its shader and name, resets the values and the maps, and starts with flags 0.
    Ref<Material> source = Ref<Material>::Create(Renderer::GetShaderLibrary()->Get("TovinPBR_Static"), "Imported");
    // Roughness, normal map and flags are all moved away from their defaults first; otherwise the
    // resets checked below could not be told from values that were never set.
    source->SetFloat("u_MaterialUniforms.Roughness", 0.1f);
    source->SetTexture("u_NormalTexture", AddTexture(5));
    source->SetFlags(6);
    Ref<MaterialAsset> wrapped = Ref<MaterialAsset>::Create(source);
    EXPECT_EQ(wrapped->GetMaterial()->GetName(), "Imported");
    // The asset gets a material of its own, so later edits to the asset do not go through the
    // source object.
    EXPECT_NE(wrapped->GetMaterial(), source);
    EXPECT_EQ(wrapped->GetRoughness(), 0.4f);
    EXPECT_EQ(wrapped->GetNormalMap(), white);
    EXPECT_EQ(wrapped->GetMaterial()->GetFlags(), 0u);
}

TEST_F(MaterialAssetTest, TextureSlotsBindRegisterAndFollowUpdates)
{
    Ref<Texture2D> texture = AddTexture(5);
    Ref<MaterialAsset> material = Ref<MaterialAsset>::Create(false);
    // The handle is set before any slot, because the recorded calls name the dependent by it.
    // Clearing the calls then drops whatever creation recorded.
    material->Handle = 100;
    m_Manager->Calls.clear();
    const Ref<Material>& inner = material->GetMaterial();

    material->SetAlbedoMap(5);
    EXPECT_EQ(material->GetAlbedoMap(), texture);
    // Albedo is viewed as sRGB colour, while the normal map gets view format 0 even though both
    // slots bind the same texture.
    EXPECT_EQ(inner->GetInputViewFormat("u_AlbedoTexture"), uint8_t(rhi::Format::SRGBA8_UNORM));
    material->SetNormalMap(5);
    EXPECT_EQ(material->GetNormalMap(), texture);
    EXPECT_EQ(inner->GetInputViewFormat("u_NormalTexture"), 0);
    // A texture the manager cannot give keeps the binding; the dependency is still recorded.
    material->SetMetalnessMap(9);
    EXPECT_EQ(material->GetMetalnessMap(), Renderer::GetWhiteTexture());
    EXPECT_EQ(material->GetMetalnessMapHandle(), 9u);
    EXPECT_EQ(m_Manager->Calls, (std::vector<std::string> { "+5>100", "+5>100", "+9>100" }));

    // An update of a handle in two slots rebinds the first slot only.
    Ref<Texture2D> reloaded = AddTexture(5);
    material->OnDependencyUpdated(5);
    EXPECT_EQ(material->GetAlbedoMap(), reloaded);
    EXPECT_EQ(material->GetNormalMap(), texture);
    // No slot uses 77, and such an update has to pass without harm.
    material->OnDependencyUpdated(77);
    // The late texture arrives.
    Ref<Texture2D> late = AddTexture(9);
    material->OnDependencyUpdated(9);
    EXPECT_EQ(material->GetMetalnessMap(), late);

    m_Manager->Calls.clear();
    material->SetAlbedoMap(0);
    EXPECT_EQ(material->GetAlbedoMap(), Renderer::GetWhiteTexture());
    // Going back to white also resets the view format, so the sRGB view does not stay behind on
    // the slot.
    EXPECT_EQ(inner->GetInputViewFormat("u_AlbedoTexture"), 0);
    EXPECT_EQ(material->GetAlbedoMapHandle(), 0u);
    material->ClearNormalMap();
    // Clearing a slot leaves its stored handle readable, unlike setting it to 0 as done for the
    // albedo map above.
    EXPECT_EQ(material->GetNormalMapHandle(), 5u);
    EXPECT_EQ(m_Manager->Calls, (std::vector<std::string> { "-0>100", "-5>100" }));
}

TEST_F(MaterialAssetTest, WritesTheDocumentOfItsKind)
{
    const std::string golden = ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / "default.tmaterial");
    ASSERT_FALSE(golden.empty());
    // The stored file ends with a newline that the serializer does not write, so one is added
    // before comparing.
    EXPECT_EQ(MaterialAssetSerializer::SerializeToYAML(Ref<MaterialAsset>::Create(false)) + "\n", golden);

    Ref<MaterialAsset> transparent = Ref<MaterialAsset>::Create(true);
    transparent->SetTransparency(0.25f);
    // The texture must be known before the slot is set: the writer takes the handle from the bound
    // texture, and with white bound it would write 0.
    AddTexture(5);
    transparent->SetAlbedoMap(5);
    transparent->GetMaterial()->SetFlags(3);
    const std::string text = MaterialAssetSerializer::SerializeToYAML(transparent);
    // The transparent form has Transparency and a single map, and leaves out metalness, roughness
    // and the other maps.
    EXPECT_EQ(text, "Material:\n  Transparent: true\n  AlbedoColor: [0.800000012, 0.800000012, 0.800000012]\n  Emission: 0\n"
                    "  UVScale: [1, 1]\n  UVOffset: [0, 0]\n  Transparency: 0.25\n  AlbedoMap: 5\n  MaterialFlags: 3");

    // The two spaces put the extra key inside the Material map. A transparent material has no use
    // for it, and writing the result again must give the text without it.
    Ref<MaterialAsset> back = Read(text + "\n  Metalness: 0.7", 44);
    EXPECT_TRUE(back->IsTransparent());
    EXPECT_EQ(back->Handle, 44u);
    EXPECT_EQ(back->GetTransparency(), 0.25f);
    EXPECT_EQ(back->GetAlbedoMap()->Handle, 5u);
    EXPECT_EQ(back->GetMaterial()->GetFlags(), 3u);
    EXPECT_EQ(MaterialAssetSerializer::SerializeToYAML(back), text);

    // A slot whose texture never loaded writes what is bound: white gives 0.
    Ref<MaterialAsset> pending = Ref<MaterialAsset>::Create(false);
    pending->SetRoughnessMap(12);
    // Handle 12 was asked for but is not held by the manager, so the slot still binds white.
    EXPECT_NE(MaterialAssetSerializer::SerializeToYAML(pending).find("RoughnessMap: 0\n"), std::string::npos);
}

TEST_F(MaterialAssetTest, ReaderDefaultsAndBadValues)
{
    struct Case {
        const char* Text;
        glm::vec3 Albedo;
        float Roughness;
        float Metalness;
        bool ConsoleError;
    };
    // The reader's default roughness is 0.5, not the 0.4 of a newly created material. A missing
    // key falls back silently, while an unreadable one falls back and reports an error. Either way
    // the other keys still count: with a two-element AlbedoColor the colour stays 0.8, yet
    // Roughness becomes 0.3.
    const Case cases[] = {
        { "Material: {}", glm::vec3(0.8f), 0.5f, 0.0f, false },
        { "", glm::vec3(0.8f), 0.5f, 0.0f, false },
        { "Other: 1", glm::vec3(0.8f), 0.5f, 0.0f, false },
        { "Material: 4", glm::vec3(0.8f), 0.5f, 0.0f, false },
        { "Material: {AlbedoColor: [0.1, 0.2], Roughness: 0.3, Metalness: 0.6}", glm::vec3(0.8f), 0.3f, 0.6f, true },
        { "Material: {AlbedoColor: [0.1, 0.2, 0.3], Roughness: soft}", glm::vec3(0.1f, 0.2f, 0.3f), 0.5f, 0.0f, true },
        { "Material: {Transparent: maybe, Metalness: 0.6}", glm::vec3(0.8f), 0.5f, 0.6f, true },
    };
    for (const Case& c : cases) {
        // A capture for each case keeps an error from one document from being counted for the
        // next.
        LogCapture log;
        Ref<MaterialAsset> material = Read(c.Text);
        ASSERT_TRUE(material) << c.Text;
        EXPECT_FALSE(material->IsTransparent()) << c.Text;
        EXPECT_EQ(material->GetAlbedoColor(), c.Albedo) << c.Text;
        EXPECT_EQ(material->GetRoughness(), c.Roughness) << c.Text;
        EXPECT_EQ(material->GetMetalness(), c.Metalness) << c.Text;
        EXPECT_EQ(log.ConsoleText().find("error: ") != std::string::npos, c.ConsoleError) << c.Text << "\n" << log.ConsoleText();
    }

    // A transparent document leaves the uniforms of the other kind alone and reads Transparency as 1 when absent.
    Ref<MaterialAsset> transparent = Read("Material: {Transparent: true, Roughness: 0.1}");
    EXPECT_TRUE(transparent->IsTransparent());
    EXPECT_EQ(transparent->GetTransparency(), 1.0f);

    // Unknown map handles stay white, yet every map is a dependency.
    m_Manager->Calls.clear();
    Ref<MaterialAsset> unknown = Read("Material: {AlbedoMap: 31, NormalMap: 32}", 8);
    EXPECT_EQ(unknown->GetAlbedoMap(), Renderer::GetWhiteTexture());
    EXPECT_EQ(unknown->GetAlbedoMapHandle(), 0u);
    // Old dependencies are cleared first, then the four maps are registered in slot order, with 0
    // for those absent from the text. Only these first five calls are compared.
    EXPECT_EQ(std::vector<std::string>(m_Manager->Calls.begin(), m_Manager->Calls.begin() + 5),
              (std::vector<std::string> { "clear 8", "+31>8", "+32>8", "+0>8", "+0>8" }));
}

TEST_F(MaterialAssetTest, FilesAndPackRecords)
{
    // The importer finds the serializer by asset type, so it must be initialised before the first
    // load and is shut down at the end.
    AssetImporter::Init();
    AssetMetadata metadata;
    metadata.Handle = 77;
    metadata.Type = AssetType::Material;
    metadata.FilePath = "Ground.tmaterial";

    // No file: a default opaque material.
    Ref<Asset> asset;
    ASSERT_TRUE(AssetImporter::TryLoadData(metadata, asset));
    EXPECT_EQ(asset->Handle, 77u);
    // The value 0.5 shows that a missing file goes through the reader's defaults and not those of
    // a new material.
    EXPECT_EQ(asset.As<MaterialAsset>()->GetRoughness(), 0.5f);

    Ref<MaterialAsset> material = Ref<MaterialAsset>::Create(false);
    material->SetAlbedoColor({ 0.2f, 0.3f, 0.4f });
    AssetImporter::Serialize(metadata, material);
    const std::string text = ReadTextFile(m_Dir.Path() / "Assets" / "Ground.tmaterial");
    EXPECT_EQ(text, MaterialAssetSerializer::SerializeToYAML(material));
    ASSERT_TRUE(AssetImporter::TryLoadData(metadata, asset));
    EXPECT_EQ(asset.As<MaterialAsset>()->GetAlbedoColor(), glm::vec3(0.2f, 0.3f, 0.4f));

    // The pack record is the text as one string; its read gives handle 0 until the pack loader sets it.
    m_Manager->Assets[77] = asset;
    const std::filesystem::path pack = m_Dir.Path() / "pack.bin";
    AssetSerializationInfo info;
    {
        FileStreamWriter writer(pack);
        // Four bytes in front make the expected offset 4 and not 0, so an offset that was never
        // filled in would be noticed.
        writer.WriteRaw<uint32_t>(0xABCD);
        MaterialAssetSerializer serializer;
        ASSERT_TRUE(serializer.SerializeToAssetPack(77, writer, info));
        // This broken string directly follows the record, so it starts at Offset + Size. The end
        // of the block closes the file before it is read.
        writer.WriteString("Material: [unclosed");
    }
    EXPECT_EQ(info.Offset, 4u);
    // The string takes eight bytes more than its characters, hence 8 plus the length of the text.
    EXPECT_EQ(info.Size, 8 + text.size());
    AssetPackAssetInfo record;
    record.PackedOffset = info.Offset;
    record.Type = AssetType::Material;
    FileStreamReader reader(pack);
    Ref<Asset> packed = AssetImporter::DeserializeFromAssetPack(reader, record);
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->Handle, 0u);
    EXPECT_EQ(packed.As<MaterialAsset>()->GetAlbedoColor(), glm::vec3(0.2f, 0.3f, 0.4f));

    // Text that does not parse fails the load and the pack read, with the reason.
    LogCapture log;
    record.PackedOffset = info.Offset + info.Size;
    FileStreamReader again(pack);
    EXPECT_FALSE(AssetImporter::DeserializeFromAssetPack(again, record));
    // The temporary stream is closed at the end of the statement, so the load below sees the whole
    // text.
    std::ofstream(m_Dir.Path() / "Assets" / "Ground.tmaterial") << "Material: [unclosed";
    EXPECT_FALSE(AssetImporter::TryLoadData(metadata, asset));
    EXPECT_TRUE(log.Contains("error: Failed to load material 77: ")) << log.Text();
    // Pack records carry no handle at this point, so the message names the offset instead.
    EXPECT_TRUE(log.Contains("error: Failed to load material at pack offset " + std::to_string(record.PackedOffset))) << log.Text();
    AssetImporter::Shutdown();
}
