/*
 * Turns a mesh collider asset into a simple (convex) and a complex (triangle) cooked collider,
 * going through files on disk so that the work is not repeated. CookMesh checks the asset, its
 * mesh and the mesh source, then handles each kind on its own: it reads the kind's file, or cooks
 * through the derived class and writes the file. If either kind succeeds, the pair enters the
 * physics system's mesh cache. WriteAll and DeserializeCookedMesh must agree byte for byte on the
 * layout.
 */
#include "Tovin/Physics/MeshCookingFactory.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/Bullet/BulletCookedShapes.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Serialization/BoundedReader.h"
#include "Tovin/Serialization/FileStream.h"

namespace Tovin {

namespace {

// Seven letters and a zero fill exactly eight bytes, which are written and compared as raw memory,
// not as a string.
constexpr char Header[8] = {'T', 'o', 'v', 'i', 'n', 'M', 'C', '\0'};
// 8 bytes of tag, 4 of type and padding, and 4 of entry count.
constexpr uint64_t HeaderSize = 16;
constexpr uint64_t EntryHeadSize = 72; // the transform and the payload size

// Logs "<name> - <ms>ms" (tag "Timer", trace) when it goes out of scope.
class ScopedCookTimer {
public:
    // Only the pointer is kept, so the name must outlive the timer, as a string literal does.
    explicit ScopedCookTimer(const char* name) : m_Name(name), m_Start(std::chrono::steady_clock::now()) {}
    ~ScopedCookTimer()
    {
        const auto elapsed = std::chrono::steady_clock::now() - m_Start;
        // Counted in microseconds to keep fractions: 2500 microseconds are logged as 2.5ms.
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
        TV_CORE_TRACE_TAG("Timer", "{0} - {1}ms", m_Name, float(micros) * 0.001f);
    }

private:
    const char* m_Name;
    std::chrono::steady_clock::time_point m_Start;
};

std::pair<CookingResult, CookingResult> InvalidMesh()
{
    TV_CORE_ERROR_TAG("Physics", "Tried to cook mesh collider using an invalid mesh!");
    return {CookingResult::InvalidMesh, CookingResult::InvalidMesh};
}

// The tag is at byte 0, the type at 8, three zero bytes at 9 and the count at 12. The first entry
// follows at 16 with its transform, its payload size at 80 and its payload at 88. Numbers are
// written in the machine's own byte order. A change here needs the same change in
// DeserializeCookedMesh.
bool WriteAll(std::ofstream& out, const MeshColliderData& data)
{
    out.write(Header, sizeof(Header));
    const uint8_t head[4] = {uint8_t(data.Type), 0, 0, 0};
    out.write(reinterpret_cast<const char*>(head), sizeof(head));
    const uint32_t count = uint32_t(data.Submeshes.size());
    out.write(reinterpret_cast<const char*>(&count), sizeof(count));
    for (const SubmeshColliderData& entry : data.Submeshes) {
        out.write(reinterpret_cast<const char*>(&entry.Transform[0][0]), 64);
        const uint64_t size = entry.ColliderData.size();
        out.write(reinterpret_cast<const char*>(&size), sizeof(size));
        out.write(reinterpret_cast<const char*>(entry.ColliderData.data()), std::streamsize(size));
    }
    // Buffered bytes may fail only when they are pushed out, so the stream state is read after the
    // flush.
    out.flush();
    return bool(out);
}

} // namespace

std::filesystem::path MeshCookingFactory::GetCacheDirectory()
{
    std::filesystem::path root;
    if (Ref<Project> project = Project::GetActive())
        root = project->Config.ProjectDirectory;
    return root / "Cache" / "Colliders" / "Jolt";
}

std::pair<CookingResult, CookingResult> MeshCookingFactory::CookMeshByHandle(AssetHandle collider, bool invalidateOld)
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(collider);
    // The type is checked before the cast, since the handle may name an asset of another kind.
    if (!asset || asset->GetAssetType() != AssetType::MeshCollider)
        return InvalidMesh();
    return CookMesh(asset.As<MeshColliderAsset>(), invalidateOld);
}

