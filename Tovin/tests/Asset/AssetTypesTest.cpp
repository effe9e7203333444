/*
 * Pins down the lookup tables and value types that describe assets: type names that convert both
 * ways, the file extension table, the placeholder objects and the empty metadata record. The tests
 * share no state and can run in any order. The name and extension tests only call lookup
 * functions, while the placeholder test keeps a null renderer in scope because its results are
 * compared with the renderer's own textures.
 */
#include <gtest/gtest.h>

#include "Support/NullRenderer.h"

#include <algorithm>

#include "Tovin/Asset/AssetExtensions.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"

using namespace Tovin;

TEST(AssetTypesTest, NamesRoundTripAndOutOfRangeIsNone)
{
    // Goes from value to name and back. A value without a name would print as None and come back
    // as None, so a gap in either table fails here.
    for (uint16_t value = 0; value <= 24; value++)
        EXPECT_EQ(Utils::AssetTypeFromString(AssetTypeToString(AssetType(value))), AssetType(value)) << value;
    // Fixes the number itself: a type inserted before this one would shift it and fail here,
    // though the round trip would still pass.
    EXPECT_STREQ(AssetTypeToString(AssetType(12)), "SpatializationConfig");
    EXPECT_STREQ(AssetTypeToString(AssetType(25)), "None");
    EXPECT_STREQ(AssetTypeToString(AssetType(0xFFFF)), "None");
}

TEST(AssetTypesTest, FromStringIsCaseSensitiveAndTakesOldMeshName)
{
    struct Case { const char* Name; AssetType Expected; };
    for (const Case& c : { Case { "MeshAsset", AssetType::MeshSource }, Case { "texture", AssetType::None },
                           Case { "Foo", AssetType::None }, Case { "", AssetType::None },
                           Case { "ParquetFile", AssetType::ParquetFile } })
        EXPECT_EQ(Utils::AssetTypeFromString(c.Name), c.Expected) << c.Name;
}

TEST(AssetExtensionsTest, LookupTable)
{
    // The exact size is checked, so adding or removing an extension means changing this number
    // too.
    EXPECT_EQ(AssetExtensions.size(), 36u);
    // The cast to unsigned char matters because std::tolower is undefined for negative values
    // other than EOF.
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    };
    // The lookup wants the leading dot and lower case: ".PNG" finds nothing until it is lowered,
    // and "png" finds nothing at all.
    struct Case { std::string Extension; AssetType Expected; };
    for (const Case& c : { Case { ".json", AssetType::Motion }, Case { ".xml", AssetType::MujocoScene },
                           Case { lower(".PNG"), AssetType::Texture }, Case { ".PNG", AssetType::None },
                           Case { "png", AssetType::None }, Case { ".pq", AssetType::ParquetFile },
                           Case { ".stl", AssetType::MeshSource } })
        EXPECT_EQ(GetAssetTypeForExtension(c.Extension), c.Expected) << c.Extension;
    for (const auto& [extension, type] : AssetExtensions) {
        EXPECT_NE(type, AssetType::None) << extension;
        EXPECT_NE(type, AssetType::Script) << extension;
    }
}

TEST(AssetPlaceholderTest, SharedRendererObjectsOnlyForTheirTypes)
{
    // Declared first, so it is destroyed after the references taken below.
    Testing::NullRendererScope renderer;
    Ref<Asset> first = AssetManager::GetPlaceholderAsset(AssetType::Texture);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, AssetManager::GetPlaceholderAsset(AssetType::Texture));
    EXPECT_EQ(first->GetAssetType(), AssetType::Texture);
    EXPECT_EQ(first, Renderer::GetWhiteTexture());

    Ref<Asset> environment = AssetManager::GetPlaceholderAsset(AssetType::EnvMap);
    ASSERT_TRUE(environment);
    auto env = environment.As<Environment>();
    EXPECT_EQ(env->RadianceMap, env->IrradianceMap);
    EXPECT_EQ(env->RadianceMap, Renderer::GetBlackCubeTexture());
    EXPECT_EQ(AssetManager::GetPlaceholderAsset(AssetType::Font)->GetAssetType(), AssetType::Font);

    // Types without a placeholder give a null reference, which callers have to check for.
    for (AssetType type : { AssetType::Audio, AssetType::Mesh, AssetType::None })
        EXPECT_FALSE(AssetManager::GetPlaceholderAsset(type)) << AssetTypeToString(type);
}

TEST(AssetMetadataTest, NullRecordAndEquality)
{
    const AssetMetadata copy = NullAssetMetadata;
    EXPECT_EQ(uint64_t(copy.Handle), 0u);
    EXPECT_EQ(copy.RegistryHandle, 0u);
    EXPECT_EQ(copy.Type, AssetType::None);
    EXPECT_TRUE(copy.FilePath.empty());
    EXPECT_EQ(copy.Status, AssetStatus::None);
    EXPECT_EQ(copy.FileLastWriteTime, 0u);
    EXPECT_FALSE(copy.IsDataLoaded);
    EXPECT_FALSE(copy.IsValid());

    Asset a, b;
    // Equality follows the handle: two separate objects are equal at 77 and differ once one holds
    // 78.
    a.Handle = b.Handle = 77;
    EXPECT_TRUE(a == b);
    b.Handle = 78;
    EXPECT_TRUE(a != b);
}
