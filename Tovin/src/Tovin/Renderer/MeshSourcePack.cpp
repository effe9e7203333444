/*
 * Writes a loaded mesh source as one binary record and rebuilds it from such a record. Write puts
 * out a magic, a version and a zeroed info block, then the sections, and finally goes back to fill
 * the block with their offsets and sizes. Read follows that block, opening a bounded window per
 * section and parsing it through RecordReader, which keeps the first error. Materials and GPU
 * buffers are made only after all sections and cross-checks have passed. The write and read
 * functions mirror each other field for field, so a change to one needs the same in the other.
 */
#include "Tovin/Renderer/MeshSourcePack.h"

#include <cstring>
#include <optional>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Serialization/BoundedStreamReader.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {

constexpr char Magic[4] = {'T', 'V', 'M', 'S'};
constexpr uint32_t Version = 1;
// Bits of InfoBlock::Flags. The animation section is there when the clip or the skeleton bit is
// set; the skeleton bit also says whether it begins with bone data.
constexpr uint32_t FlagMaterials = 1;
constexpr uint32_t FlagClips = 2;
constexpr uint32_t FlagSkeleton = 4;
constexpr uint64_t InfoBlockSize = 128;
// Magic and version take 8 bytes and the block 128, so no section can start before byte 136 of the
// record.
constexpr uint64_t HeaderSize = 8 + InfoBlockSize;
constexpr const char* DefaultShader = "TovinPBR_Static";

// Offset counts from the record's magic, not from the start of the stream, so a record can sit
// anywhere in a pack.
struct Section {
    uint64_t Offset = 0;
    uint64_t Size = 0;
};

// This order is also that of InfoBlock::Sections in the file and of SectionNames, so a reordering
// would misread stored records.
enum SectionIndex { Nodes, Submeshes, Materials, Vertices, Indices, Animations, SectionCount };
constexpr const char* SectionNames[SectionCount] = {"nodes", "submeshes", "materials", "vertices", "indices", "animation"};

#pragma pack(push, 1)
// Written and read as raw bytes, hence the packing and the size check: 4 + 24 + 4 + 6 * 16 = 128.
// A section that is not written keeps offset and size 0.
struct InfoBlock {
    uint32_t Flags = 0;
    float BoundingBox[6] = {};
    uint32_t Reserved = 0;
    Section Sections[SectionCount];
};
#pragma pack(pop)
static_assert(sizeof(InfoBlock) == InfoBlockSize);

// A u32 count and then the elements' raw memory, so T has to be a plain record without pointers.
// Two Index records take 4 + 2 * 12 = 28 bytes; an empty list takes 4.
template <typename T>
void WriteList(StreamWriter& stream, const std::vector<T>& list)
{
    stream.WriteRaw(uint32_t(list.size()));
    if (!list.empty())
        stream.WriteData(reinterpret_cast<const char*>(list.data()), list.size() * sizeof(T));
}

void WriteNodes(StreamWriter& stream, const std::vector<MeshNode>& nodes)
{
    stream.WriteRaw(uint32_t(nodes.size()));
    for (const MeshNode& node : nodes) {
        stream.WriteRaw(node.Parent);
        WriteList(stream, node.Children);
        WriteList(stream, node.Submeshes);
        stream.WriteString(node.Name);
        stream.WriteRaw(node.LocalTransform);
    }
}

void WriteSubmeshes(StreamWriter& stream, const std::vector<Submesh>& submeshes)
{
    stream.WriteRaw(uint32_t(submeshes.size()));
    for (const Submesh& s : submeshes) {
        stream.WriteRaw(s.BaseVertex);
        stream.WriteRaw(s.BaseIndex);
        stream.WriteRaw(s.MaterialIndex);
        stream.WriteRaw(s.IndexCount);
        stream.WriteRaw(s.VertexCount);
        stream.WriteRaw(s.Transform);
        stream.WriteRaw(s.LocalTransform);
        stream.WriteRaw(s.BoundingBox);
        stream.WriteString(s.NodeName);
        stream.WriteString(s.MeshName);
        stream.WriteRaw(uint8_t(s.IsRigged ? 1 : 0));
    }
}