std::pair<CookingResult, CookingResult> MeshCookingFactory::CookMesh(const Ref<MeshColliderAsset>& asset, bool invalidateOld)
{
    TV_CORE_VERIFY(asset);
    ScopedCookTimer timer("CookingFactory::CookMesh");

    const std::filesystem::path directory = GetCacheDirectory();
    std::error_code error;
    // A failure here is only logged: cooking goes on, and the result can still enter the memory
    // cache without a file.
    std::filesystem::create_directories(directory, error);
    if (error)
        TV_CORE_ERROR_TAG("Physics", "Failed to create the collider cache directory {}: {}", directory.string(), error.message());

    // The handle names the cache files below, so an asset without a valid one is refused.
    if (!AssetManager::IsAssetHandleValid(asset->Handle))
        return InvalidMesh();
    Ref<Asset> meshAsset = AssetManager::GetAsset<Asset>(asset->ColliderMesh);
    if (!meshAsset || (meshAsset->GetAssetType() != AssetType::Mesh && meshAsset->GetAssetType() != AssetType::StaticMesh))
        return InvalidMesh();

    const std::string baseName = fmt::format("{0}-{1}", "Mesh", uint64_t(asset->Handle));
    // Handle 42 gives Mesh-42-Simple.tmc and Mesh-42-Complex.tmc, so each collider asset has its
    // own pair even where several share a mesh.
    const std::filesystem::path simplePath = directory / fmt::format("{0}-Simple.tmc", baseName);
    const std::filesystem::path complexPath = directory / fmt::format("{0}-Complex.tmc", baseName);

    const Ref<MeshAssetBase> mesh = meshAsset.As<MeshAssetBase>();
    Ref<Asset> sourceAsset = AssetManager::GetAsset<Asset>(mesh->GetMeshSource());
    // A missing source reports Failure, unlike the InvalidMesh result for an unusable collider or
    // mesh.
    if (!sourceAsset || sourceAsset->GetAssetType() != AssetType::MeshSource)
        return {CookingResult::Failure, CookingResult::Failure};
    const MeshSource& source = *sourceAsset.As<MeshSource>();
    const std::vector<uint32_t>& submeshes = mesh->GetSubmeshes();

    // Each kind is read from its file when one is there and whole, cooked and written otherwise. A file
    // that cannot be written leaves the kind cooked: it is cached and cooked again at the next start.
    CachedColliderData cooked;
    // Passing the type as the expected one makes a file of the other kind count as damaged. An
    // unreadable file falls through to cooking, and the new result then replaces it.
    auto produce = [&](const std::filesystem::path& path, MeshColliderType type, MeshColliderData& data) {
        if (!invalidateOld && FileSystem::Exists(path)) {
            if (std::optional<MeshColliderData> read = DeserializeCookedMesh(path, type)) {
                data = std::move(*read);
                return CookingResult::Success;
            }
        }
        const CookingResult result = type == MeshColliderType::Convex ? CookConvexMesh(*asset, source, submeshes, data)
                                                                      : CookTriangleMesh(*asset, source, submeshes, data);
        if (result == CookingResult::Success)
            SerializeCookedMesh(path, data);
        return result;
    };
    const CookingResult simple = produce(simplePath, MeshColliderType::Convex, cooked.SimpleColliderData);
    const CookingResult complex = produce(complexPath, MeshColliderType::Triangle, cooked.ComplexColliderData);

    // One successful kind is enough to store the pair, so a reader of the cache must be ready for
    // the other kind to have no submeshes. The data is moved out here and must not be used
    // afterwards.
    if (simple == CookingResult::Success || complex == CookingResult::Success)
        PhysicsSystem::GetMeshCache().Store(asset->ColliderMesh, MeshColliderCache::KeyOf(asset), std::move(cooked));
    return {simple, complex};
}

