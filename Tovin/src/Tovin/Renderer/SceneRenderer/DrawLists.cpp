/*
 * Sorts a frame's mesh, static mesh and collider instances into keyed draw entries and per-key
 * index lists. An accepted instance takes one slot in Transforms, and the lists for the camera,
 * the cascades and the spot shadows store that slot's number. Dynamic meshes and colliders look
 * their records up through one-key caches, while static meshes go through m_StaticRun, which keeps
 * pointers to the records of the current run. Once filing is done, BuildObjectIndexes and
 * BuildBoneMatrices flatten the lists and assign offsets. Clear or HandOver then ends the frame,
 * resetting the maps together with the caches and the run that point into them.
 */
#include "Tovin/Renderer/SceneRenderer/DrawLists.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/SceneRenderer/ShadowCascades.h"
#include "Tovin/Renderer/SceneRenderer/SpotShadows.h"

namespace Tovin {

// Finds or creates the record of a key. The cache may hold a plain pointer because a std::map
// never moves its nodes on insertion; it goes stale only when the map is cleared or moved, so
// Empty resets every cache.
template <typename Value>
Value& SceneDrawLists::Lookup(std::map<DrawKey, Value>& map, KeyCache<Value>& cache, const DrawKey& key, bool* created)
{
    if (cache.Entry && cache.Key == key) {
        if (created)
            *created = false;
        return *cache.Entry;
    }
    auto [it, inserted] = map.try_emplace(key);
    cache = {key, &it->second};
    if (created)
        *created = inserted;
    return it->second;
}

// The fields every submission sets on its entry (the last submission of a key wins).
template <typename Entry, typename Fields>
Entry& SceneDrawLists::UpdateEntry(DrawList<Entry>& list, KeyCache<Entry>& cache, const DrawKey& key, const Fields& fields,
                                   bool* created)
{
    // Counts, offsets and the rigged flag are left to the caller, since they depend on the
    // instance and not just on the shared fields.
    Entry& entry = Lookup(list, cache, key, created);
    AssignIfOther(entry.Mesh, fields.Mesh);
    AssignIfOther(entry.MeshSource, fields.MeshSource);
    entry.SubmeshIndex = fields.SubmeshIndex;
    AssignIfOther(entry.MaterialTable, fields.MaterialTable);
    AssignIfOther(entry.OverrideMaterial, fields.OverrideMaterial);
    return entry;
}

bool DrawKey::operator<(const DrawKey& other) const
{
    if (MeshHandle != other.MeshHandle)
        return MeshHandle < other.MeshHandle;
    if (SubmeshIndex != other.SubmeshIndex)
        return SubmeshIndex < other.SubmeshIndex;
    if (MaterialHandle != other.MaterialHandle)
        return MaterialHandle < other.MaterialHandle;
    // Unselected sorts before selected. Equal flags give false both ways, which std::map needs to
    // treat the two keys as the same.
    return !Selected && other.Selected;
}

// Returns one bit per cascade and per spot candidate. With culling off every present one is set: 4
// cascades and 2 spots give the masks 0b1111 and 0b11, whatever the sphere.
ShadowMasks SceneDrawLists::ShadowReach(const BoundingSphere& sphere, const ShadowCulling& culling)
{
    // Shifting 1u by 32 or more is undefined, so a mask can name at most 32 lists.
    static_assert(ShadowCascadeCount <= 32 && MaxSpotShadows <= 32);
    ShadowMasks masks;
    const size_t cascades = std::min<size_t>(culling.Cascades.size(), ShadowCascadeCount);
    // The packed planes are used only when they cover every cascade tested; a shorter span falls
    // back to the volumes' own planes, so c never indexes past its end.
    const bool packed = culling.PackedCascades.size() >= cascades;
    for (size_t c = 0; c < cascades; c++)
        if (!culling.Enabled || (packed ? culling.PackedCascades[c].ContainsSphere(sphere.Centre, sphere.Radius)
                                        : culling.Cascades[c].ContainsSphere(sphere.Centre, sphere.Radius)))
            masks.Cascades |= 1u << c;
    const size_t spots = std::min<size_t>(culling.Spots.size(), MaxSpotShadows);
    for (size_t s = 0; s < spots; s++)
        if (!culling.Enabled || SphereInsideFrustum(culling.Spots[s].Planes, sphere.Centre, sphere.Radius))
            masks.Spots |= 1u << s;
    return masks;
}

// Files one index into each list the masks name, as far as room allows. True means at least one
// list took it, so the caller may count the instance as a caster.
bool SceneDrawLists::FileShadowCaster(const DrawKey& key, uint32_t index, ShadowMasks masks)
{
    // The lists the sphere reaches are known first, so that the key's record is looked up once and only when
    // needed.
    uint32_t cascadeMask = masks.Cascades, spotMask = masks.Spots;
    if ((cascadeMask | spotMask) == 0 || m_ObjectIndexCount >= MaxObjectIndexes)
        return false;

    ShadowInstanceLists& lists = Lookup(ShadowLists, m_ShadowListCache, key);
    // Room is checked again for each list because one instance can need several indices. When it
    // runs out midway the later lists go without, and the result is still true.
    auto file = [&](InstanceList& list) {
        if (m_ObjectIndexCount >= MaxObjectIndexes)
            return;
        list.Indices.push_back(index);
        m_ObjectIndexCount++;
    };
    // Shifting the mask down ends the loop after the highest set bit: 0b101 files into cascades 0
    // and 2 and stops.
    for (uint32_t c = 0; cascadeMask; c++, cascadeMask >>= 1)
        if (cascadeMask & 1u)
            file(lists.Cascades[c]);
    for (uint32_t s = 0; spotMask; s++, spotMask >>= 1)
        if (spotMask & 1u)
            file(lists.Spots[s]);
    return true;
}

// Both room checks come before any list is touched, so a refused instance changes nothing but the
// drop counters.
bool SceneDrawLists::AddMesh(const DrawKey& key, const MeshDrawEntry& fields, const SubmeshMaterial& material,
                             const glm::mat4& transform, const BoundingSphere& worldSphere, std::span<const glm::mat4> bones,
                             const ShadowCulling& culling)
{
    // Bones passed for a mesh that is not rigged are ignored and take no room.
    const uint32_t boneCount = fields.IsRigged ? uint32_t(bones.size()) : 0;
    if (boneCount && m_BoneMatrixCount + boneCount > MaxBoneMatrices) {
        m_DroppedBoneMatrices += boneCount;
        m_DroppedInstances++;
        return false;
    }
    if (!ReserveInstance())
        return false;

    const uint32_t index = AppendTransform(transform);
    Lookup(InstanceLists, m_InstanceListCache, key).Indices.push_back(index);
    // ReserveInstance has made sure of room for this one index only; the shadow indices are
    // checked by FileShadowCaster.
    m_ObjectIndexCount++;

    if (fields.IsRigged) {
        BoneTransformBlock& block = Lookup(BoneBlocks, m_BoneCache, key);
        // The block has a single BoneCount, set by the last submission. Instance i's matrices
        // start at i * BoneCount within the block, which holds only while every instance of the
        // key brings the same number of bones.
        block.BoneCount = boneCount;
        block.Matrices.insert(block.Matrices.end(), bones.begin(), bones.end());
        m_BoneMatrixCount += boneCount;
    }

    const MeshList list = material.Transparent ? TransparentList : OpaqueList;
    MeshDrawEntry& entry = UpdateEntry(material.Transparent ? Transparent : Opaque, m_MeshCaches[list], key, fields);
    // The count before the increment is this instance's place among the entry's instances, needed
    // below for the selected entry's offset.
    const uint32_t instance = entry.InstanceCount++;
    entry.IsRigged = fields.IsRigged;
    m_CameraInstances += material.Transparent ? 0 : 1;

    // A selected instance is drawn by a second entry that shares the key's instance list, so no
    // further index or transform is filed. It does count once more as a camera instance: an opaque
    // one counts twice, a transparent one once.
    if (key.Selected) {
        bool created = false;
        MeshDrawEntry& selected = UpdateEntry(Selected, m_MeshCaches[SelectedList], key, fields, &created);
        selected.InstanceCount++;
        m_CameraInstances++;
        selected.IsRigged = fields.IsRigged;
        // Only the submission that creates the entry sets the offset; later ones would move it
        // past the first selected instance.
        if (created)
            selected.InstanceOffset = instance;
    }

    // The short circuit spares non-casting materials the sphere tests, and the shadow entry is
    // made only once an index has been filed for it.
    if (material.CastsShadows && FileShadowCaster(key, index, ShadowReach(worldSphere, culling))) {
        MeshDrawEntry& shadow = UpdateEntry(Shadow, m_MeshCaches[ShadowList], key, fields);
        shadow.InstanceCount++;
        shadow.IsRigged = fields.IsRigged;
    }
    return true;
}

bool SceneDrawLists::AddStaticMesh(const DrawKey& key, const StaticEntryFields& fields, const SubmeshMaterial& material,
                                   const glm::mat4& world, const BoundingSphere& worldSphere, bool visible,
                                   const ShadowCulling& culling)
{
    // Empty masks for a non-casting material skip the culling work.
    return AddStaticInstance(key, fields, material, InstanceTransform::FromMatrix(world), visible,
                             material.CastsShadows ? ShadowReach(worldSphere, culling) : ShadowMasks{});
}

void SceneDrawLists::StartStaticRun(const DrawKey& key, const StaticEntryFields& fields, const SubmeshMaterial& material)
{
    // The old run's list lengths are noted first, because the reset on the next line drops the
    // pointers they are read through.
    EndStaticRun();
    m_StaticRun = {};
    m_StaticRun.Active = true;
    m_StaticRun.Key = key;
    m_StaticRun.Mesh = fields.Mesh;
    m_StaticRun.Source = fields.MeshSource;
    m_StaticRun.Table = fields.MaterialTable;
    m_StaticRun.Override = fields.OverrideMaterial;
    m_StaticRun.SubmeshIndex = fields.SubmeshIndex;
    m_StaticRun.Chosen = material;
}

// The general path for a static instance whose transform slot is already taken. The caller must
// have checked that one more index fits, since the camera append does not check. It always returns
// true: an instance that is neither visible nor a caster keeps its slot, though no list names it.
bool SceneDrawLists::FileStaticIndex(const DrawKey& key, const StaticEntryFields& fields, const SubmeshMaterial& material,
                                     uint32_t index, bool visible, ShadowMasks masks)
{
    if (!m_StaticRun.Continues(key, fields, material))
        StartStaticRun(key, fields, material);
    StaticRun& run = m_StaticRun;
    if (visible) {
        // Each record takes the run's fields once: every later instance of the run would set the same ones.
        if (!run.CameraEntry) {
            run.CameraIndices = &Lookup(InstanceLists, m_InstanceListCache, key).Indices;
            // Zero capacity means the list has not grown yet, so it can start with the length
            // noted for this key last frame. A list already in use is left alone.
            if (run.CameraIndices->capacity() == 0)
                if (const ListRoom* room = FindListRoom(key))
                    run.CameraIndices->reserve(room->Camera);
            const MeshList list = material.Transparent ? TransparentList : OpaqueList;
            run.CameraEntry = &UpdateEntry(material.Transparent ? StaticTransparent : StaticOpaque, m_StaticCaches[list], key, fields);
        }
        run.CameraIndices->push_back(index);
        m_ObjectIndexCount++;
        run.CameraEntry->InstanceCount++;
        m_CameraInstances += material.Transparent ? 0 : 1;
        if (key.Selected) {
            if (!run.SelectedEntry)
                run.SelectedEntry = &UpdateEntry(StaticSelected, m_StaticCaches[SelectedList], key, fields);
            run.SelectedEntry->InstanceCount++;
            m_CameraInstances++;
        }
    }
    uint32_t cascadeMask = material.CastsShadows ? masks.Cascades : 0, spotMask = material.CastsShadows ? masks.Spots : 0;
    // Room may have ended with the camera index just filed. The instance then stays visible and
    // casts no shadow, and still counts as filed.
    if ((cascadeMask | spotMask) == 0 || m_ObjectIndexCount >= MaxObjectIndexes)
        return true;
    // Casters and ShadowEntry are set together, so testing one covers both. Only the cascade lists
    // get noted room; spot lists grow as they need.
    if (!run.Casters) {
        run.Casters = &Lookup(ShadowLists, m_ShadowListCache, key);
        if (const ListRoom* room = FindListRoom(key))
            for (uint32_t c = 0; c < ShadowCascadeCount; c++)
                if (run.Casters->Cascades[c].Indices.capacity() == 0)
                    run.Casters->Cascades[c].Indices.reserve(room->Cascades[c]);
        run.ShadowEntry = &UpdateEntry(StaticShadow, m_StaticCaches[ShadowList], key, fields);
    }
    // Room for every list the masks could name is the common case: then each is one append.
    if (m_ObjectIndexCount + ShadowCascadeCount + MaxSpotShadows <= MaxObjectIndexes) [[likely]] {
        for (uint32_t c = 0; c < ShadowCascadeCount; c++)
            if (cascadeMask & (1u << c)) {
                run.Casters->Cascades[c].Indices.push_back(index);
                m_ObjectIndexCount++;
            }
        for (uint32_t s = 0; spotMask; s++, spotMask >>= 1)
            if (spotMask & 1u) {
                run.Casters->Spots[s].Indices.push_back(index);
                m_ObjectIndexCount++;
            }
    } else {
        // Close to the limit each append needs its own check. The masks are not empty and at least
        // one index fits, so this files something and the count below stays right.
        FileShadowCaster(key, index, {cascadeMask, spotMask});
    }
    // One per instance, however many cascades and spots it reaches.
    run.ShadowEntry->InstanceCount++;
    return true;
}

namespace {

static_assert(ShadowCascadeCount == 4, "a code holds one bit per cascade, a stretch's sums one lane per cascade");
static_assert(CullAnswer::CodeCascadeShift == 1, "the filing loop reads cascade c at bit c + 1");
// The cascade bits at their place within a code, the ones the filing loop tests as 2, 4, 8 and 16.
constexpr uint32_t CodeCascadeBits = CullAnswer::CodeCascades << CullAnswer::CodeCascadeShift;

// What a code adds to a stretch's sums: one in the lane of each cascade it names, and its camera instance,
// its caster and its indices.
struct alignas(16) CodeSums {
    // The order matters: the SSE2 path loads these eight values as two registers of four, the
    // cascades in the first and the rest in the second. Unused fills up the second.
    uint32_t Cascades[ShadowCascadeCount];
    uint32_t Visible, Casters, Indices, Unused;
};
// Builds the table at compile time. With visibility in bit 0, code 11 (0b01011) is visible and
// names cascades 0 and 2: Cascades {1, 0, 1, 0}, Visible 1, Casters 1, Indices 3.
constexpr auto MakeCodeSums()
{
    // The table can end at CodeMore because ScanStretch stops before it adds a code with that bit.
    std::array<CodeSums, CullAnswer::CodeMore> sums{};
    for (uint32_t code = 0; code < CullAnswer::CodeMore; code++) {
        const uint32_t cascades = (code >> CullAnswer::CodeCascadeShift) & CullAnswer::CodeCascades;
        uint32_t named = 0;
        for (uint32_t c = 0; c < ShadowCascadeCount; c++) {
            sums[code].Cascades[c] = (cascades >> c) & 1u;
            named += sums[code].Cascades[c];
        }
        sums[code].Visible = code & CullAnswer::CodeVisible;
        sums[code].Casters = cascades ? 1 : 0;
        sums[code].Indices = sums[code].Visible + named;
    }
    return sums;
}
constexpr std::array<CodeSums, CullAnswer::CodeMore> Sums = MakeCodeSums();

// A stretch's sums.
struct StretchSums {
#if TV_DRAW_LISTS_SSE2
    __m128i CascadeSum = _mm_setzero_si128(), OtherSum = _mm_setzero_si128();
    void Add(uint32_t code)
    {
        // Aligned loads need 16-byte addresses, which the alignas on CodeSums gives to the table's
        // entries and to the total in Get.
        const __m128i* sums = reinterpret_cast<const __m128i*>(&Sums[code]);
        CascadeSum = _mm_add_epi32(CascadeSum, _mm_load_si128(sums));
        OtherSum = _mm_add_epi32(OtherSum, _mm_load_si128(sums + 1));
    }
    CodeSums Get() const
    {
        CodeSums total;
        _mm_store_si128(reinterpret_cast<__m128i*>(&total), CascadeSum);
        _mm_store_si128(reinterpret_cast<__m128i*>(&total) + 1, OtherSum);
        return total;
    }
#else
    CodeSums Total{};
    void Add(uint32_t code)
    {
        for (uint32_t c = 0; c < ShadowCascadeCount; c++)
            Total.Cascades[c] += Sums[code].Cascades[c];
        Total.Visible += Sums[code].Visible;
        Total.Casters += Sums[code].Casters;
        Total.Indices += Sums[code].Indices;
    }
    CodeSums Get() const { return Total; }
#endif
};

// The instances of a stretch that go in, scanned from codes[first] up to limit: up to the first whose code
// has a bit of stop.
size_t ScanStretch(const uint8_t* codes, size_t first, size_t limit, uint32_t codeMask, uint32_t stop, StretchSums& sums)
{
    // Returning first itself means the very first code stopped the scan, which FileHeldStatic
    // takes as the sign to file that instance alone.
    size_t end = first;
    for (; end < limit; end++) {
        // Masking comes before the stop test, so bits a non-casting material does not read cannot
        // end the stretch.
        const uint32_t code = codes[end] & codeMask;
        if (code & stop)
            break;
        sums.Add(code);
    }
    return end;
}

} // namespace

// Files the rows already waiting in the last slots of Transforms. Each pass of the loop either
// files a whole stretch in bulk or sends one instance through FileStaticIndex, so i always moves
// on.
void SceneDrawLists::FileHeldStatic(const DrawKey& key, const StaticEntryFields& fields, const SubmeshMaterial& material,
                                    std::span<const CullAnswer> answers, std::span<const uint8_t> codes)
{
    const size_t count = std::min({answers.size(), codes.size(), Transforms.size()});
    // answers[i] belongs to slot first + i: with 1000 rows and 40 answers, first is 960.
    const uint32_t first = uint32_t(Transforms.size() - count);
    // A material that casts no shadow reads no cascade and no spot list of its answers.
    const uint32_t codeMask = material.CastsShadows ? 0xFFu : CullAnswer::CodeVisible;
    size_t i = 0;
    while (i < count) {
        // The stretch from i that AddStaticInstance would file with its inline appends: the run continues, the
        // records its instances need are found, and there is room for each instance's indices as it comes
        // (taken as room for the most an instance files, which may end a stretch early: what follows is filed
        // as before). Summed first from the answers' codes, a byte each, so that each list grows once and is
        // written through a plain pointer.
        const StaticRun& run = m_StaticRun;
        size_t end = i;
        StretchSums sums;
        if (!key.Selected && run.Continues(key, fields, material)) {
            // One camera index and one for each cascade, 5 in all. Codes with the CodeMore bit
            // never join a stretch, so spot indices need no room here.
            constexpr uint32_t most = 1 + ShadowCascadeCount;
            // The min keeps the unsigned subtraction from wrapping.
            const uint32_t room = MaxObjectIndexes - std::min(m_ObjectIndexCount, MaxObjectIndexes);
            // The number of instances that surely fit: with room for 12 indices, (12 - 5) / 5 + 1
            // = 2. With room for fewer than 5 the limit is i, the stretch is empty and the
            // instance goes the single way.
            const size_t limit = room >= most ? std::min<size_t>(count, i + (room - most) / most + 1) : i;
            // A code that needs a record the run has not found yet also stops the scan.
            // FileStaticIndex then finds that record, and the next pass can take the following
            // instances in bulk.
            const uint32_t stop = CullAnswer::CodeMore | (run.CameraEntry ? 0 : CullAnswer::CodeVisible) |
                                  (run.Casters ? 0 : CodeCascadeBits);
            end = ScanStretch(codes.data(), i, limit, codeMask, stop, sums);
        }
        if (end == i) {
            const CullAnswer& answer = answers[i];
            if (m_ObjectIndexCount >= MaxObjectIndexes) [[unlikely]] {
                // This instance drops, which moves every later one a slot down: the rest are filed one at a time
                // from copies of their rows and answers (the answers may lie in the slots themselves).
                const std::vector<InstanceTransform> rest(Transforms.begin() + ptrdiff_t(first + i), Transforms.end());
                const std::vector<CullAnswer> restAnswers(answers.begin() + ptrdiff_t(i), answers.begin() + ptrdiff_t(count));
                // Gives back this slot and all later ones, so that AddStaticInstance can append
                // each row again. The index count does not fall while filing, so each of those
                // calls drops its instance and adds it to the warning's count.
                Transforms.resize(first + i);
                for (size_t k = 0; k < rest.size(); k++)
                    AddStaticInstance(key, fields, material, rest[k], restAnswers[k].Visible, restAnswers[k].Masks);
                return;
            }
            FileStaticIndex(key, fields, material, first + uint32_t(i), answer.Visible, answer.Masks);
            i++;
            continue;
        }

        const CodeSums total = sums.Get();
        // Lengthens a list once and returns where its new part starts. With nothing to add it
        // returns before touching the list, whose pointer may be null when the run has no camera
        // record.
        auto grow = [](std::vector<uint32_t>* list, uint32_t added) -> uint32_t* {
            if (!added)
                return nullptr;
            const size_t old = list->size();
            list->resize(old + added);
            return list->data() + old;
        };
        uint32_t* camera = grow(run.CameraIndices, total.Visible);
        ShadowInstanceLists* casters = run.Casters;
        // Casters is null only when no code in the stretch names a cascade, because such a code
        // would have stopped the scan. The null output pointers are then never written.
        uint32_t* out0 = casters ? grow(&casters->Cascades[0].Indices, total.Cascades[0]) : nullptr;
        uint32_t* out1 = casters ? grow(&casters->Cascades[1].Indices, total.Cascades[1]) : nullptr;
        uint32_t* out2 = casters ? grow(&casters->Cascades[2].Indices, total.Cascades[2]) : nullptr;
        uint32_t* out3 = casters ? grow(&casters->Cascades[3].Indices, total.Cascades[3]) : nullptr;
        const uint8_t* code = codes.data() + i;
        for (uint32_t index = first + uint32_t(i), last = first + uint32_t(end); index < last; index++, code++) {
            // The same mask as in the scan, so each pointer is written exactly as often as its
            // list was lengthened; a different mask could write past the end.
            const uint32_t bits = *code & codeMask;
            if (bits & CullAnswer::CodeVisible)
                *camera++ = index;
            if (bits & 2u)
                *out0++ = index;
            if (bits & 4u)
                *out1++ = index;
            if (bits & 8u)
                *out2++ = index;
            if (bits & 16u)
                *out3++ = index;
        }
        // A stretch without visible instances may have no CameraEntry, so the entry is touched
        // only when the sum is not zero. The same goes for ShadowEntry below.
        if (total.Visible) {
            run.CameraEntry->InstanceCount += total.Visible;
            m_CameraInstances += material.Transparent ? 0 : total.Visible;
        }
        if (total.Casters)
            run.ShadowEntry->InstanceCount += total.Casters;
        m_ObjectIndexCount += total.Indices;
        i = end;
    }
}

// Colliders share the index limit and InstanceLists with the meshes, but they file no shadow and
// are left out of the camera counts.
bool SceneDrawLists::AddCollider(const DrawKey& key, const MeshDrawEntry& fields, const glm::mat4& transform)
{
    if (!ReserveInstance())
        return false;
    Lookup(InstanceLists, m_InstanceListCache, key).Indices.push_back(AppendTransform(transform));
    m_ObjectIndexCount++;
    UpdateEntry(Collider, m_MeshCaches[ColliderList], key, fields).InstanceCount++;
    return true;
}

// Leaves m_StaticRun as it is: inserting into the maps moves no record, so the run's pointers stay
// good.
bool SceneDrawLists::AddStaticCollider(const DrawKey& key, const StaticDrawEntry& fields, const glm::mat4& world)
{
    if (!ReserveInstance())
        return false;
    Lookup(InstanceLists, m_InstanceListCache, key).Indices.push_back(AppendTransform(world));
    m_ObjectIndexCount++;
    UpdateEntry(StaticCollider, m_StaticCaches[ColliderList], key, fields).InstanceCount++;
    return true;
}

// Flattens the lists into one array. Lists of 3 and 2 indices get the offsets 0 and 3 and the next
// starts at 5; an empty list gets the offset of the one after it.
void SceneDrawLists::BuildObjectIndexes(uint32_t spotCount, std::vector<uint32_t>& objectIndexes)
{
    objectIndexes.clear();
    // The count covers every filed index, so this is enough even though spot lists from spotCount
    // on are left out.
    objectIndexes.reserve(m_ObjectIndexCount);
    auto append = [&](InstanceList& list) {
        list.Offset = uint32_t(objectIndexes.size());
        // An instance transform takes three rows, so transform 7 is written as row 21.
        for (uint32_t index : list.Indices)
            objectIndexes.push_back(index * 3);
    };
    for (auto& [key, list] : InstanceLists)
        append(list);
    spotCount = std::min(spotCount, MaxSpotShadows);
    for (auto& [key, lists] : ShadowLists) {
        for (InstanceList& list : lists.Cascades)
            append(list);
        for (uint32_t s = 0; s < spotCount; s++)
            append(lists.Spots[s]);
    }
}

void SceneDrawLists::BuildBoneMatrices(std::vector<glm::mat4>& bones)
{
    bones.clear();
    bones.reserve(m_BoneMatrixCount);
    for (auto& [key, block] : BoneBlocks) {
        // Taken before the copy, so it is the index of the block's first matrix.
        block.Offset = uint32_t(bones.size());
        bones.insert(bones.end(), block.Matrices.begin(), block.Matrices.end());
    }
}

// Call it before Clear or HandOver, which empty the rows and zero the counters it reads.
void SceneDrawLists::WarnOverflow() const
{
    if (m_DroppedInstances)
        TV_CORE_WARN_TAG("Renderer", "SceneRenderer: {} instances, {} drawn", Transforms.size() + m_DroppedInstances,
                         Transforms.size());
    if (m_DroppedBoneMatrices)
        TV_CORE_WARN_TAG("Renderer", "SceneRenderer: {} bone matrices, {} drawn", m_BoneMatrixCount + m_DroppedBoneMatrices,
                         m_BoneMatrixCount);
}

// Counted as the instances are filed: walking the lists at the flush would visit every entry once more.
SceneDrawLists::DrawCounts SceneDrawLists::CountCameraDraws() const
{
    // One opaque instance that is also selected gives two draws and two instances, as it has an
    // entry in both lists.
    return {uint32_t(StaticSelected.size() + StaticOpaque.size() + Selected.size() + Opaque.size()), m_CameraInstances};
}

namespace {

// Lists shorter than this grow to their length in a few cheap steps; only longer ones keep their room.
constexpr size_t LongList = 256;

} // namespace

// Notes the run's list lengths but leaves the run active; StartStaticRun and Empty are what reset
// it.
void SceneDrawLists::EndStaticRun()
{
    const StaticRun& run = m_StaticRun;
    if (!run.Active)
        return;
    ListRoom room{run.Key, run.CameraIndices ? uint32_t(run.CameraIndices->size()) : 0};
    // One long list is enough to keep the whole record: 40 camera indices and 300 in one cascade
    // are both noted.
    bool isLong = room.Camera >= LongList;
    for (uint32_t c = 0; run.Casters && c < ShadowCascadeCount; c++) {
        room.Cascades[c] = uint32_t(run.Casters->Cascades[c].Indices.size());
        isLong |= room.Cascades[c] >= LongList;
    }
    if (isLong)
        m_NextListRoom.push_back(room);
}

// Replaces last frame's lengths with this frame's, so a key without a long list this frame loses
// its room. Sorting puts equal keys side by side, which lets the merge compare with the last
// record only and gives FindListRoom the order its binary search needs.
void SceneDrawLists::KeepListRoom()
{
    EndStaticRun();
    // A key's later run ends with its lists' whole length so far: keep the largest.
    std::sort(m_NextListRoom.begin(), m_NextListRoom.end(), [](const ListRoom& a, const ListRoom& b) { return a.Key < b.Key; });
    m_ListRoom.clear();
    for (const ListRoom& room : m_NextListRoom) {
        if (m_ListRoom.empty() || !(m_ListRoom.back().Key == room.Key)) {
            m_ListRoom.push_back(room);
            continue;
        }
        ListRoom& kept = m_ListRoom.back();
        kept.Camera = std::max(kept.Camera, room.Camera);
        for (uint32_t c = 0; c < ShadowCascadeCount; c++)
            kept.Cascades[c] = std::max(kept.Cascades[c], room.Cascades[c]);
    }
    m_NextListRoom.clear();
}

const SceneDrawLists::ListRoom* SceneDrawLists::FindListRoom(const DrawKey& key) const
{
    const auto it = std::lower_bound(m_ListRoom.begin(), m_ListRoom.end(), key,
                                     [](const ListRoom& room, const DrawKey& k) { return room.Key < k; });
    // lower_bound may stop at the next larger key, so equality is checked before the record is
    // used.
    return it != m_ListRoom.end() && it->Key == key ? &*it : nullptr;
}

void SceneDrawLists::Clear()
{
    // Must come before Empty, which destroys the lists the run's lengths are read from.
    KeepListRoom();
    Empty();
}

// Resets everything tied to this frame's lists. m_ListRoom is left out on purpose, as the next
// frame reserves from it.
void SceneDrawLists::Empty()
{
    for (auto* list : {&Opaque, &Transparent, &Selected, &Shadow, &Collider})
        list->clear();
    for (auto* list : {&StaticOpaque, &StaticTransparent, &StaticSelected, &StaticShadow, &StaticCollider, &SecondStaticCollider})
        list->clear();
    Transforms.clear();
    InstanceLists.clear();
    ShadowLists.clear();
    BoneBlocks.clear();
    // The maps' records are gone, so a cache kept here would return a dangling pointer for a
    // repeated key.
    for (auto& cache : m_MeshCaches)
        cache = {};
    for (auto& cache : m_StaticCaches)
        cache = {};
    m_InstanceListCache = {};
    m_ShadowListCache = {};
    m_BoneCache = {};
    m_StaticRun = {};
    m_ObjectIndexCount = 0;
    m_CameraInstances = 0;
    m_BoneMatrixCount = 0;
    m_DroppedInstances = 0;
    m_DroppedBoneMatrices = 0;
}

// Passes on the keyed maps only; the transform rows and the counters do not go to the target.
void SceneDrawLists::HandOver(SceneDrawLists& target)
{
    KeepListRoom();
    target.Opaque = std::move(Opaque);
    target.Transparent = std::move(Transparent);
    target.Selected = std::move(Selected);
    target.Shadow = std::move(Shadow);
    target.Collider = std::move(Collider);
    target.StaticOpaque = std::move(StaticOpaque);
    target.StaticTransparent = std::move(StaticTransparent);
    target.StaticSelected = std::move(StaticSelected);
    target.StaticShadow = std::move(StaticShadow);
    target.StaticCollider = std::move(StaticCollider);
    target.SecondStaticCollider = std::move(SecondStaticCollider);
    target.InstanceLists = std::move(InstanceLists);
    target.ShadowLists = std::move(ShadowLists);
    target.BoneBlocks = std::move(BoneBlocks);
    // A moved-from map has no specified content, so the maps are cleared explicitly. It also
    // resets the caches and the run, which would otherwise still point at records the target now
    // owns.
    Empty();
}

} // namespace Tovin