// Copies a material's values out of its asset. A handle that gives no material still yields a
// record, so the slot numbers that Submesh::MaterialIndex refers to do not shift.
MaterialRecord BuildMaterialRecord(AssetHandle handle)
{
    MaterialRecord record;
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    if (!asset || asset->GetAssetType() != AssetType::Material) {
        TV_CORE_WARN_TAG("Mesh", "Mesh source record: material {0} is not a material asset, writing Tovin-Default",
                         uint64_t(handle));
        record.Name = "Tovin-Default";
        record.ShaderName = DefaultShader;
        return record;
    }
    Ref<MaterialAsset> material = asset.As<MaterialAsset>();
    if (const Ref<Material>& m = material->GetMaterial()) {
        record.Name = m->GetName();
        record.ShaderName = m->GetShader() ? m->GetShader()->GetName() : DefaultShader;
    }
    record.AlbedoColor = material->GetAlbedoColor();
    record.Emission = material->GetEmission();
    record.Metalness = material->GetMetalness();
    record.Roughness = material->GetRoughness();
    record.UseNormalMap = material->IsUsingNormalMap();
    record.AlbedoMap = material->GetAlbedoMapHandle();
    record.NormalMap = material->GetNormalMapHandle();
    record.MetalnessMap = material->GetMetalnessMapHandle();
    record.RoughnessMap = material->GetRoughnessMapHandle();
    return record;
}

void WriteMaterials(StreamWriter& stream, const std::vector<AssetHandle>& materials)
{
    std::vector<MaterialRecord> records;
    records.reserve(materials.size());
    for (AssetHandle handle : materials)
        records.push_back(BuildMaterialRecord(handle));
    stream.WriteRaw(uint32_t(records.size()));
    for (const MaterialRecord& r : records) {
        stream.WriteString(r.Name);
        stream.WriteString(r.ShaderName);
        stream.WriteRaw(r.AlbedoColor);
        stream.WriteRaw(r.Emission);
        stream.WriteRaw(r.Metalness);
        stream.WriteRaw(r.Roughness);
        stream.WriteRaw(uint8_t(r.UseNormalMap ? 1 : 0));
        stream.WriteRaw(uint64_t(r.AlbedoMap));
        stream.WriteRaw(uint64_t(r.NormalMap));
        stream.WriteRaw(uint64_t(r.MetalnessMap));
        stream.WriteRaw(uint64_t(r.RoughnessMap));
    }
}

// The bone data goes first because ReadClip compares a clip's track count with the skeleton.
// Influences, bone infos and skeleton are left out together when the source has no skeleton.
void WriteAnimation(StreamWriter& stream, const MeshSource& source)
{
    if (const Skeleton* skeleton = source.GetSkeleton()) {
        WriteList(stream, source.GetBoneInfluences());
        WriteList(stream, source.GetBoneInfos());
        MeshSourcePack::WriteSkeleton(stream, *skeleton);
    }
    // Lookups that missed leave null entries in the map. They are left out of the count and
    // skipped again below; a count that included them would send the reader past the last clip.
    uint32_t clips = 0;
    for (const auto& [key, clip] : source.GetAnimations())
        clips += clip ? 1 : 0;
    stream.WriteRaw(clips);
    for (const auto& [key, clip] : source.GetAnimations()) {
        if (!clip)
            continue;
        const CompressedTracks* tracks = clip->GetCompressedTracks();
        // A clip without a buffer is written with size 0. Its key survives, and the reader puts a
        // clip without tracks under it.
        const uint32_t size = tracks ? tracks->TotalSize : 0;
        stream.WriteRaw(key);
        stream.WriteRaw(clip->GetDuration());
        stream.WriteRaw(clip->GetNumTracks());
        stream.WriteRaw(size);
        if (size > 0)
            stream.WriteData(reinterpret_cast<const char*>(tracks), size);
    }
}

// Reads one section's fields, refusing any count or length the bytes left cannot hold.
class RecordReader {
public:
    explicit RecordReader(StreamReader& stream) : m_Stream(stream) {}