bool MeshCookingFactory::SerializeCookedMesh(const std::filesystem::path& path, const MeshColliderData& data)
{
    // The bytes go to a neighbouring name first, so an interrupted write does not leave half a
    // file under the name that CookMesh looks for.
    std::filesystem::path partial = path;
    partial += ".partial";
    bool written = false;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (out) {
            written = WriteAll(out, data);
            // Closed by hand because closing can fail too, and the destructor would hide that. The
            // file must also be closed before the rename, which some platforms refuse on an open
            // file.
            out.close();
            written = written && !out.fail();
        }
    }
    std::error_code error;
    if (written)
        std::filesystem::rename(partial, path, error);
    if (!written || error) {
        // This reuses the error variable, which is fine because the rename's result has already
        // been tested.
        std::filesystem::remove(partial, error);
        TV_CORE_ERROR("Failed to write collider to {0}", path.string());
        return false;
    }
    return true;
}

std::optional<MeshColliderData> MeshCookingFactory::DeserializeCookedMesh(const std::filesystem::path& path,
                                                                          std::optional<MeshColliderType> expected)
{
    if (!FileSystem::Exists(path))
        return std::nullopt;
    FileStreamReader stream(path);
    BoundedReader in(stream, [&](const BoundedReader::Damage& damage) {
        const std::string what = damage.Kind == BoundedReader::Fault::Described
                                     ? std::string(damage.What)
                                     : fmt::format("{} past the end of the file", damage.What);
        TV_CORE_WARN_TAG("Physics", "Cooked collider file '{0}' is damaged ({1} at byte {2}); cooking it again",
                         path.string(), what, damage.Offset);
    });
    // A stream that did not open counts as size 0 and takes the same path as a file that is too
    // short.
    const uint64_t size = stream.IsStreamGood() ? in.Size() : 0;
    if (size < HeaderSize) {
        in.Fail(size, "file shorter than its header");
        return std::nullopt;
    }
    char header[sizeof(Header)] = {};
    uint8_t head[4] = {};
    uint32_t count = 0;
    if (!in.Read(header, "header") || !in.Read(head, "header"))
        return std::nullopt;
    if (std::memcmp(header, Header, sizeof(Header)) != 0) {
        in.Fail(0, "not a cooked collider file");
        return std::nullopt;
    }
    const uint8_t type = head[0];
    // Convex has the highest value of the enum, so this bound must move if a higher one is added.
    // It is tested before the byte is cast to the enum; 8 in the report is the offset of the type
    // byte.
    if (type > uint8_t(MeshColliderType::Convex) || (expected && type != uint8_t(*expected))) {
        in.Fail(8, "unexpected collider type");
        return std::nullopt;
    }
    // An entry takes at least 72 bytes even with an empty payload, so 160 remaining bytes can hold
    // two at most. The count decides how much the resize below allocates.
    if (!in.ReadCount(count, EntryHeadSize, "entry count"))
        return std::nullopt;

    MeshColliderData data;
    data.Type = MeshColliderType(type);
    data.Submeshes.resize(count);
    for (SubmeshColliderData& entry : data.Submeshes) {
        float transform[16] = {};
        uint64_t shapeSize = 0;
        if (!in.Read(transform, "entry"))
            return std::nullopt;
        // Taken before the read, so that a size that does not fit is reported at the size field
        // and not behind it.
        const uint64_t sizeAt = in.Position();
        if (!in.Read(shapeSize, "entry"))
            return std::nullopt;
        // The size comes from the file, so it is held against the remaining bytes before a block
        // of that size is read.
        if (shapeSize > in.Left()) {
            in.Fail({BoundedReader::Fault::DoesNotFit, sizeAt, "shape data", shapeSize, in.Left()});
            return std::nullopt;
        }
        const uint64_t payloadAt = in.Position();
        if (!in.ReadBlock(entry.ColliderData, shapeSize, "shape data"))
            return std::nullopt;
        CookedPayloadError payloadError;
        if (!CheckCookedPayload(data.Type, entry.ColliderData, payloadError)) {
            // The checker counts from the start of the payload: an error at 10 in a payload
            // starting at 88 is reported at byte 98.
            in.Fail(payloadAt + payloadError.At, payloadError.What);
            return std::nullopt;
        }
        std::memcpy(&entry.Transform[0][0], transform, sizeof(transform));
    }
    return data;
}

} // namespace Tovin
