#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/SceneRenderer/FrameBlocks.h"
#include "Tovin/Renderer/SceneRenderer/Frustum.h"
#include "Tovin/Renderer/SceneRenderer/InstanceRows.h"

namespace Tovin {

struct ShadowCasterVolume;
struct SpotShadowCandidate;

// The key of every draw list: instances that share it are one instanced draw. Ordered by mesh, then submesh,
// then material, then selection (unsigned), so every pass visits the lists in this order.
struct DrawKey {
    uint64_t MeshHandle = 0;
    uint64_t MaterialHandle = 0; // dynamic colliders use 5, static colliders the material object's address
    uint32_t SubmeshIndex = 0;
    bool Selected = false;

    bool operator<(const DrawKey& other) const;
    bool operator==(const DrawKey& other) const = default;
};

constexpr uint64_t DynamicColliderMaterialKey = 5;

// Transform indices of one key in submission order; Offset is the first entry's place in "ObjectIndexes",
// assigned by the upload.
struct InstanceList {
    std::vector<uint32_t> Indices;
    uint32_t Offset = 0;
};

// The instances of one key that may cast into each cascade and each spot shadow.
struct ShadowInstanceLists {
    InstanceList Cascades[ShadowCascadeCount];
    InstanceList Spots[MaxSpotShadows];
};

// Bone matrices of one rigged key: BoneCount per instance, instances in submission order. Offset is the
// first matrix's index in "BoneTransforms", assigned by the upload.
struct BoneTransformBlock {
    std::vector<glm::mat4> Matrices;
    uint32_t Offset = 0;
    uint32_t BoneCount = 0;
};

struct MeshDrawEntry {
    Ref<Tovin::Mesh> Mesh;
    Ref<Tovin::MeshSource> MeshSource;
    uint32_t SubmeshIndex = 0;
    Ref<Tovin::MaterialTable> MaterialTable; // may be null
    Ref<Material> OverrideMaterial;          // may be null; collider entries hold the collider material
    uint32_t InstanceCount = 0;
    uint32_t InstanceOffset = 0; // selected list: the first selected instance's place in the key's InstanceList
    bool IsRigged = false;
};

struct StaticDrawEntry {
    Ref<StaticMesh> Mesh;
    Ref<Tovin::MeshSource> MeshSource;
    uint32_t SubmeshIndex = 0;
    Ref<Tovin::MaterialTable> MaterialTable;
    Ref<Material> OverrideMaterial;
    uint32_t InstanceCount = 0;
};

// A static submission's entry fields as the submitter passes them on: the objects, not references to them.
// A submission of another mesh than the last then touches no reference count; an entry takes references
// when it is filed (UpdateEntry), and the objects must live until then (the submitter's references, or an
// entry's, hold them).
struct StaticEntryFields {
    StaticMesh* Mesh = nullptr;
    Tovin::MeshSource* MeshSource = nullptr;
    uint32_t SubmeshIndex = 0;
    Tovin::MaterialTable* MaterialTable = nullptr;
    Material* OverrideMaterial = nullptr;

    StaticEntryFields() = default;
    StaticEntryFields(const StaticDrawEntry& entry)
        : Mesh(entry.Mesh.Raw()), MeshSource(entry.MeshSource.Raw()), SubmeshIndex(entry.SubmeshIndex),
          MaterialTable(entry.MaterialTable.Raw()), OverrideMaterial(entry.OverrideMaterial.Raw())
    {
    }
};

template <typename Entry>
using DrawList = std::map<DrawKey, Entry>;

// Copies the reference only when it names another object: a run of one mesh's submissions then touches no
// reference count.
template <typename T>
void AssignIfOther(Ref<T>& target, const Ref<T>& value)
{
    if (target.Raw() != value.Raw())
        target = value;
}
// The same from the object itself (null: none).
template <typename T>
void AssignIfOther(Ref<T>& target, T* value)
{
    if (target.Raw() != value)
        target = value ? Ref<T>(value) : Ref<T>();
}

// What a submission's material decides.
struct SubmeshMaterial {
    AssetHandle Handle = 0;
    bool Transparent = false;
    bool CastsShadows = true; // the material's flag 16 clears it
};

// Where this frame's shadow casters are culled: the cascades' caster volumes and the spot candidates' planes.
struct ShadowCulling {
    std::span<const ShadowCasterVolume> Cascades;
    std::span<const SpotShadowCandidate> Spots;
    bool Enabled = true; // off: every caster lands in every list
    // The cascades' planes packed (PackedPlanes), one per cascade, tested in their place; empty: the
    // volumes' own planes are tested.
    std::span<const PackedPlanes> PackedCascades = {};
};

// The frame's draw lists: filled by the submissions, turned into the object-index and bone arrays by the
// upload, read by the passes in key order, and cleared by the flush. Main thread; no locks.
class SceneDrawLists {
public:
    SceneDrawLists() = default;
    // The lookup caches point into the maps.
    SceneDrawLists(const SceneDrawLists&) = delete;
    SceneDrawLists& operator=(const SceneDrawLists&) = delete;