    template <typename T>
    bool Raw(T& value, const char* what)
    {
        // After the first failure further reads are refused, so callers can chain them and report
        // once.
        if (!m_Error.empty())
            return false;
        if (m_Stream.GetStreamSize() < sizeof(T) || !m_Stream.IsStreamGood())
            return Fail(std::string(what) + " is cut short");
        m_Stream.ReadRaw(value);
        return m_Stream.IsStreamGood() || Fail(std::string(what) + " is cut short");
    }

    // A u32 count whose elements of `elementSize` bytes each must fit in what is left.
    bool Count(uint32_t& count, uint64_t elementSize, const std::string& what)
    {
        if (!Raw(count, what.c_str()))
            return false;
        // The product is formed in 64 bits: a count of 4,000,000,000 with 84-byte elements gives
        // 336,000,000,000 instead of wrapping. The test comes before the caller resizes a list to
        // the count.
        if (uint64_t(count) * elementSize > m_Stream.GetStreamSize())
            return Fail(what + " count " + std::to_string(count) + " exceeds the bytes left");
        return true;
    }

    // The counterpart of WriteList. Memory is taken only after Count has shown that the elements
    // fit in the bytes left.
    template <typename T>
    bool List(std::vector<T>& list, const std::string& what)
    {
        uint32_t count = 0;
        if (!Count(count, sizeof(T), what))
            return false;
        list.resize(count);
        if (count > 0)
            m_Stream.ReadData(reinterpret_cast<char*>(list.data()), uint64_t(count) * sizeof(T));
        return m_Stream.IsStreamGood() || Fail(what + " is cut short");
    }

    bool String(std::string& text, const std::string& what)
    {
        uint64_t length = 0;
        if (!Raw(length, what.c_str()))
            return false;
        if (length > m_Stream.GetStreamSize())
            return Fail(what + " length " + std::to_string(length) + " exceeds the bytes left");
        text.resize(length);
        if (length > 0)
            m_Stream.ReadData(text.data(), length);
        return m_Stream.IsStreamGood() || Fail(what + " is cut short");
    }

    bool Fail(std::string error)
    {
        // The first message names the cause; later ones would only hide it. The false result lets
        // a caller fail and return in one statement.
        if (m_Error.empty())
            m_Error = std::move(error);
        return false;
    }
    const std::string& Error() const { return m_Error; }
    StreamReader& Stream() { return m_Stream; }

private:
    StreamReader& m_Stream;
    std::string m_Error;
};

bool ReadNodes(RecordReader& in, std::vector<MeshNode>& nodes)
{
    uint32_t count = 0;
    // Parent, two counts, a string length and the matrix at the least.
    if (!in.Count(count, 4 + 4 + 4 + 8 + 64, "node"))
        return false;
    nodes.resize(count);
    for (uint32_t i = 0; i < count; i++) {
        MeshNode& node = nodes[i];
        const std::string what = "node " + std::to_string(i);
        if (!in.Raw(node.Parent, what.c_str()) || !in.List(node.Children, what + " children") ||
            !in.List(node.Submeshes, what + " submeshes") || !in.String(node.Name, what + " name") ||
            !in.Raw(node.LocalTransform, what.c_str()))
            return false;
        // Node 3 may name parent 0, 1 or 2, or none. Node 0 has nothing before it and so must be a
        // root. Following parents leads to ever lower indices and therefore ends.
        if (node.Parent != 0xFFFFFFFF && node.Parent >= i)
            return in.Fail(what + "'s parent " + std::to_string(node.Parent) + " does not come before it");
        // Children must have higher indices, so a walk down the tree cannot come back to a node
        // above. With 5 nodes, node 3 may list only node 4.
        for (uint32_t child : node.Children)
            if (child <= i || child >= count)
                return in.Fail(what + "'s child " + std::to_string(child) + " does not come after it");
    }
    return true;
}

