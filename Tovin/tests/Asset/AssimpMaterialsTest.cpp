/*
 * Checks how model materials turn into material assets: plain values, texture files, paths that
 * leave the assets, gloss maps and embedded images. Most tests build an aiMaterial in memory, set
 * its raw keys with the small helpers, and pass it to Import, which wraps it in a one-triangle
 * scene and converts that without reading a model file. The resulting material is then fetched
 * through its handle and its values, texture paths or first texel compared. Texture files have to
 * be written before Import runs, since the conversion looks for them beside the assumed model
 * path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <assimp/material.h>

#include "Asset/ModelFixtures.h"
#include "Asset/ModelImportScope.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Assets/AssimpMeshImporter.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Texture2D.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Fills the first slot (index 0) of the given texture type. AddProperty copies the data, so the
// local string may go out of scope afterwards.
void SetTexture(aiMaterial& material, aiTextureType type, const std::string& path)
{
    const aiString text(path);
    material.AddProperty(&text, AI_MATKEY_TEXTURE(type, 0));
}

// The key is the raw string behind the library's color macros, which also stand for the two zeros
// passed after it. Alpha is fixed at one.
void SetColor(aiMaterial& material, const char* key, const glm::vec3& color)
{
    const aiColor4D value(color.r, color.g, color.b, 1.0f);
    material.AddProperty(&value, 1, key, 0, 0);
}

void SetFloat(aiMaterial& material, const char* key, float value) { material.AddProperty(&value, 1, key, 0, 0); }

// The first texel of the texture's top mip.
std::array<uint8_t, 4> FirstTexel(const Ref<Texture2D>& texture)
{
    // Reads the texture back from the device, so the comparison covers what was uploaded and not
    // just what was decoded.
    const std::vector<uint8_t> rows = ReadTextureLayer(Renderer::GetDevice(), texture->GetTexture());
    // Starts as zeros, which is also the result when fewer than four bytes come back.
    std::array<uint8_t, 4> texel{};
    if (rows.size() >= 4)
        std::memcpy(texel.data(), rows.data(), 4);
    return texel;
}

class AssimpMaterialsTest : public testing::Test {
protected:
    // The source of one triangle with these materials, as if read from model.fbx in the test's folder.
    Ref<MeshSource> Import(std::vector<aiMaterial*> materials, std::vector<aiTexture*> textures = {})
    {
        MeshSpec triangle{"Tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}};
        auto scene = MakeScene({MakeMesh(triangle)}, MakeNode("Root", glm::mat4(1.0f), {0}), std::move(materials));
        // The scene deletes its textures and their array when it is destroyed, so both have to
        // come from new and the caller must not free them. Without textures the scene's list stays
        // empty.
        if (!textures.empty()) {
            scene->mNumTextures = unsigned(textures.size());
            scene->mTextures = new aiTexture*[textures.size()];
            std::copy(textures.begin(), textures.end(), scene->mTextures);
        }
        // The model path is only used to place the textures: no file has to exist there.
        return AssimpMeshImporter(ModelPath()).ConvertScene(*scene);
    }
    std::filesystem::path ModelPath() const { return m_Scope.Directory() / "Models" / "model.fbx"; }
    // Takes the index in the model's material list. The at() call throws when the import made
    // fewer materials, so a lost one fails the test.
    Ref<MaterialAsset> Material(const Ref<MeshSource>& source, size_t index)
    {
        return AssetManager::GetAsset<MaterialAsset>(source->GetMaterials().at(index));
    }
    // Creates the folder first, because an output stream does not make missing directories.
    void WritePng(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, uint32_t width = 1, uint32_t height = 1)
    {
        std::filesystem::create_directories(path.parent_path());
        WriteBytes(path, PngBytes(width, height, rgba));
    }

    ModelImportScope m_Scope;
};

} // namespace

TEST_F(AssimpMaterialsTest, MaterialValuesComeFromTheModelKeys)
{
    // The expected numbers show the rules. The diffuse color is encoded for display: 0.5 becomes
    // 1.055 * 0.5^(1/2.2) - 0.055 = 0.71488, and 0.002 lies on the straight part, 12.92 * 0.002 =
    // 0.02584. Reflectivity gives metalness 1 from 0.9 upward and 0 just below it. A roughness or
    // diffuse texture sets the matching value to one, whatever the color key says.
    struct Case {
        const char* Name;
        std::function<void(aiMaterial&)> Set;
        glm::vec3 Albedo;
        float Metalness, Roughness, Emission;
    } cases[] = {
        {"defaults", [](aiMaterial&) {}, glm::vec3(0.8f), 0.0f, 0.4f, 0.0f},
        {"diffuse display-encoded", [](aiMaterial& m) { SetColor(m, "$clr.diffuse", {0.5f, 0.002f, 1.0f}); },
         {0.71488f, 0.02584f, 1.0f}, 0.0f, 0.4f, 0.0f},
        {"reflective enough", [](aiMaterial& m) { SetFloat(m, "$mat.reflectivity", 0.9f); }, glm::vec3(0.8f), 1.0f, 0.4f, 0.0f},
        {"not reflective enough", [](aiMaterial& m) { SetFloat(m, "$mat.reflectivity", 0.89999f); }, glm::vec3(0.8f), 0.0f, 0.4f, 0.0f},
        {"roughness and emission",
         [](aiMaterial& m) {
             SetFloat(m, "$mat.roughnessFactor", 0.25f);
             SetColor(m, "$clr.emissive", {0.7f, 0.1f, 0.1f});
         },
         glm::vec3(0.8f), 0.0f, 0.25f, 0.7f},
        {"roughness texture", [](aiMaterial& m) { SetTexture(m, aiTextureType_DIFFUSE_ROUGHNESS, "rough.png"); },
         glm::vec3(0.8f), 0.0f, 1.0f, 0.0f},
        {"diffuse texture",
         [](aiMaterial& m) {
             SetColor(m, "$clr.diffuse", {0.2f, 0.4f, 0.6f});
             SetTexture(m, aiTextureType_DIFFUSE, "albedo.png");
         },
         glm::vec3(1.0f), 0.0f, 0.4f, 0.0f},
    };
    for (const Case& c : cases) {
        // Made anew for each case, since the scene built by Import takes it over and frees it.
        aiMaterial* model = MakeMaterial(c.Name);
        c.Set(*model);
        Ref<MaterialAsset> material = Material(Import({model}), 0);
        ASSERT_TRUE(material) << c.Name;
        EXPECT_EQ(material->GetMaterial()->GetName(), c.Name);
        // A tolerance is needed because the encoded colors are rounded to five decimals in the
        // table.
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(material->GetAlbedoColor()[i], c.Albedo[i], 1e-5f) << c.Name << " " << i;
        // Compared exactly: metalness is a switch between 0 and 1, not a computed value.
        EXPECT_EQ(material->GetMetalness(), c.Metalness) << c.Name;
        EXPECT_FLOAT_EQ(material->GetRoughness(), c.Roughness) << c.Name;
        EXPECT_FLOAT_EQ(material->GetEmission(), c.Emission) << c.Name;
    }
}

TEST_F(AssimpMaterialsTest, TextureFilesAreFoundBesideTheModel)
{
    const std::filesystem::path dir = ModelPath().parent_path();
    WritePng(dir / "a.png", {10, 20, 30, 40});
    aiMaterial* first = MakeMaterial("First");
    SetTexture(*first, aiTextureType_DIFFUSE, "sub/a.png"); // missing there: found by name beside the model
    SetTexture(*first, aiTextureType_NORMALS, "a.png");
    aiMaterial* second = MakeMaterial("Second");
    // Base color is a different texture type from diffuse, yet it fills the same albedo map.
    SetTexture(*second, aiTextureType_BASE_COLOR, "a.png");
    Ref<MeshSource> source = Import({first, second});

    Ref<MaterialAsset> one = Material(source, 0), two = Material(source, 1);
    ASSERT_TRUE(one->GetAlbedoMap());
    EXPECT_EQ(one->GetAlbedoMap()->GetPath(), dir / "a.png");
    EXPECT_EQ(FirstTexel(one->GetAlbedoMap()), (std::array<uint8_t, 4>{10, 20, 30, 40}));
    EXPECT_TRUE(one->IsUsingNormalMap());
    ASSERT_TRUE(one->GetNormalMap());
    // Rules out the white texture, which would otherwise pass as a normal map that was set.
    EXPECT_NE(one->GetNormalMap(), Renderer::GetWhiteTexture());
    // One texture asset per use, even of one file.
    EXPECT_NE(one->GetAlbedoMapHandle(), two->GetAlbedoMapHandle());
    EXPECT_NE(two->GetAlbedoMapHandle(), 0u);
    EXPECT_TRUE(AssetManager::GetAsset<Texture2D>(two->GetAlbedoMapHandle()));
}

TEST_F(AssimpMaterialsTest, PathsLeavingTheAssetsAreReplacedByTheirNameBesideTheModel)
{
    const std::filesystem::path dir = ModelPath().parent_path();
    // Two files of the same name in different places: one beside the model and one where
    // "../../outside.png" leads from the Models folder. The path check below tells which was
    // chosen.
    WritePng(dir / "outside.png", {1, 1, 1, 255});
    WritePng(m_Scope.Directory() / ".." / "outside.png", {9, 9, 9, 255});
    // The second path is absolute and has no file of that name beside the model. Its texture still
    // gets the path beside the model.
    for (const std::string path : {"../../outside.png", "/etc/x.png"}) {
        aiMaterial* model = MakeMaterial("Escaping");
        SetTexture(*model, aiTextureType_DIFFUSE, path);
        LogCapture log;
        Ref<MeshSource> source = Import({model});
        const std::string name = std::filesystem::path(path).filename().string();
        EXPECT_TRUE(log.Contains("warning: [Mesh] Texture '" + path + "' lies outside the project; looking for '" + name +
                                 "' beside the model"))
            << log.Text();
        EXPECT_EQ(Material(source, 0)->GetAlbedoMap()->GetPath(), dir / name);
    }
    // This file lies above the scope's directory, so the test removes it itself.
    std::filesystem::remove(m_Scope.Directory() / ".." / "outside.png");
}

TEST_F(AssimpMaterialsTest, RoughnessMapsFromShininessAreInverted)
{
    const std::filesystem::path dir = ModelPath().parent_path();
    WritePng(dir / "gloss.png", {10, 20, 30, 40});
    // Shininess is the opposite of roughness, so each color channel becomes 255 minus its value:
    // 10, 20, 30 turn into 245, 235, 225. Alpha stays 40. The same file used as a roughness map
    // keeps its bytes.
    struct Case {
        aiTextureType Type;
        std::array<uint8_t, 4> Texel;
    } cases[] = {{aiTextureType_SHININESS, {245, 235, 225, 40}}, {aiTextureType_DIFFUSE_ROUGHNESS, {10, 20, 30, 40}}};
    for (const Case& c : cases) {
        aiMaterial* model = MakeMaterial("Gloss");
        SetTexture(*model, c.Type, "gloss.png");
        Ref<MaterialAsset> material = Material(Import({model}), 0);
        ASSERT_TRUE(material->GetRoughnessMap());
        EXPECT_EQ(FirstTexel(material->GetRoughnessMap()), c.Texel) << int(c.Type);
        // The factor is one for both types, so the map alone sets the roughness.
        EXPECT_EQ(material->GetRoughness(), 1.0f);
    }
    // A roughness file that cannot be decoded: one texel of zeros.
    aiMaterial* model = MakeMaterial("Missing");
    SetTexture(*model, aiTextureType_DIFFUSE_ROUGHNESS, "nowhere.png");
    Ref<Texture2D> empty = Material(Import({model}), 0)->GetRoughnessMap();
    EXPECT_EQ(empty->GetWidth(), 1u);
    EXPECT_EQ(FirstTexel(empty), (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

TEST_F(AssimpMaterialsTest, EmbeddedTexturesAreDecodedOrConverted)
{
    // A raw texel is stored blue, green, red, alpha.
    auto* raw = new aiTexture();
    // A height other than zero marks the data as raw texels. Zero would mean a compressed file
    // whose size in bytes is the width.
    raw->mWidth = 1;
    raw->mHeight = 1;
    raw->pcData = new aiTexel[1];
    raw->pcData[0] = {1, 2, 3, 4}; // b, g, r, a
    // The hint field holds nine characters, so these eight and the terminator just fit.
    std::strcpy(raw->achFormatHint, "rgba8888");
    aiMaterial* rawMaterial = MakeMaterial("Raw");
    // A star and a number name an embedded texture by its index in the scene.
    SetTexture(*rawMaterial, aiTextureType_DIFFUSE, "*0");
    aiMaterial* past = MakeMaterial("Past");
    SetTexture(*past, aiTextureType_DIFFUSE, "*1"); // one embedded texture: "*1" names a file
    // Started before the import, so that the failed load of "*1" is captured.
    LogCapture log;
    Ref<MeshSource> source = Import({rawMaterial, past}, {raw});
    Ref<Texture2D> converted = Material(source, 0)->GetAlbedoMap();
    EXPECT_EQ(converted->GetFormat(), ImageFormat::RGBA);
    // Stored as blue 1, green 2, red 3, the texel reads 3, 2, 1 in red-first order, with alpha
    // unchanged.
    EXPECT_EQ(FirstTexel(converted), (std::array<uint8_t, 4>{3, 2, 1, 4}));
    EXPECT_EQ(Material(source, 1)->GetAlbedoMap()->GetPath(), ModelPath().parent_path() / "*1");
    EXPECT_TRUE(log.Contains("Failed to load texture from file")) << log.Text();

    // A glTF's embedded PNG ("*0" with the hint "png").
    const std::filesystem::path glb = m_Scope.Directory() / "tile.glb";
    WriteGlb(glb, TexturedTriangleGltf(PngBytes(2, 1, {50, 60, 70, 80, 0, 0, 0, 255})));
    Ref<MeshSource> tile = AssimpMeshImporter(glb).ImportToMeshSource();
    ASSERT_TRUE(tile);
    Ref<MaterialAsset> painted = Material(tile, 0);
    ASSERT_TRUE(painted->GetAlbedoMap());
    EXPECT_EQ(painted->GetAlbedoMap()->GetWidth(), 2u);
    EXPECT_EQ(FirstTexel(painted->GetAlbedoMap()), (std::array<uint8_t, 4>{50, 60, 70, 80}));
    // glTF metals carry no reflectivity: they import with metalness 0.
    EXPECT_EQ(painted->GetMetalness(), 0.0f);
}