    // A submesh instance of a dynamic mesh; bones holds one matrix per bone info of the source (identity
    // matrices when the submesh is rigged and none were given). Returns false when the frame's buffers are full.
    bool AddMesh(const DrawKey& key, const MeshDrawEntry& fields, const SubmeshMaterial& material, const glm::mat4& transform,
                 const BoundingSphere& worldSphere, std::span<const glm::mat4> bones, const ShadowCulling& culling);
    // A submesh instance of a static mesh at world matrix W: filed for the camera when visible, for the shadows
    // whether visible or not.
    bool AddStaticMesh(const DrawKey& key, const StaticEntryFields& fields, const SubmeshMaterial& material, const glm::mat4& world,
                       const BoundingSphere& worldSphere, bool visible, const ShadowCulling& culling);
    // AddStaticMesh with the culling already done: masks are the lists the instance casts into (none for a
    // material that casts no shadow), as ShadowReach gives them. The world matrix enters as its instance rows.
    bool AddStaticInstance(const DrawKey& key, const StaticEntryFields& fields, const SubmeshMaterial& material,
                           const InstanceTransform& world, bool visible, ShadowMasks masks)
    {
        if (!HasTransformRoom()) [[unlikely]] {
            DropInstance();
            return false;
        }
        Transforms.push_back(world);
        return AddPlacedStaticInstance(key, fields, material, visible, masks);
    }
    // AddStaticInstance for an instance whose row already took the last transform slot (which it gives back
    // when it is not filed). Inline for the instance that continues the last one's run into the records it
    // already found, which is most of a frame's lone static instances.
    bool AddPlacedStaticInstance(const DrawKey& key, const StaticEntryFields& fields, const SubmeshMaterial& material,
                                 bool visible, ShadowMasks masks)
    {
        const uint32_t index = uint32_t(Transforms.size() - 1);
        if (m_ObjectIndexCount >= MaxObjectIndexes) [[unlikely]] {
            Transforms.resize(index);
            DropInstance();
            return false;
        }
        const StaticRun& run = m_StaticRun;
        const uint32_t cascades = material.CastsShadows ? masks.Cascades : 0;
        if (!run.Continues(key, fields, material) || (visible && !run.CameraEntry) || key.Selected ||
            (material.CastsShadows && masks.Spots) || (cascades && !run.Casters) ||
            m_ObjectIndexCount + 1 + ShadowCascadeCount > MaxObjectIndexes) [[unlikely]]
            return FileStaticIndex(key, fields, material, index, visible, masks);
        if (visible) {
            run.CameraIndices->push_back(index);
            run.CameraEntry->InstanceCount++;
            m_ObjectIndexCount++;
            m_CameraInstances += material.Transparent ? 0 : 1;
        }
        if (cascades) {
            for (uint32_t c = 0; c < ShadowCascadeCount; c++)
                if (cascades & (1u << c)) {
                    run.Casters->Cascades[c].Indices.push_back(index);
                    m_ObjectIndexCount++;
                }
            run.ShadowEntry->InstanceCount++;
        }
        return true;
    }
    // Room in the instance rows for one more (MaxInstanceTransforms).
    bool HasTransformRoom() const { return Transforms.size() < MaxInstanceTransforms; }
    // An instance that found no room: counted for the overflow warning.
    void DropInstance() { m_DroppedInstances++; }
    // After AddStaticInstance returned true: an entry of the instance's key took its fields (it was filed for
    // the camera or a shadow), and holds their objects until the lists are emptied or handed over.
    bool StaticFieldsHeld() const { return m_StaticRun.Active && (m_StaticRun.CameraEntry || m_StaticRun.ShadowEntry); }
    // Static instances of one key whose filing waits: each takes its transform slot as it comes (while there is
    // room), and FileHeldStatic then files the last answers.size() slots with their answers as
    // AddStaticInstance would have filed them one at a time. Nothing else is filed in between. The stretches
    // that continue the run are filed in bulk, each list growing once for the whole stretch.
    // codes[i] is answers[i].Code().
    void FileHeldStatic(const DrawKey& key, const StaticEntryFields& fields, const SubmeshMaterial& material,
                        std::span<const CullAnswer> answers, std::span<const uint8_t> codes);
    // The cascades and spot candidates whose volumes the sphere reaches (every one with culling off).
    static ShadowMasks ShadowReach(const BoundingSphere& sphere, const ShadowCulling& culling);
    bool AddCollider(const DrawKey& key, const MeshDrawEntry& fields, const glm::mat4& transform);
    bool AddStaticCollider(const DrawKey& key, const StaticDrawEntry& fields, const glm::mat4& world);