bool ReadSubmeshes(RecordReader& in, std::vector<Submesh>& submeshes)
{
    uint32_t count = 0;
    // The smallest submesh takes 189 bytes: five u32 fields, two matrices, the box, two string
    // lengths and the rigged byte.
    if (!in.Count(count, 20 + 128 + 24 + 8 + 8 + 1, "submesh"))
        return false;
    submeshes.resize(count);
    for (uint32_t i = 0; i < count; i++) {
        Submesh& s = submeshes[i];
        const std::string what = "submesh " + std::to_string(i);
        uint8_t rigged = 0;
        if (!in.Raw(s.BaseVertex, what.c_str()) || !in.Raw(s.BaseIndex, what.c_str()) ||
            !in.Raw(s.MaterialIndex, what.c_str()) || !in.Raw(s.IndexCount, what.c_str()) ||
            !in.Raw(s.VertexCount, what.c_str()) || !in.Raw(s.Transform, what.c_str()) ||
            !in.Raw(s.LocalTransform, what.c_str()) || !in.Raw(s.BoundingBox, what.c_str()) ||
            !in.String(s.NodeName, what + " node name") || !in.String(s.MeshName, what + " mesh name") ||
            !in.Raw(rigged, what.c_str()))
            return false;
        s.IsRigged = rigged != 0;
    }
    return true;
}

// Only parses. MakeMaterial turns the records into assets once the whole mesh record has passed.
bool ReadMaterialRecords(RecordReader& in, std::vector<MaterialRecord>& records)
{
    uint32_t count = 0;
    if (!in.Count(count, 8 + 8 + 12 + 12 + 1 + 32, "material"))
        return false;
    records.resize(count);
    for (uint32_t i = 0; i < count; i++) {
        MaterialRecord& r = records[i];
        const std::string what = "material " + std::to_string(i);
        uint8_t normalMap = 0;
        uint64_t maps[4] = {};
        if (!in.String(r.Name, what + " name") || !in.String(r.ShaderName, what + " shader name") ||
            !in.Raw(r.AlbedoColor, what.c_str()) || !in.Raw(r.Emission, what.c_str()) ||
            !in.Raw(r.Metalness, what.c_str()) || !in.Raw(r.Roughness, what.c_str()) ||
            !in.Raw(normalMap, what.c_str()) || !in.Raw(maps, what.c_str()))
            return false;
        r.UseNormalMap = normalMap != 0;
        r.AlbedoMap = maps[0];
        r.NormalMap = maps[1];
        r.MetalnessMap = maps[2];
        r.RoughnessMap = maps[3];
    }
    return true;
}

AssetHandle MakeMaterial(const MaterialRecord& record)
{
    Ref<ShaderLibrary> library = Renderer::GetShaderLibrary();
    std::string shaderName = record.ShaderName;
    // The name is looked up before Get is called, so a shader the library lacks becomes the
    // default with a warning.
    if (!library->GetShaders().contains(shaderName)) {
        TV_CORE_WARN_TAG("Mesh", "Mesh source record: shader '{0}' not found, using TovinPBR_Static", shaderName);
        shaderName = DefaultShader;
    }
    Ref<Material> material = Ref<Material>::Create(library->Get(shaderName), record.Name);
    Ref<MaterialAsset> asset = Ref<MaterialAsset>::Create(material);
    asset->SetAlbedoColor(record.AlbedoColor);
    asset->SetEmission(record.Emission);
    asset->SetMetalness(record.Metalness);
    asset->SetRoughness(record.Roughness);
    asset->SetUseNormalMap(record.UseNormalMap);
    asset->SetAlbedoMap(record.AlbedoMap);
    asset->SetNormalMap(record.NormalMap);
    asset->SetMetalnessMap(record.MetalnessMap);
    asset->SetRoughnessMap(record.RoughnessMap);
    return AssetManager::AddMemoryOnlyAsset(asset);
}

