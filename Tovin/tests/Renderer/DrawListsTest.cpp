/*
 * Tests how SceneDrawLists turns submitted mesh instances into the lists that are drawn. An
 * instance puts its transform into Transforms, and its slot number goes into the camera list of
 * its key and into a list for each cascade and spot light it casts into, while the key's draw
 * entry counts it. BuildObjectIndexes then joins these lists into one buffer and records where
 * each begins; BuildBoneMatrices does the same for bones. The remaining tests cover the room
 * limits and check that static instances filed one at a time or held back as a block end up the
 * same.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "Support/LogCapture.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Renderer/SceneRenderer/DrawLists.h"
#include "Tovin/Renderer/SceneRenderer/ShadowCascades.h"
#include "Tovin/Renderer/SceneRenderer/SpotShadows.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

constexpr uint64_t MeshA = 100, MeshB = 200;
// The handle, then whether the material is transparent, then whether it casts shadows.
constexpr SubmeshMaterial Plain{7, false, true};
constexpr SubmeshMaterial NoShadow{8, false, false};

glm::mat4 Translated(float x) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.0f, 0.0f)); }
BoundingSphere SphereAt(float x) { return {{x, 0.0f, 0.0f}, 0.5f}; }

// Cascade volumes that hold everything except cascade 1, which holds only x >= 10; two spot frusta that hold
// x <= 5 and everything.
class DrawListsTest : public testing::Test {
protected:
    DrawListsTest()
    {
        // The plane's distance is x - 10, and a negative one is outside: x = 20 gives 10 and is
        // held, x = 1 gives -9 and is not.
        m_Cascades[1].Planes[0] = {1.0f, 0.0f, 0.0f, -10.0f};
        m_Cascades[1].PlaneCount = 1;
        // Unused planes are zeroed: their distance is 0 at any point, so they reject nothing. The
        // one real plane gives 5 - x, which holds x = 1 and rejects x = 20.
        m_Spots[0].Planes.fill(glm::vec4(0.0f));
        m_Spots[0].Planes[0] = {-1.0f, 0.0f, 0.0f, 5.0f};
        m_Spots[1].Planes.fill(glm::vec4(0.0f));
    }

    ShadowCulling Culling(bool enabled = true) const { return {m_Cascades, m_Spots, enabled}; }

    bool Add(uint64_t mesh, uint32_t submesh, const SubmeshMaterial& material, float x, bool selected = false)
    {
        MeshDrawEntry fields;
        fields.SubmeshIndex = submesh;
        return m_Lists.AddMesh({mesh, material.Handle, submesh, selected}, fields, material, Translated(x), SphereAt(x), {}, Culling());
    }

    std::array<ShadowCasterVolume, 4> m_Cascades{};
    std::array<SpotShadowCandidate, 2> m_Spots{};
    SceneDrawLists m_Lists;
};

} // namespace

TEST_F(DrawListsTest, InstancesOfOneKeyShareAnEntryInSubmissionOrder)
{
    Add(MeshA, 0, Plain, 1.0f);
    Add(MeshA, 0, Plain, 2.0f);
    Add(MeshA, 0, {9, false, true}, 3.0f);
    Add(MeshA, 0, Plain, 4.0f, true);

    ASSERT_EQ(m_Lists.Opaque.size(), 3u);
    const DrawKey plain{MeshA, 7, 0, false}, selected{MeshA, 7, 0, true};
    EXPECT_EQ(m_Lists.Opaque.at(plain).InstanceCount, 2u);
    // The indices are transform slots. The four instances took slots 0 to 3 as submitted, and slot
    // 2 belongs to material 9.
    EXPECT_EQ(m_Lists.InstanceLists.at(plain).Indices, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(m_Lists.Opaque.at({MeshA, 9, 0, false}).InstanceCount, 1u);
    // Selected and plain are two keys; the selected list has only the selected one.
    ASSERT_EQ(m_Lists.Selected.size(), 1u);
    EXPECT_EQ(m_Lists.Selected.begin()->first, selected);
    EXPECT_EQ(m_Lists.Selected.at(selected).InstanceOffset, 0u);
    EXPECT_EQ(m_Lists.InstanceLists.at(selected).Indices, (std::vector<uint32_t>{3}));
    ASSERT_EQ(m_Lists.Transforms.size(), 4u);
    // The matrix is stored by rows, unlike glm's columns, so the translation x = 3 sits in the
    // fourth component of the first row.
    EXPECT_EQ(m_Lists.Transforms[2].Rows[0], glm::vec4(1.0f, 0.0f, 0.0f, 3.0f));
    EXPECT_EQ(m_Lists.Transforms[2].Rows[2], glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));

    const auto counts = m_Lists.CountCameraDraws();
    EXPECT_EQ(counts.Draws, 4u); // three opaque entries and one selected
    // Opaque holds 2 + 1 + 1, and the selected instance is drawn a second time from the selected
    // list.
    EXPECT_EQ(counts.Instances, 5u);
}

TEST_F(DrawListsTest, KeysOrderBySubmeshBeforeMaterial)
{
    // A key is written as mesh, material, submesh, selected, but compares submesh before material:
    // material 900 of submesh 0 comes before material 3 of submesh 1.
    const std::vector<DrawKey> ordered = {
        {MeshA, 900, 0, false}, {MeshA, 900, 0, true}, {MeshA, 3, 1, false}, {MeshA, 4, 1, false}, {MeshB, 1, 0, false}};
    // Both directions are checked, because the lists are sorted by this comparison and it must not
    // call two keys less than each other.
    for (size_t i = 0; i + 1 < ordered.size(); i++) {
        EXPECT_TRUE(ordered[i] < ordered[i + 1]) << i;
        EXPECT_FALSE(ordered[i + 1] < ordered[i]) << i;
    }
    EXPECT_FALSE(ordered[0] < ordered[0]);
}

TEST_F(DrawListsTest, ShadowListsFollowTheCullingVolumes)
{
    Add(MeshA, 0, Plain, 1.0f);    // cascades 0, 2, 3 and both spots
    Add(MeshA, 0, Plain, 20.0f);   // every cascade, spot 1 only
    Add(MeshB, 0, NoShadow, 1.0f); // casts nothing

    const ShadowInstanceLists& lists = m_Lists.ShadowLists.at({MeshA, 7, 0, false});
    EXPECT_EQ(lists.Cascades[0].Indices, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(lists.Cascades[1].Indices, (std::vector<uint32_t>{1}));
    EXPECT_EQ(lists.Spots[0].Indices, (std::vector<uint32_t>{0}));
    EXPECT_EQ(lists.Spots[1].Indices, (std::vector<uint32_t>{0, 1}));
    EXPECT_TRUE(lists.Spots[2].Indices.empty());
    // This counts casters, not list places: the two instances fill five shadow lists each.
    EXPECT_EQ(m_Lists.Shadow.at({MeshA, 7, 0, false}).InstanceCount, 2u);
    // A material that casts no shadow has no shadow entry and no shadow record.
    EXPECT_EQ(m_Lists.ShadowLists.count({MeshB, 8, 0, false}), 0u);
    EXPECT_EQ(m_Lists.Shadow.count({MeshB, 8, 0, false}), 0u);

    // With shadow culling off every caster lands in every list.
    SceneDrawLists unculled;
    // At x = 20 the instance is outside spot 0, so finding it there shows that the volume was not
    // applied.
    unculled.AddMesh({MeshA, 7, 0, false}, {}, Plain, Translated(20.0f), SphereAt(20.0f), {}, Culling(false));
    const ShadowInstanceLists& all = unculled.ShadowLists.begin()->second;
    for (const InstanceList& list : all.Cascades)
        EXPECT_EQ(list.Indices.size(), 1u);
    EXPECT_EQ(all.Spots[0].Indices.size(), 1u);
    EXPECT_EQ(all.Spots[1].Indices.size(), 1u);
}

TEST_F(DrawListsTest, CulledStaticInstancesKeepTheirSlotAndStillCast)
{
    StaticDrawEntry fields;
    const DrawKey key{MeshA, 7, 0, false};
    // The false says that the camera culled this instance. It still takes transform slot 0,
    // because the shadow lists refer to it by that slot; only the camera list leaves it out.
    m_Lists.AddStaticMesh(key, fields, Plain, Translated(20.0f), SphereAt(20.0f), false, Culling());
    m_Lists.AddStaticMesh(key, fields, Plain, Translated(1.0f), SphereAt(1.0f), true, Culling());

    EXPECT_EQ(m_Lists.Transforms.size(), 2u);
    EXPECT_EQ(m_Lists.StaticOpaque.at(key).InstanceCount, 1u);
    EXPECT_EQ(m_Lists.InstanceLists.at(key).Indices, (std::vector<uint32_t>{1}));
    EXPECT_EQ(m_Lists.ShadowLists.at(key).Cascades[1].Indices, (std::vector<uint32_t>{0}));
    EXPECT_EQ(m_Lists.StaticShadow.at(key).InstanceCount, 2u);
}

TEST_F(DrawListsTest, UploadOrderIsCameraListsInKeyOrderThenShadowLists)
{
    Add(MeshB, 0, Plain, 1.0f);  // transform 0
    Add(MeshA, 0, Plain, 20.0f); // transform 1
    Add(MeshA, 0, Plain, 2.0f);  // transform 2

    std::vector<uint32_t> indexes;
    // Each value written is three times the transform slot, the place of its first row when all
    // rows are laid end to end: slot 1 becomes 3 and slot 2 becomes 6. MeshA leads although MeshB
    // was submitted first.
    m_Lists.BuildObjectIndexes(2, indexes);
    // Camera: A {1, 2}, B {0}; shadows of A: cascades {1,2} {1} {1,2} {1,2}, spots {2} {1,2}; of B: {0} {} {0} {0}, {0} {0}.
    const std::vector<uint32_t> expected = {3, 6, 0, 3, 6, 3, 3, 6, 3, 6, 6, 3, 6, 0, 0, 0, 0, 0};
    EXPECT_EQ(indexes, expected);
    const DrawKey a{MeshA, 7, 0, false}, b{MeshB, 7, 0, false};
    // Offsets count places in the joined buffer. The camera lists take 0 to 2. A's cascades take 2
    // + 1 + 2 + 2 places from 3 on, so its spots begin at 10 and the second of them at 11. B's
    // cascade 0 is at 13, its cascade 1 is empty, and so cascade 2 starts at 14.
    EXPECT_EQ(m_Lists.InstanceLists.at(a).Offset, 0u);
    EXPECT_EQ(m_Lists.InstanceLists.at(b).Offset, 2u);
    EXPECT_EQ(m_Lists.ShadowLists.at(a).Cascades[0].Offset, 3u);
    EXPECT_EQ(m_Lists.ShadowLists.at(a).Spots[1].Offset, 11u);
    EXPECT_EQ(m_Lists.ShadowLists.at(b).Cascades[2].Offset, 14u);
    EXPECT_EQ(m_Lists.ShadowLists.at(b).Spots[0].Offset, 16u);

    // Without spot candidates the spot lists are not uploaded.
    m_Lists.BuildObjectIndexes(0, indexes);
    // Three camera places, seven for A's cascades and three for B's. The vector is reused, so the
    // call has to replace its old content, not add to it.
    EXPECT_EQ(indexes.size(), 3u + 7u + 3u);

    const auto counts = m_Lists.CountCameraDraws();
    EXPECT_EQ(counts.Instances - counts.Draws, 1u); // the saved draw of A's second instance
}

TEST_F(DrawListsTest, RiggedInstancesStageTheirBonesPerKey)
{
    MeshDrawEntry rigged;
    rigged.IsRigged = true;
    const std::vector<glm::mat4> first = {Translated(1.0f), Translated(2.0f)}, second = {Translated(3.0f), Translated(4.0f)};
    m_Lists.AddMesh({MeshB, 7, 0, false}, rigged, Plain, Translated(0.0f), SphereAt(0.0f), first, Culling());
    m_Lists.AddMesh({MeshA, 7, 0, false}, rigged, Plain, Translated(0.0f), SphereAt(0.0f), second, Culling());
    m_Lists.AddMesh({MeshA, 7, 0, false}, rigged, Plain, Translated(0.0f), SphereAt(0.0f), first, Culling());

    EXPECT_TRUE(m_Lists.Opaque.at({MeshA, 7, 0, false}).IsRigged);
    std::vector<glm::mat4> bones;
    m_Lists.BuildBoneMatrices(bones);
    ASSERT_EQ(bones.size(), 6u);
    // Blocks follow key order, and instances within a block follow submission order: MeshA's
    // second and first fill 0 to 3, and MeshB starts at 4. BoneCount is per instance, so it is 2
    // although this block holds four matrices.
    EXPECT_EQ(m_Lists.BoneBlocks.at({MeshA, 7, 0, false}).Offset, 0u);
    EXPECT_EQ(m_Lists.BoneBlocks.at({MeshA, 7, 0, false}).BoneCount, 2u);
    EXPECT_EQ(m_Lists.BoneBlocks.at({MeshB, 7, 0, false}).Offset, 4u);
    EXPECT_EQ(bones[0], Translated(3.0f));
    EXPECT_EQ(bones[3], Translated(2.0f));
    EXPECT_EQ(bones[4], Translated(1.0f));
}

// Static instances of one key come in runs; whatever breaks a run (other fields, another key, a culled or a
// selected instance, spot casters) files as a lone instance would, and an entry keeps its last instance's fields.
TEST_F(DrawListsTest, StaticRunsFileAsLoneInstancesDo)
{
    StaticDrawEntry first, second;
    first.MaterialTable = Ref<MaterialTable>::Create();
    second.MaterialTable = Ref<MaterialTable>::Create();
    const DrawKey key{MeshA, 7, 0, false}, other{MeshB, 7, 0, false}, selected{MeshA, 7, 0, true};
    struct Submission {
        const DrawKey& Key;
        const StaticDrawEntry& Fields;
        bool Visible;
        // Bit c of the first mask stands for cascade c, bit s of the second for spot s; 0b1011
        // means cascades 0, 1 and 3.
        ShadowMasks Masks;
    };
    const Submission submissions[] = {
        {key, first, false, {0b1011, 0}}, // 0: culled, casts
        {key, first, true, {0b1011, 0}},  // 1
        {key, first, true, {0b0001, 0}},  // 2
        {key, second, true, {0b0001, 0}}, // 3: other fields
        {other, first, true, {0, 0}},     // 4: another key, casts nowhere
        {key, first, true, {0b0001, 0b10}}, // 5: a spot caster
        {selected, first, true, {0, 0}},  // 6
        {key, first, true, {0, 0}},       // 7
    };
    for (const Submission& s : submissions)
        EXPECT_TRUE(m_Lists.AddStaticInstance(s.Key, s.Fields, Plain, InstanceTransform(), s.Visible, s.Masks));

    EXPECT_EQ(m_Lists.InstanceLists.at(key).Indices, (std::vector<uint32_t>{1, 2, 3, 5, 7}));
    EXPECT_EQ(m_Lists.StaticOpaque.at(key).InstanceCount, 5u);
    // Instance 3 brought the second table, but 5 and 7 came after it with the first.
    EXPECT_EQ(m_Lists.StaticOpaque.at(key).MaterialTable, first.MaterialTable);
    EXPECT_EQ(m_Lists.StaticOpaque.at(other).InstanceCount, 1u);
    EXPECT_EQ(m_Lists.StaticSelected.at(selected).InstanceCount, 1u);
    const ShadowInstanceLists& casters = m_Lists.ShadowLists.at(key);
    EXPECT_EQ(casters.Cascades[0].Indices, (std::vector<uint32_t>{0, 1, 2, 3, 5}));
    EXPECT_EQ(casters.Cascades[1].Indices, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(casters.Cascades[3].Indices, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(casters.Spots[1].Indices, (std::vector<uint32_t>{5}));
    // Instances 0, 1, 2, 3 and 5. Number 7 is drawn, but its masks are empty.
    EXPECT_EQ(m_Lists.StaticShadow.at(key).InstanceCount, 5u);
    EXPECT_EQ(m_Lists.ShadowLists.count(other), 0u);
    EXPECT_EQ(m_Lists.CountCameraDraws().Instances, 8u); // seven camera instances, the selected one twice

    // A run that reaches the object-index room files what fits, as a lone instance does, then drops: one
    // instance without casters, then instances of a camera index and three cascades each, the last one that
    // fits with room for two of them.
    SceneDrawLists full;
    full.AddStaticInstance(other, first, Plain, InstanceTransform(), true, {});
    // The lone instance has used one place, and the rest is shared out at four places an instance.
    const uint32_t whole = (MaxObjectIndexes - 1) / 4;
    for (uint32_t i = 0; i < whole + 2; i++)
        full.AddStaticInstance(key, first, Plain, InstanceTransform(), true, {0b0111, 0});
    // One lone instance, the whole ones and a partial one. The last of the loop finds no room and
    // leaves no transform behind.
    EXPECT_EQ(full.Transforms.size(), whole + 2);
    const ShadowInstanceLists& partial = full.ShadowLists.at(key);
    EXPECT_EQ(partial.Cascades[1].Indices.size(), whole + 1);
    EXPECT_EQ(partial.Cascades[2].Indices.size(), whole);
    EXPECT_EQ(full.StaticShadow.at(key).InstanceCount, whole + 1);
    EXPECT_EQ(full.GetDroppedInstanceCount(), 1u);
}

namespace {

std::vector<std::pair<DrawKey, uint32_t>> InstanceCounts(const DrawList<StaticDrawEntry>& list)
{
    std::vector<std::pair<DrawKey, uint32_t>> counts;
    for (const auto& [key, entry] : list)
        counts.emplace_back(key, entry.InstanceCount);
    return counts;
}

// Everything the upload and the passes read of the lists, compared.
void ExpectSameFiling(const SceneDrawLists& block, const SceneDrawLists& single)
{
    // The sizes must agree before memcmp, which reads that many bytes from both. A failed ASSERT
    // leaves only this helper, not the test that called it.
    ASSERT_EQ(block.Transforms.size(), single.Transforms.size());
    EXPECT_EQ(std::memcmp(block.Transforms.data(), single.Transforms.data(), block.Transforms.size() * sizeof(InstanceTransform)), 0);
    // Equal sizes and a match for each key of single together mean that block has no extra key
    // either.
    ASSERT_EQ(block.InstanceLists.size(), single.InstanceLists.size());
    for (const auto& [key, list] : single.InstanceLists)
        EXPECT_EQ(block.InstanceLists.at(key).Indices, list.Indices);
    ASSERT_EQ(block.ShadowLists.size(), single.ShadowLists.size());
    for (const auto& [key, lists] : single.ShadowLists) {
        for (uint32_t c = 0; c < ShadowCascadeCount; c++)
            EXPECT_EQ(block.ShadowLists.at(key).Cascades[c].Indices, lists.Cascades[c].Indices) << c;
        for (uint32_t s = 0; s < MaxSpotShadows; s++)
            EXPECT_EQ(block.ShadowLists.at(key).Spots[s].Indices, lists.Spots[s].Indices) << s;
    }
    EXPECT_EQ(InstanceCounts(block.StaticOpaque), InstanceCounts(single.StaticOpaque));
    EXPECT_EQ(InstanceCounts(block.StaticTransparent), InstanceCounts(single.StaticTransparent));
    EXPECT_EQ(InstanceCounts(block.StaticShadow), InstanceCounts(single.StaticShadow));
    EXPECT_EQ(block.CountCameraDraws().Draws, single.CountCameraDraws().Draws);
    EXPECT_EQ(block.CountCameraDraws().Instances, single.CountCameraDraws().Instances);
    EXPECT_EQ(block.GetDroppedInstanceCount(), single.GetDroppedInstanceCount());
}

} // namespace

// Held instances of one key file what they would have filed one at a time: records found part way through,
// runs broken by spot casters, masks a material that casts no shadow ignores, and either buffer filling in the
// middle of the block. Both lists first take the same lone instances.
TEST_F(DrawListsTest, HeldStaticInstancesFileAsTheyWouldOneAtATime)
{
    const DrawKey key{MeshA, 7, 0, false}, other{MeshB, 7, 0, false};
    StaticDrawEntry fields;
    fields.MaterialTable = Ref<MaterialTable>::Create();
    // The first is outside the camera but casts into cascades 0, 1 and 3; the second is seen by
    // the camera and casts nowhere.
    const CullAnswer culled{false, {0b1011, 0}}, bare{true, {0, 0}};
    struct Case {
        const char* Name;
        SubmeshMaterial Material;
        std::vector<std::pair<DrawKey, CullAnswer>> Before; // filed one at a time into both lists
        uint32_t FillerInstances = 0;                       // culled, casting nowhere, of another key, first
        std::vector<CullAnswer> Block;
    };
    const Case cases[] = {
        {"records found part way", Plain, {{other, bare}}, 0,
         {culled, {true, {0b1011, 0}}, {true, {0b0001, 0}}, {false, {0, 0}}, {true, {0b1111, 0}}, culled}},
        {"continues an earlier run", Plain, {{key, {true, {0b0010, 0}}}}, 0, {{true, {0b0011, 0}}, culled, bare}},
        {"spot casters and masks past the cascades", Plain, {}, 0,
         {{true, {0b0001, 0}}, {true, {0b0001, 0b10}}, {true, {0b0011, 0}}, {true, {0, 0b1}}, {false, {0b10000, 0}}, bare}},
        {"casts no shadow", NoShadow, {}, 0, {{true, {0b1111, 0b1}}, culled, bare}},
        {"transparent", {9, true, true}, {}, 0, {bare, {true, {0b0100, 0}}, culled}},
        {"transforms fill", Plain, {}, MaxInstanceTransforms - 2, {bare, {true, {0b0001, 0}}, bare, culled}},
        {"object indexes fill", Plain, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<CullAnswer> answers = c.Block;
        SceneDrawLists block, single;
        uint32_t filler = c.FillerInstances;
        // An empty block marks the last case, whose answers are generated from MaxObjectIndexes.
        if (answers.empty()) {
            // Camera indices and three cascades each, up to the room, then past it.
            filler = 0;
            answers.assign((MaxObjectIndexes - 1) / 4 + 2, CullAnswer{true, {0b0111, 0}});
        }
        // Filler instances use up transform slots but no object indexes. With
        // MaxInstanceTransforms - 2 of them, two of that block's four instances still find a slot.
        for (SceneDrawLists* lists : {&block, &single}) {
            for (uint32_t i = 0; i < filler; i++)
                lists->AddStaticInstance(other, fields, NoShadow, InstanceTransform(), false, {});
            for (const auto& [k, answer] : c.Before)
                lists->AddStaticInstance(k, fields, c.Material, InstanceTransform(), answer.Visible, answer.Masks);
        }
        // Held as the renderer holds them: an instance without a slot files the held ones and then itself.
        std::vector<uint8_t> codes;
        for (const CullAnswer& answer : answers)
            codes.push_back(answer.Code());
        const std::span<const CullAnswer> allAnswers(answers);
        const std::span<const uint8_t> allCodes(codes);
        size_t held = 0;
        for (size_t i = 0; i < answers.size(); i++) {
            const InstanceTransform rows = InstanceTransform::FromMatrix(Translated(float(i)));
            single.AddStaticInstance(key, fields, c.Material, rows, answers[i].Visible, answers[i].Masks);
            // For block only the transform is stored now, without a check of the object-index
            // room. In the last case this stores one transform too many, for an instance that is
            // dropped when filed, and the size check in ExpectSameFiling requires that slot to be
            // given back.
            if (block.HasTransformRoom()) {
                block.Transforms.push_back(rows);
                continue;
            }
            // Instance i has no slot, so the i - held instances before it are filed first to keep
            // submission order. No slot numbers are passed: the held instances are the newest
            // transforms in block at this point. Answers and codes are cut to the same range
            // because they belong together pair by pair.
            block.FileHeldStatic(key, fields, c.Material, allAnswers.subspan(held, i - held), allCodes.subspan(held, i - held));
            block.AddStaticInstance(key, fields, c.Material, rows, answers[i].Visible, answers[i].Masks);
            // The next range starts after i. With two slots for four answers, i = 2 files answers
            // 0 and 1, and i = 3 files an empty range.
            held = i + 1;
        }
        // Files what is still held, which is the whole block if there was room throughout.
        block.FileHeldStatic(key, fields, c.Material, allAnswers.subspan(held), allCodes.subspan(held));
        ExpectSameFiling(block, single);
    }
}

TEST_F(DrawListsTest, OverfullFramesAreClampedWithOneWarningPerKind)
{
    LogCapture log;
    MeshDrawEntry fields;
    const DrawKey key{MeshA, 7, 0, false};
    for (uint32_t i = 0; i < MaxInstanceTransforms + 100; i++)
        m_Lists.AddCollider(key, fields, Translated(0.0f));
    EXPECT_EQ(m_Lists.Transforms.size(), MaxInstanceTransforms);
    // Dropped instances do not raise the count, so the entry claims no more instances than there
    // are transforms.
    EXPECT_EQ(m_Lists.Collider.at(key).InstanceCount, MaxInstanceTransforms);
    EXPECT_EQ(m_Lists.GetDroppedInstanceCount(), 100u);

    // Bones past the staging room drop their whole instance.
    SceneDrawLists bonesLists;
    MeshDrawEntry rigged;
    rigged.IsRigged = true;
    const std::vector<glm::mat4> bones(1000, glm::mat4(1.0f));
    for (int i = 0; i < 52; i++)
        bonesLists.AddMesh(key, rigged, NoShadow, Translated(0.0f), SphereAt(0.0f), bones, Culling());
    // 51 instances bring 51000 matrices; the 52nd would make it 52000, which is past the room.
    EXPECT_EQ(bonesLists.Opaque.at(key).InstanceCount, 51u);

    m_Lists.WarnOverflow();
    bonesLists.WarnOverflow();
    EXPECT_EQ(log.Count("SceneRenderer: 102500 instances, 102400 drawn"), 1u);
    EXPECT_EQ(log.Count("SceneRenderer: 52000 bone matrices, 51000 drawn"), 1u);

    m_Lists.Clear();
    EXPECT_TRUE(m_Lists.Transforms.empty());
    EXPECT_TRUE(m_Lists.Collider.empty());
    EXPECT_TRUE(m_Lists.InstanceLists.empty());
    EXPECT_TRUE(m_Lists.AddCollider(key, fields, Translated(0.0f)));
    log.Clear();
    // One collider has been added since Clear. Silence here shows that the drop counts were reset
    // along with the lists.
    m_Lists.WarnOverflow();
    EXPECT_EQ(log.Text(), "");
}