    // The upload contract: every InstanceList in key order, then every ShadowInstanceLists record in key order
    // (its cascades, then its first spotCount spot lists), each given its Offset, each transform index t
    // appended as 3 t (the first row of its InstanceTransform).
    void BuildObjectIndexes(uint32_t spotCount, std::vector<uint32_t>& objectIndexes);
    // Each bone block, in key order, gets its Offset and is copied into bones.
    void BuildBoneMatrices(std::vector<glm::mat4>& bones);

    // One "Renderer" warning per kind that did not fit this frame, e.g. "SceneRenderer: 102500 instances,
    // 102400 drawn".
    void WarnOverflow() const;

    // The camera draws the statistics count: the static selected, static opaque, selected and opaque
    // entries, each one draw of its instances. Shadow, transparent and collider lists are not counted.
    struct DrawCounts {
        uint32_t Draws = 0;
        uint32_t Instances = 0;
    };
    DrawCounts CountCameraDraws() const;

    // Empties every list, map and array; the vectors keep their room.
    void Clear();
    // Moves every keyed list and map into target (dropping what it held) and then clears this one as Clear
    // does; the transform rows stay here with their room. The flush hands its frame to the recorded passes so.
    void HandOver(SceneDrawLists& target);

    uint32_t GetDroppedInstanceCount() const { return m_DroppedInstances; }

    DrawList<MeshDrawEntry> Opaque, Transparent, Selected, Shadow, Collider;
    DrawList<StaticDrawEntry> StaticOpaque, StaticTransparent, StaticSelected, StaticShadow, StaticCollider;
    DrawList<StaticDrawEntry> SecondStaticCollider; // no submission fills it

    InstanceRows Transforms; // one per filed instance, in submission order
    std::map<DrawKey, InstanceList> InstanceLists;
    std::map<DrawKey, ShadowInstanceLists> ShadowLists;
    std::map<DrawKey, BoneTransformBlock> BoneBlocks;

private:
    // The last key looked up in one map: submissions of one mesh come in runs, so most lookups hit it.
    template <typename Value>
    struct KeyCache {
        DrawKey Key;
        Value* Entry = nullptr;
    };
    template <typename Value>
    static Value& Lookup(std::map<DrawKey, Value>& map, KeyCache<Value>& cache, const DrawKey& key, bool* created = nullptr);
    template <typename Entry, typename Fields>
    static Entry& UpdateEntry(DrawList<Entry>& list, KeyCache<Entry>& cache, const DrawKey& key, const Fields& fields,
                              bool* created = nullptr);

    // Room in the instance buffers for one more instance and its camera index.
    bool ReserveInstance()
    {
        if (Transforms.size() < MaxInstanceTransforms && m_ObjectIndexCount < MaxObjectIndexes) [[likely]]
            return true;
        m_DroppedInstances++;
        return false;
    }
    uint32_t AppendTransform(const glm::mat4& matrix)
    {
        const uint32_t index = uint32_t(Transforms.size());
        Transforms.push_back(InstanceTransform::FromMatrix(matrix));
        return index;
    }
    // Files the index in the shadow lists of the masks; true when they name any and the index was filed.
    bool FileShadowCaster(const DrawKey& key, uint32_t index, ShadowMasks masks);