// Runs once nodes, submeshes, vertices and indices are loaded, because its tests compare one list
// with another. The reader only carries the error; nothing is read from it.
bool CheckGeometry(RecordReader& in, const MeshSource& source)
{
    const uint64_t vertices = source.GetVertices().size(), indices = source.GetIndices().size() * 3;
    const auto& submeshes = source.GetSubmeshes();
    for (size_t i = 0; i < submeshes.size(); i++) {
        const Submesh& s = submeshes[i];
        const std::string what = "submesh " + std::to_string(i);
        // Widened to 64 bits so that the sum cannot wrap: base 4,294,967,295 plus 2 vertices gives
        // 4,294,967,297 rather than 1.
        if (uint64_t(s.BaseVertex) + s.VertexCount > vertices)
            return in.Fail(what + " vertices " + std::to_string(s.BaseVertex) + " + " + std::to_string(s.VertexCount) +
                           " run past the " + std::to_string(vertices) + " vertices");
        // Both numbers are in single indices and have to be multiples of 3 to fall on whole
        // triangles. Base 6 with count 9 covers triangles 2 to 4 and needs a list of at least 15
        // indices.
        if (s.BaseIndex % 3 != 0 || s.IndexCount % 3 != 0 || uint64_t(s.BaseIndex) + s.IndexCount > indices)
            return in.Fail(what + " indices " + std::to_string(s.BaseIndex) + " + " + std::to_string(s.IndexCount) +
                           " run past the " + std::to_string(indices) + " indices");
        for (uint32_t t = s.BaseIndex / 3; t < (s.BaseIndex + s.IndexCount) / 3; t++) {
            const Index& triangle = source.GetIndices()[t];
            // Indices count from the submesh's BaseVertex, so the limit is its own VertexCount:
            // with 4 vertices, 0 to 3 pass wherever the submesh starts.
            for (uint32_t v : {triangle.V1, triangle.V2, triangle.V3})
                if (v >= s.VertexCount)
                    return in.Fail(what + " index " + std::to_string(v) + " is past its " +
                                   std::to_string(s.VertexCount) + " vertices");
        }
    }
    for (const MeshNode& node : source.GetNodes())
        for (uint32_t submesh : node.Submeshes)
            if (submesh >= submeshes.size())
                return in.Fail("node " + node.Name + " names submesh " + std::to_string(submesh));
    return true;
}

bool CheckBones(RecordReader& in, const MeshSource& source)
{
    // The skeleton has to be set on the source beforehand; without one the count is 0 and the
    // first bone info fails.
    const uint32_t bones = source.GetSkeleton() ? source.GetSkeleton()->GetBoneCount() : 0;
    for (const BoneInfo& info : source.GetBoneInfos())
        if (info.BoneIndex >= bones)
            return in.Fail("bone info names bone " + std::to_string(info.BoneIndex) + " of " + std::to_string(bones));
    const size_t infos = source.GetBoneInfos().size();
    for (size_t v = 0; v < source.GetBoneInfluences().size(); v++) {
        const BoneInfluence& influence = source.GetBoneInfluences()[v];
        // A slot of weight 0 is free, so its index is not looked at; a used slot must name an
        // existing bone info.
        for (int slot = 0; slot < 4; slot++)
            if (influence.Weights[slot] != 0.0f && influence.BoneInfoIndices[slot] >= infos)
                return in.Fail("bone influence " + std::to_string(v) + " names bone info " +
                               std::to_string(influence.BoneInfoIndices[slot]) + " of " + std::to_string(infos));
    }
    return true;
}

// Reads one clip. A clip whose own bytes are bad is logged and costs that clip only. A cut field,
// a size past the window or a failed allocation sets the reader's error instead, and that rejects
// the whole mesh record.
void ReadClip(RecordReader& in, MeshSource& source)
{
    uint64_t key = 0;
    float duration = 0.0f;
    uint32_t tracks = 0, size = 0;
    if (!in.Raw(key, "clip") || !in.Raw(duration, "clip") || !in.Raw(tracks, "clip") || !in.Raw(size, "clip"))
        return;
    if (size > in.Stream().GetStreamSize()) {
        in.Fail("clip byte size " + std::to_string(size) + " exceeds the bytes left");
        return;
    }
    const Skeleton* skeleton = source.GetSkeleton();
    // A clip without tracks takes the key first, so a clip refused below is still found in the
    // cache instead of being reported as a miss. A clip already stored under the same key stays
    // until a good one replaces it.
    if (!source.GetAnimations().contains(key))
        source.SetAnimation(key, std::make_unique<Animation>(skeleton, 0.0f, 0, nullptr));

    // A clip is made for its request's skeleton: the source's own fits only when the track counts agree.
    const Skeleton* clipSkeleton = skeleton && tracks == skeleton->GetBoneCount() + 1 ? skeleton : nullptr;
    // Too few bytes for even the header. They are read and thrown away so that the next clip
    // starts at the right place.
    if (size < sizeof(CompressedTracks)) {
        std::vector<char> skipped(size);
        in.Stream().ReadData(skipped.data(), size);
        TV_CORE_ERROR("Failed to deserialize animation: {0}", "Invalid size");
        return;
    }
    // The bytes are read straight into this buffer. A good one is handed to the Animation below; a
    // refused one goes back to the allocator with the size it was allocated with.
    auto* buffer = static_cast<CompressedTracks*>(GetAnimationAllocator().Allocate(size, 16));
    if (!buffer) {
        in.Fail("clip of " + std::to_string(size) + " bytes cannot be allocated");
        return;
    }
    in.Stream().ReadData(reinterpret_cast<char*>(buffer), size);
    // The order matters: CheckHeader sees the buffer only when all bytes came in and the size
    // stored in it agrees with the record's. A null reason accepts the clip.
    const char* reason = !in.Stream().IsStreamGood() ? "Invalid size"
                         : buffer->TotalSize != size  ? "Invalid size"
                                                      : TrackCodec::CheckHeader(buffer);
    if (reason) {
        TV_CORE_ERROR("Failed to deserialize animation: {0}", reason);
        GetAnimationAllocator().Deallocate(buffer, size);
        return;
    }
    // With 20 bones the source's own skeleton is used only for 21 tracks. Otherwise the clip has
    // none, and GetAnimation gives it that of the first request.
    source.SetAnimation(key, std::make_unique<Animation>(clipSkeleton, duration, tracks, buffer));
}

