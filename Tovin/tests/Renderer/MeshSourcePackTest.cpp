/*
 * Checks the binary record in which a mesh source is stored in an asset pack. A source is written
 * to a byte vector, the bytes are inspected or damaged at known offsets, and the record is read
 * back as a new source. The record starts with a header and a table of six sections, and the tests
 * use that table to find the bytes they patch. Structural damage refuses the whole record with a
 * logged reason, whereas an unusable clip or an unknown shader is replaced and reading goes on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "Scene/SceneTestSupport.h"
#include "Support/ByteBuilder.h"
#include "Support/ClipFixtures.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Renderer/AnimationKey.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Shader.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/MeshSourcePack.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class MeshSourcePackTest : public testing::Test {
protected:
    std::vector<uint8_t> WriteRecord(const Ref<MeshSource>& source)
    {
        std::vector<uint8_t> bytes = MeshSourceRecord(source);
        EXPECT_FALSE(bytes.empty());
        return bytes;
    }

    // The entry is described as starting at offset 0 and spanning the whole vector, so section
    // offsets are also indices into the bytes. The reader works on a span, so the vector must
    // outlive it.
    Ref<MeshSource> ReadRecord(const std::vector<uint8_t>& bytes)
    {
        MemoryStreamReader reader(std::span<const uint8_t>(bytes.data(), bytes.size()));
        AssetPackAssetInfo info;
        info.PackedOffset = 0;
        info.PackedSize = bytes.size();
        return MeshSourcePack::Read(reader, info);
    }

    // Copied with memcpy because fields need not be aligned: the vertex section of the first test
    // starts at byte 333.
    static uint64_t U64(const std::vector<uint8_t>& bytes, size_t at)
    {
        uint64_t value;
        std::memcpy(&value, bytes.data() + at, 8);
        return value;
    }
    static uint32_t U32(const std::vector<uint8_t>& bytes, size_t at)
    {
        uint32_t value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }
    // T decides how many bytes are overwritten, so callers name it to match the field's width. The
    // vector never grows; the whole value must fit behind the offset.
    template <typename T>
    static void Put(std::vector<uint8_t>& bytes, size_t at, T value) { std::memcpy(bytes.data() + at, &value, sizeof(T)); }

    Ref<MeshSource> Rigged() { return RiggedTriangleSource(); }

    NullRendererScope m_Renderer;
    ScopedRuntimeAssets m_Assets;
};

} // namespace

TEST_F(MeshSourcePackTest, VertexListSourceHasTheFixedLayout)
{
    Ref<MeshSource> source = Ref<MeshSource>::Create(TriangleVertices(), std::vector<Index>{{0, 1, 2}}, glm::mat4(1.0f));
    const std::vector<uint8_t> bytes = WriteRecord(source);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TVMS");
    EXPECT_EQ(U32(bytes, 4), 1u);
    EXPECT_EQ(U32(bytes, 8), 0u);
    // These bytes between the flags and the section table must be zero.
    for (size_t at = 12; at < 40; at += 4)
        EXPECT_EQ(U32(bytes, at), 0u) << at;
    // Offset and size of each section, from byte 40 on; 40 + 6 * 16 = 136 is where the first
    // begins. Non-empty sections follow each other without gaps: 136 + 4 = 140, 140 + 193 = 333,
    // 333 + 172 = 505. An empty section has offset 0 too. The vertex section is a four-byte count
    // and 3 * 56 bytes, the index section a count and 3 * 4 bytes.
    const uint64_t expected[6][2] = {{136, 4}, {140, 193}, {0, 0}, {333, 172}, {505, 16}, {0, 0}};
    for (int s = 0; s < 6; s++) {
        EXPECT_EQ(U64(bytes, 40 + s * 16), expected[s][0]) << "section " << s;
        EXPECT_EQ(U64(bytes, 48 + s * 16), expected[s][1]) << "section " << s;
    }
    // The last section ends the record: 505 + 16 = 521.
    EXPECT_EQ(bytes.size(), 521u);
}

TEST_F(MeshSourcePackTest, WriteThenReadKeepsEveryList)
{
    Ref<MeshSource> source = Rigged();
    const Skeleton* skeleton = source->GetSkeleton();
    // The lookup after reading passes the same name and settings, since together they form the
    // key.
    const uint64_t key = MakeAnimationKey("Wave", false, 0, {}, {}, false);
    source->SetAnimation(key, std::make_unique<Animation>(skeleton, 1.0f, 3, LinearClip(3, 5, 4.0f)));
    // A null clip leaves no trace in the record: one animation comes back, not two.
    source->SetAnimation(MakeAnimationKey("Empty", false, 0, {}, {}, false), nullptr);
    const std::vector<uint8_t> bytes = WriteRecord(source);
    // The flags are bits: 2 for clips plus 4 for the skeleton.
    EXPECT_EQ(U32(bytes, 8), 6u); // clips and skeleton, no materials

    LogCapture log;
    Ref<MeshSource> read = ReadRecord(bytes);
    ASSERT_TRUE(read) << log.Text();
    EXPECT_TRUE(read->IsLoadedFromPack());
    ASSERT_EQ(read->GetVertices().size(), 3u);
    EXPECT_EQ(std::memcmp(read->GetVertices().data(), source->GetVertices().data(), 3 * sizeof(Vertex)), 0);
    ASSERT_EQ(read->GetIndices().size(), 1u);
    EXPECT_EQ(read->GetIndices()[0].V3, 2u);
    ASSERT_EQ(read->GetSubmeshes().size(), 1u);
    EXPECT_EQ(read->GetSubmeshes()[0].IndexCount, 3u);
    EXPECT_EQ(read->GetSubmeshes()[0].VertexCount, 3u);
    ASSERT_EQ(read->GetNodes().size(), 1u);
    EXPECT_EQ(read->GetNodes()[0].Name, "Root");
    EXPECT_EQ(read->GetNodes()[0].Submeshes, std::vector<uint32_t>{0});
    EXPECT_EQ(read->GetBoneInfos().size(), 2u);
    EXPECT_EQ(read->GetBoneInfluences()[2].BoneInfoIndices[0], 1u);
    ASSERT_NE(read->GetSkeleton(), nullptr);
    EXPECT_EQ(read->GetSkeleton()->GetBoneNames(), skeleton->GetBoneNames());
    EXPECT_EQ(read->GetSkeleton()->GetBoneTranslations()[1], glm::vec3(1, 0, 0));
    EXPECT_EQ(read->GetBoundingBox().Max, glm::vec3(0.0f));
    // Reading does not fill the triangle cache, unlike building a source from a vertex list.
    EXPECT_TRUE(read->GetTriangleCache().empty());
    // A render vertex takes 28 bytes: 12 for the position, 8 for the packed tangent frame and 8
    // for the texture coordinate.
    EXPECT_EQ(read->GetVertexBuffer()->GetSize(), 3u * 28);
    EXPECT_EQ(read->GetBoneInfluenceBuffer()->GetSize(), 3u * 32);
    EXPECT_EQ(read->GetIndexBuffer()->GetSize(), 12u);

    ASSERT_EQ(read->GetAnimations().size(), 1u);
    const Animation* clip = read->GetAnimation("Wave", read->GetSkeleton(), false, 0, {}, {}, false);
    ASSERT_NE(clip, nullptr);
    // The clip must point at the skeleton that was read with it; the one it was made with belongs
    // to the other source.
    EXPECT_EQ(clip->GetSkeleton(), read->GetSkeleton());
    EXPECT_EQ(clip->GetNumTracks(), 3u);
    EXPECT_NEAR(clip->GetRootTranslationEnd().x, 0.4f, 1e-4f);
}

TEST_F(MeshSourcePackTest, ForeignMagicGivesNullSilentlyAndVersionTwoReads)
{
    std::vector<uint8_t> bytes = WriteRecord(Rigged());
    // Bytes 4 to 7 hold the version. Version 2 is accepted with an otherwise unchanged record.
    Put<uint32_t>(bytes, 4, 2);
    EXPECT_TRUE(ReadRecord(bytes));
    bytes[0] = 'X';
    // Capturing starts after the successful read, so the empty text belongs to the foreign record
    // alone.
    LogCapture log;
    EXPECT_FALSE(ReadRecord(bytes));
    EXPECT_EQ(log.Text(), "");
}

TEST_F(MeshSourcePackTest, DamagedRecordsAreRefusedNamingWhatIsWrong)
{
    const std::vector<uint8_t> good = WriteRecord(Rigged());
    // Table entry n is at 40 + 16 * n, so vertices, entry 3, are found at 88 and indices, entry 4,
    // at 104. Each of these sections begins with a four-byte count, which is why the patches below
    // add 4 to reach the first element.
    const uint64_t vertices = U64(good, 88), indices = U64(good, 104), submeshes = U64(good, 56), nodes = U64(good, 40);
    const uint64_t animation = U64(good, 120);
    struct Case {
        const char* Name;
        // Each patch changes one field and leaves the rest valid, so a single check is responsible
        // for the refusal. The huge count and name length also make sure that the limit test does
        // not wrap around.
        std::function<void(std::vector<uint8_t>&)> Damage;
        const char* Expected;
    } cases[] = {
        {"vertex count", [&](auto& b) { Put<uint32_t>(b, vertices, 0xFFFFFFFF); }, "vertex count 4294967295 exceeds"},
        {"node name length", [&](auto& b) { Put<uint64_t>(b, nodes + 20, uint64_t(1) << 63); },
         "node 0 name length 9223372036854775808 exceeds"},
        {"section past the entry", [&](auto& b) { Put<uint64_t>(b, 104, b.size() + 10); }, "indices section at"},
        {"submesh vertices", [&](auto& b) { Put<uint32_t>(b, submeshes + 4 + 16, 7); }, "submesh 0 vertices 0 + 7 run past"},
        {"index", [&](auto& b) { Put<uint32_t>(b, indices + 4 + 8, 9); }, "submesh 0 index 9 is past its 3 vertices"},
        {"node parent", [&](auto& b) { Put<uint32_t>(b, nodes + 4, 5); }, "node 0's parent 5 does not come before it"},
        {"bone parent", [&](auto& b) {
             // influences (4 + 96), infos (4 + 136), names (4 + 12 + 4 + 11), then the parents.
             Put<uint32_t>(b, animation + 100 + 140 + 4 + 12 + 4 + 11 + 4 + 4, 3);
         }, "skeleton: "},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one case's damage out of the next.
        std::vector<uint8_t> bytes = good;
        c.Damage(bytes);
        LogCapture log;
        EXPECT_FALSE(ReadRecord(bytes)) << c.Name;
        // The 0 is the packed offset that ReadRecord puts into the asset info.
        EXPECT_TRUE(log.Contains("Mesh source record at 0 is damaged: ")) << c.Name << ": " << log.Text();
        EXPECT_TRUE(log.Contains(c.Expected)) << c.Name << ": " << log.Text();
    }
}

TEST_F(MeshSourcePackTest, UnusableClipBuffersAreEmptyAndReadingGoesOn)
{
    Ref<MeshSource> source = Rigged();
    const uint64_t key = MakeAnimationKey("Wave", false, 0, {}, {}, false);
    source->SetAnimation(key, std::make_unique<Animation>(source->GetSkeleton(), 1.0f, 3, LinearClip(3, 5, 4.0f)));
    const uint32_t total = source->GetAnimations().at(key)->GetCompressedTracks()->TotalSize;
    const std::vector<uint8_t> good = WriteRecord(source);
    // The clip buffer is the record's tail, its byte size field right before it.
    const size_t buffer = good.size() - total, sizeField = buffer - 4;
    struct Case {
        const char* Name;
        // The patches hit three places: the version byte 12 bytes into the buffer, the buffer's
        // own size at its start, and the record's size field four bytes before it.
        std::function<void(std::vector<uint8_t>&)> Damage;
        const char* Reason;
    } cases[] = {
        {"version 11", [&](auto& b) { b[buffer + 12] = 11; }, "Invalid algorithm version"},
        {"own size differs", [&](auto& b) { Put<uint32_t>(b, buffer, 48); }, "Invalid size"},
        {"byte size 8", [&](auto& b) { Put<uint32_t>(b, sizeField, 8); }, "Invalid size"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.Damage(bytes);
        LogCapture log;
        Ref<MeshSource> read = ReadRecord(bytes);
        ASSERT_TRUE(read) << c.Name << ": " << log.Text();
        EXPECT_TRUE(log.Contains(std::string("Failed to deserialize animation: ") + c.Reason)) << c.Name << ": " << log.Text();
        // The clip is still found under its key but has no compressed tracks, so users of a clip
        // must expect a null there.
        const Animation* empty = read->GetAnimation("Wave", read->GetSkeleton(), false, 0, {}, {}, false);
        ASSERT_NE(empty, nullptr) << c.Name;
        EXPECT_EQ(empty->GetCompressedTracks(), nullptr) << c.Name;
    }
}

TEST_F(MeshSourcePackTest, SkeletonListsOfOtherLengthsAreRefusedBeforeTheSkeletonTakesThem)
{
    ByteBuilder bytes;
    bytes.U32(2).Str("Root").Str("Arm");
    bytes.U32(3).U32(Skeleton::NullIndex).U32(0).U32(1); // a parent too many, naming a third bone
    // Each list has its own count: two translations of three floats, two rotations of four, and
    // two scales of a single float per bone.
    bytes.U32(2).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0);
    bytes.U32(2).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1);
    bytes.U32(2).F32(1).F32(1);
    const std::vector<uint8_t> record = bytes.Bytes();
    MemoryStreamReader reader(std::span<const uint8_t>(record.data(), record.size()));
    Skeleton skeleton;
    std::string error;
    EXPECT_FALSE(MeshSourcePack::ReadSkeleton(reader, skeleton, error));
    EXPECT_EQ(error, "the bone lists differ in length (2 names, 3 parents, 2 translations, 2 rotations, 2 scales)");
    // The lengths are compared before anything is handed over, so a refused skeleton stays empty.
    EXPECT_EQ(skeleton.GetBoneCount(), 0u);
}

TEST_F(MeshSourcePackTest, MaterialsComeBackMemoryOnlyAndAnUnknownShaderFallsBack)
{
    Ref<MeshSource> source = Rigged(); // a skeleton and no clips
    Ref<MaterialAsset> material =
        Ref<MaterialAsset>::Create(Ref<Material>::Create(Renderer::GetShaderLibrary()->Get("TovinPBR_Static"), "Red"));
    material->SetAlbedoColor({1, 0, 0});
    material->SetRoughness(0.25f);
    source->GetMaterials().push_back(AssetManager::AddMemoryOnlyAsset(material));
    std::vector<uint8_t> bytes = WriteRecord(source);
    // Bit 1 stands for materials and bit 4 for the skeleton; without clips, bit 2 is missing.
    EXPECT_EQ(U32(bytes, 8), 5u); // materials and skeleton
    // Offset plus size is the section's end, so the last four bytes are the clip count.
    EXPECT_EQ(U32(bytes, U64(bytes, 120) + U64(bytes, 128) - 4), 0u); // the animation section ends with no clips

    const std::string shader = "TovinPBR_Static";
    // The name is searched for instead of computing its offset. Index 9 is the S after
    // "TovinPBR_"; swapping one letter keeps the length, so the record stays well formed and just
    // the lookup fails.
    auto at = std::search(bytes.begin(), bytes.end(), shader.begin(), shader.end());
    ASSERT_NE(at, bytes.end());
    *(at + 9) = 'X'; // "TovinPBR_Xtatic"
    LogCapture log;
    Ref<MeshSource> read = ReadRecord(bytes);
    ASSERT_TRUE(read) << log.Text();
    EXPECT_TRUE(log.Contains("Mesh source record: shader 'TovinPBR_Xtatic' not found, using TovinPBR_Static")) << log.Text();
    ASSERT_EQ(read->GetMaterials().size(), 1u);
    Ref<MaterialAsset> back = AssetManager::GetAsset<MaterialAsset>(read->GetMaterials()[0]);
    ASSERT_TRUE(back);
    // The fallback replaces the shader alone: name, colour and roughness still come from the
    // record.
    EXPECT_EQ(back->GetMaterial()->GetName(), "Red");
    EXPECT_EQ(back->GetMaterial()->GetShader()->GetName(), "TovinPBR_Static");
    EXPECT_EQ(back->GetAlbedoColor(), glm::vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(back->GetRoughness(), 0.25f);
    EXPECT_TRUE(read->GetAnimations().empty());
}