    enum MeshList { OpaqueList, TransparentList, SelectedList, ShadowList, ColliderList, MeshListCount };
    KeyCache<MeshDrawEntry> m_MeshCaches[MeshListCount];
    KeyCache<StaticDrawEntry> m_StaticCaches[MeshListCount]; // the static counterparts, same order
    KeyCache<InstanceList> m_InstanceListCache;
    KeyCache<ShadowInstanceLists> m_ShadowListCache;
    KeyCache<BoneTransformBlock> m_BoneCache;

    // The records the last static instance was filed into, kept while the static submissions repeat its key,
    // its entry fields (the same objects) and its material: such a run files each instance with a few
    // appends and no lookup. A record is found when an instance of the run first needs it.
    struct StaticRun {
        bool Active = false;
        DrawKey Key;
        const StaticMesh* Mesh = nullptr;
        const Tovin::MeshSource* Source = nullptr;
        const Tovin::MaterialTable* Table = nullptr;
        const Tovin::Material* Override = nullptr;
        uint32_t SubmeshIndex = 0;
        SubmeshMaterial Chosen;
        std::vector<uint32_t>* CameraIndices = nullptr;
        StaticDrawEntry* CameraEntry = nullptr; // opaque or transparent, as the material says
        StaticDrawEntry* SelectedEntry = nullptr;
        ShadowInstanceLists* Casters = nullptr;
        StaticDrawEntry* ShadowEntry = nullptr;

        bool Continues(const DrawKey& key, const StaticEntryFields& fields, const SubmeshMaterial& material) const
        {
            return Active && key == Key && fields.Mesh == Mesh && fields.MeshSource == Source &&
                   fields.MaterialTable == Table && fields.OverrideMaterial == Override &&
                   fields.SubmeshIndex == SubmeshIndex && material.Handle == Chosen.Handle &&
                   material.Transparent == Chosen.Transparent && material.CastsShadows == Chosen.CastsShadows;
        }
    };
    void StartStaticRun(const DrawKey& key, const StaticEntryFields& fields, const SubmeshMaterial& material);
    // AddPlacedStaticInstance past the room check, for any instance.
    bool FileStaticIndex(const DrawKey& key, const StaticEntryFields& fields, const SubmeshMaterial& material, uint32_t index,
                         bool visible, ShadowMasks masks);
    StaticRun m_StaticRun;

    // The lengths of the last frame's long run lists, by key in key order: a run's camera and cascade lists
    // start with that room instead of growing to it again. Each run's lengths are noted as it ends (its
    // records are at hand then) and kept before the lists are emptied.
    struct ListRoom {
        DrawKey Key;
        uint32_t Camera = 0;
        uint32_t Cascades[ShadowCascadeCount] = {};
    };
    void EndStaticRun();
    void KeepListRoom();
    void Empty(); // Clear without keeping the room
    const ListRoom* FindListRoom(const DrawKey& key) const;
    std::vector<ListRoom> m_ListRoom;
    std::vector<ListRoom> m_NextListRoom; // this frame's, as its runs end

    uint32_t m_ObjectIndexCount = 0; // indices filed in InstanceLists and ShadowLists
    uint32_t m_CameraInstances = 0;  // the instances CountCameraDraws counts
    uint32_t m_BoneMatrixCount = 0;
    uint32_t m_DroppedInstances = 0;
    uint32_t m_DroppedBoneMatrices = 0;
};

// Vectors a frame hands to the render thread come back here empty with their room, so that a steady frame
// fills the same memory again instead of growing new vectors. Taken and given back from either thread.
template <typename Vector>
class RecycledVectors {
public:
    Vector Take()
    {
        std::lock_guard lock(m_Mutex);
        if (m_Free.empty())
            return {};
        Vector vector = std::move(m_Free.back());
        m_Free.pop_back();
        return vector;
    }
    void GiveBack(Vector&& vector)
    {
        vector.clear();
        std::lock_guard lock(m_Mutex);
        if (m_Free.size() < MaxKept)
            m_Free.push_back(std::move(vector));
    }

private:
    static constexpr size_t MaxKept = 4; // frames in flight and then some
    std::mutex m_Mutex;
    std::vector<Vector> m_Free;
};

// The upload's vectors, recycled between the main and the render thread.
struct UploadStaging {
    RecycledVectors<InstanceRows> Transforms; // their slots keep what culling decided for them
    RecycledVectors<std::vector<uint32_t>> ObjectIndexes;
    RecycledVectors<std::vector<glm::mat4>> BoneMatrices;
};

} // namespace Tovin