bool ReadAnimationSection(RecordReader& in, MeshSource& source, uint32_t flags)
{
    if (flags & FlagSkeleton) {
        if (!in.List(source.GetBoneInfluences(), "bone influence") || !in.List(source.GetBoneInfos(), "bone info"))
            return false;
        // Filled before it is handed over, so the source never holds a half-read skeleton. It must
        // be set before CheckBones and before the clips, as both use its bone count.
        auto skeleton = std::make_unique<Skeleton>();
        std::string error;
        if (!MeshSourcePack::ReadSkeleton(in.Stream(), *skeleton, error))
            return in.Fail("skeleton: " + error);
        source.SetSkeleton(std::move(skeleton));
        if (!CheckBones(in, source))
            return false;
    }
    uint32_t clips = 0;
    if (!in.Count(clips, 8 + 4 + 4 + 4, "clip"))
        return false;
    // Stops at the first reader error, since the start of the next clip is then lost.
    for (uint32_t i = 0; i < clips && in.Error().empty(); i++)
        ReadClip(in, source);
    return in.Error().empty();
}

} // namespace

void MeshSourcePack::WriteSkeleton(StreamWriter& stream, const Skeleton& skeleton)
{
    stream.WriteRaw(uint32_t(skeleton.GetBoneNames().size()));
    for (const std::string& name : skeleton.GetBoneNames())
        stream.WriteString(name);
    WriteList(stream, skeleton.GetParentBoneIndices());
    WriteList(stream, skeleton.GetBoneTranslations());
    stream.WriteRaw(uint32_t(skeleton.GetBoneRotations().size()));
    for (const glm::quat& q : skeleton.GetBoneRotations()) {
        // The components go out as x, y, z, w, whatever order glm keeps them in memory, which
        // depends on its build settings.
        const float xyzw[4] = {q.x, q.y, q.z, q.w};
        stream.WriteRaw(xyzw);
    }
    WriteList(stream, skeleton.GetBoneScales());
}

// Fills local lists and touches the skeleton only once they are all read and their lengths agree.
// On false the error text comes from the reader, the length test or Validate.
bool MeshSourcePack::ReadSkeleton(StreamReader& stream, Skeleton& skeleton, std::string& error)
{
    RecordReader in(stream);
    std::vector<std::string> names;
    std::vector<uint32_t> parents;
    std::vector<glm::vec3> translations;
    std::vector<float> scales;
    uint32_t count = 0;
    bool ok = in.Count(count, 8, "bone name");
    if (ok) {
        names.resize(count);
        for (uint32_t i = 0; i < count && ok; i++)
            ok = in.String(names[i], "bone name " + std::to_string(i));
    }
    uint32_t rotations = 0;
    ok = ok && in.List(parents, "bone parent") && in.List(translations, "bone translation") &&
         in.Count(rotations, 16, "bone rotation");
    std::vector<glm::quat> quats;
    if (ok) {
        quats.resize(rotations);
        for (uint32_t i = 0; i < rotations && ok; i++) {
            float xyzw[4] = {};
            ok = in.Raw(xyzw, "bone rotation");
            // glm's constructor takes w first, so a stored (0, 0, 0, 1) becomes quat(1, 0, 0, 0),
            // the identity.
            quats[i] = glm::quat(xyzw[3], xyzw[0], xyzw[1], xyzw[2]);
        }
    }
    ok = ok && in.List(scales, "bone scale");
    if (!ok) {
        error = in.Error();
        return false;
    }
    // The matrices are derived as the lists are set, so lists of other lengths never reach the skeleton.
    const size_t bones = names.size();
    if (parents.size() != bones || translations.size() != bones || quats.size() != bones || scales.size() != bones) {
        error = "the bone lists differ in length (" + std::to_string(bones) + " names, " + std::to_string(parents.size()) +
                " parents, " + std::to_string(translations.size()) + " translations, " + std::to_string(quats.size()) +
                " rotations, " + std::to_string(scales.size()) + " scales)";
        return false;
    }
    skeleton.SetBones(std::move(names), std::move(parents), std::move(translations), std::move(quats), std::move(scales));
    // The skeleton already holds the bones at this point, so on false the caller has to drop it,
    // as ReadAnimationSection does.
    error = skeleton.Validate();
    return error.empty();
}

// Fails before a byte is written or info is touched. On success info holds the record's start in
// the stream and its length.
bool MeshSourcePack::Write(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info)
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    if (!asset || asset->GetAssetType() != AssetType::MeshSource) {
        TV_CORE_ERROR_TAG("Mesh", "Asset {0} is not a loaded mesh source", uint64_t(handle));
        return false;
    }
    const MeshSource& source = *asset.As<MeshSource>();
    bool hasClip = false;
    for (const auto& [key, clip] : source.GetAnimations())
        hasClip = hasClip || clip != nullptr;

    const uint64_t start = stream.GetStreamPosition();
    info.Offset = start;
    InfoBlock block;
    block.Flags = (source.GetMaterials().empty() ? 0 : FlagMaterials) | (hasClip ? FlagClips : 0) |
                  (source.GetSkeleton() ? FlagSkeleton : 0);
    stream.WriteData(Magic, 4);
    stream.WriteRaw(Version);
    const uint64_t infoPosition = stream.GetStreamPosition();
    // Holds the block's place, because the offsets and sizes are known only after the sections are
    // written.
    stream.WriteZero(InfoBlockSize);

    // Runs one section's writer and notes its extent relative to the magic: a section at stream
    // position 1136 in a record begun at 1000 gets offset 136.
    const auto section = [&](SectionIndex index, auto write) {
        Section& s = block.Sections[index];
        s.Offset = stream.GetStreamPosition() - start;
        write();
        s.Size = stream.GetStreamPosition() - start - s.Offset;
    };
    section(Nodes, [&] { WriteNodes(stream, source.GetNodes()); });
    section(Submeshes, [&] { WriteSubmeshes(stream, source.GetSubmeshes()); });
    if (block.Flags & FlagMaterials)
        section(Materials, [&] { WriteMaterials(stream, source.GetMaterials()); });
    section(Vertices, [&] { WriteList(stream, source.GetVertices()); });
    section(Indices, [&] { WriteList(stream, source.GetIndices()); });
    if (block.Flags & (FlagClips | FlagSkeleton))
        section(Animations, [&] { WriteAnimation(stream, source); });

    const uint64_t end = stream.GetStreamPosition();
    // Fills the reserved block and then returns to the end, so that whatever is written next
    // follows the record instead of overwriting its sections.
    stream.SetStreamPosition(infoPosition);
    stream.WriteRaw(block);
    stream.SetStreamPosition(end);
    info.Size = end - start;
    return true;
}

// Gives null for a record it refuses. A wrong magic is silent; later failures are logged with the
// first error found.
Ref<MeshSource> MeshSourcePack::Read(StreamReader& stream, const AssetPackAssetInfo& info)
{
    BoundedStreamReader entry(stream, info.PackedOffset, info.PackedSize);
    char magic[4] = {};
    uint32_t version = 0;
    InfoBlock block;
    entry.ReadData(magic, 4);
    if (!entry.IsStreamGood() || std::memcmp(magic, Magic, 4) != 0)
        return nullptr;
    entry.ReadRaw(version);
    entry.ReadRaw(block);

    Ref<MeshSource> source = Ref<MeshSource>::Create();
    // Makes GetAnimation report a missing clip rather than look for a model file to import.
    source->SetLoadedFromPack(true);
    std::string error = entry.IsStreamGood() ? "" : "the header is cut short";
    std::vector<MaterialRecord> materials;

    // Does nothing once an error stands, so the calls below can follow one another without checks.
    const auto readSection = [&](SectionIndex index, auto read) {
        if (!error.empty())
            return;
        const Section& s = block.Sections[index];
        // Offset is tested first so that the subtraction cannot go below zero; adding Offset and
        // Size instead could wrap. In a 1000-byte entry, offset 900 leaves 100 bytes, so size 200
        // is refused.
        if (s.Offset < HeaderSize || s.Offset > info.PackedSize || s.Size > info.PackedSize - s.Offset) {
            error = std::string(SectionNames[index]) + " section at " + std::to_string(s.Offset) + " (" +
                    std::to_string(s.Size) + " bytes) lies outside the " + std::to_string(info.PackedSize) + "-byte entry";
            return;
        }
        BoundedStreamReader window(entry, info.PackedOffset + s.Offset, s.Size);
        RecordReader in(window);
        if (!read(in))
            error = in.Error().empty() ? std::string(SectionNames[index]) + " section is cut short" : in.Error();
    };
    readSection(Nodes, [&](RecordReader& in) { return ReadNodes(in, source->GetNodes()); });
    readSection(Submeshes, [&](RecordReader& in) { return ReadSubmeshes(in, source->GetSubmeshes()); });
    if (block.Flags & FlagMaterials)
        readSection(Materials, [&](RecordReader& in) { return ReadMaterialRecords(in, materials); });
    readSection(Vertices, [&](RecordReader& in) { return in.List(source->GetVertices(), "vertex"); });
    readSection(Indices, [&](RecordReader& in) { return in.List(source->GetIndices(), "triangle"); });
    if (error.empty()) {
        RecordReader check(entry);
        if (!CheckGeometry(check, *source))
            error = check.Error();
    }
    if (block.Flags & (FlagClips | FlagSkeleton))
        readSection(Animations, [&](RecordReader& in) { return ReadAnimationSection(in, *source, block.Flags); });
    if (!error.empty()) {
        TV_CORE_ERROR_TAG("Mesh", "Mesh source record at {0} is damaged: {1}", info.PackedOffset, error);
        return nullptr;
    }

    // The record is accepted from here on. Materials made earlier would stay registered for a
    // record that is then refused. They are added in record order, so Submesh::MaterialIndex still
    // finds its slot.
    for (const MaterialRecord& record : materials)
        source->GetMaterials().push_back(MakeMaterial(record));
    const auto& vertices = source->GetVertices();
    // An empty list makes no buffer, so its getter gives null; the same holds for influences and
    // indices below.
    if (!vertices.empty()) {
        std::vector<RenderVertex> packed(vertices.size());
        for (size_t i = 0; i < vertices.size(); i++)
            packed[i] = MeshSource::BuildRenderVertex(vertices[i]);
        source->SetVertexBuffer(Ref<VertexBuffer>::Create(Buffer(packed.data(), packed.size() * sizeof(RenderVertex))));
    }
    if (!source->GetBoneInfluences().empty())
        source->SetBoneInfluenceBuffer(Ref<VertexBuffer>::Create(
            Buffer(source->GetBoneInfluences().data(), source->GetBoneInfluences().size() * sizeof(BoneInfluence))));
    if (!source->GetIndices().empty())
        source->SetIndexBuffer(Ref<IndexBuffer>::Create(
            Buffer(source->GetIndices().data(), source->GetIndices().size() * sizeof(Index))));
    return source;
}

} // namespace Tovin
