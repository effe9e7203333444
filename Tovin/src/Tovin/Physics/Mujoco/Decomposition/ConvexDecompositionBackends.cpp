/*
 * Runs one kit call on one mesh, through the threshold-driven or the volumetric kit, and turns the
 * kit's parts into padded hulls. Both runs reject empty or cancelled input, copy the mesh into the
 * kit's own format, note that input in a thread-local record for LastKitInput and drop hulls under
 * a volume floor. When the threshold run throws, it hands the same mesh to the volumetric run and
 * counts the failure. Progress travels through relaxed atomics plus two texts under a mutex, so
 * another thread can poll it while a run is going.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

#include "Tovin/Physics/Mujoco/Decomposition/CoACD.h"
#include "Tovin/Physics/Mujoco/Decomposition/ConvexDecomposition.h"
#include "Tovin/Physics/Mujoco/Decomposition/VHACD.h"

namespace Tovin {

namespace {

// A null flag means that the run cannot be cancelled.
bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// Relaxed order is enough because each value is a display number of its own; a reader may see the
// new stage beside the old hull count.
void Relaxed(std::atomic<float>& value, float v) { value.store(v, std::memory_order_relaxed); }
void Relaxed(std::atomic<int32_t>& value, int32_t v) { value.store(v, std::memory_order_relaxed); }

// "PERFORMING_DECOMPOSITION" -> "Performing Decomposition": '_' becomes a space and capitalises the next
// character, the first is capitalised, the rest lower-cased.
std::string Readable(const char* name)
{
    std::string text;
    bool upper = true;
    // The limit leaves one character for the terminator that CopyText adds.
    for (const char* c = name; *c && text.size() < ConvexDecompositionProgress::TextSize - 1; ++c) {
        if (*c == '_') {
            text += ' ';
            upper = true;
            continue;
        }
        // The cast matters: std::toupper and std::tolower are undefined for a negative char.
        text += char(upper ? std::toupper(uint8_t(*c)) : std::tolower(uint8_t(*c)));
        upper = false;
    }
    return text;
}

// Text that is too long is cut, and the terminator is written in each case. Readers take the same
// mutex, so they never see a half-copied text.
void CopyText(std::mutex& mutex, char (&to)[ConvexDecompositionProgress::TextSize], const std::string& text)
{
    std::lock_guard lock(mutex);
    const size_t size = std::min(text.size(), ConvexDecompositionProgress::TextSize - 1);
    std::memcpy(to, text.data(), size);
    to[size] = '\0';
}

// Progress and cancel of one volumetric run, possibly called on the plane search's workers.
class VHACDProgressCallback final : public VHACD::IUserCallback {
public:
    VHACDProgressCallback(ConvexDecompositionProgress* progress, const std::atomic<bool>* cancel, int32_t pass,
                          int32_t passCount, int32_t maxHulls)
        : m_Progress(progress), m_Cancel(cancel), m_Pass(pass), m_PassCount(passCount), m_MaxHulls(maxHulls)
    {
    }
    // Set after construction, because the callback exists before the kit does. Until then a cancel
    // is not passed on and the hull count is reported as 0.
    void SetKit(VHACD::IVHACD* kit) { m_Kit = kit; }

    void Update(double overall, double stage, const char* stageName, const char* operation) override
    {
        // The kit does not know the flag, so it is polled at each progress report and turned into
        // a Cancel call. This has to come before the progress check, as a caller may pass a flag
        // without a progress object.
        if (Cancelled(m_Cancel)) {
            if (m_Kit)
                m_Kit->Cancel();
            return;
        }
        if (!m_Progress)
            return;
        // The kit reports percent, while the progress fields hold fractions from 0 to 1.
        const float kit = float(overall / 100.0);
        Relaxed(m_Progress->KitOverall, kit);
        Relaxed(m_Progress->Stage, float(stage / 100.0));
        Relaxed(m_Progress->Pass, m_Pass);
        Relaxed(m_Progress->PassCount, m_PassCount);
        Relaxed(m_Progress->HullCount, m_Kit ? int32_t(m_Kit->GetNConvexHulls()) : 0);
        Relaxed(m_Progress->MaxHulls, m_MaxHulls);
        // Each pass gets an equal share: pass 1 of 4 at 50 percent gives (1 + 0.5) / 4 = 0.375.
        // The lower limit of 1 prevents a division by zero.
        Relaxed(m_Progress->Overall, (float(m_Pass) + kit) / float(std::max(m_PassCount, 1)));
        if (stageName)
            m_Progress->SetStageText(Readable(stageName));
        if (operation)
            m_Progress->SetOperationText(Readable(operation));
    }

private:
    ConvexDecompositionProgress* m_Progress;
    const std::atomic<bool>* m_Cancel;
    VHACD::IVHACD* m_Kit = nullptr;
    int32_t m_Pass, m_PassCount, m_MaxHulls;
};

std::atomic<int32_t> s_CoACDFailures = 0;
// One record per thread, so parallel runs do not mix their inputs. The reference from LastKitInput
// shows the calling thread's record and changes with that thread's next backend call.
thread_local ConvexDecomposition::KitInput t_KitInput;

// Volume of the axis-aligned box around the vertices, not of the hull itself; 0 for no vertices or
// a flat set.
double BoxVolume(const std::vector<glm::vec3>& vertices)
{
    if (vertices.empty())
        return 0.0;
    glm::vec3 lo = vertices[0], hi = lo;
    for (const glm::vec3& v : vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    const glm::dvec3 e = glm::max(glm::dvec3(hi - lo), glm::dvec3(0.0));
    return e.x * e.y * e.z;
}

} // namespace

void ConvexDecompositionProgress::SetStageText(const std::string& text) { CopyText(Mutex, StageText, text); }
void ConvexDecompositionProgress::SetOperationText(const std::string& text) { CopyText(Mutex, OperationText, text); }
std::string ConvexDecompositionProgress::GetStageText() const
{
    std::lock_guard lock(Mutex);
    // The string is built before the lock is released, so the caller owns a consistent copy.
    return StageText;
}
std::string ConvexDecompositionProgress::GetOperationText() const
{
    std::lock_guard lock(Mutex);
    return OperationText;
}

const ConvexDecomposition::KitInput& ConvexDecomposition::LastKitInput() { return t_KitInput; }

void ConvexDecompositionQueue::CountCoACDFailure() { s_CoACDFailures.fetch_add(1); }

ConvexDecompositionStatus ConvexDecompositionQueue::GetStatus()
{
    ConvexDecompositionStatus status;
    status.CoACDFailures = s_CoACDFailures.load();
    return status;
}

// Welds the mesh, runs the threshold kit and converts its parts. An empty result can mean empty
// input, a cancel or no part above the volume floor.
std::vector<ConvexHullData> ConvexDecomposition::RunCoACD(const DecompositionMesh& mesh, const ConvexDecompositionSettings& settings,
                                                          ConvexDecompositionProgress* progress, const std::atomic<bool>* cancel,
                                                          int32_t pass, int32_t passCount)
{
    if (mesh.Vertices.empty() || mesh.Triangles.empty() || Cancelled(cancel))
        return {};
    try {
        const DecompositionBounds bounds = ComputeBounds(mesh);
        // A part is dropped when its box is smaller than this share of the mesh's box. With a box
        // volume of 262144 and MinOccupancy 0.5 the floor is 0.5. A floor of 0 turns the filter
        // off.
        const double minimumVolume =
            settings.MinOccupancy > 0.0f && bounds.Volume > 0.0 ? bounds.Volume * 3.814697265625e-6 * settings.MinOccupancy : 0.0;
        // Weld vertices closer than the step (largest extent x 1e-7).
        const glm::vec3 extent = bounds.Max - bounds.Min;
        // Coordinates are rounded to whole steps, and vertices with equal keys become one. For a
        // largest extent of 2 the step is 2e-7 and q is 5e6, so x = 0.5 gets the key 2500000. The
        // minimum extent of 1e-6 keeps q finite when all vertices coincide.
        const double q = 1.0 / (std::max(double(std::max({extent.x, extent.y, extent.z})), 1e-6) * 1e-7);
        CoACDMesh input;
        std::map<std::array<int64_t, 3>, int> welded;
        std::vector<int> remap(mesh.Vertices.size());
        for (size_t i = 0; i < mesh.Vertices.size(); ++i) {
            const glm::dvec3 v(mesh.Vertices[i]);
            const std::array<int64_t, 3> key = {int64_t(std::llround(v.x * q)), int64_t(std::llround(v.y * q)),
                                                int64_t(std::llround(v.z * q))};
            // The index offered is the one the next push_back will fill. If the key is known, the
            // earlier index is kept, so the first vertex of a group decides its position.
            auto [it, added] = welded.try_emplace(key, int(input.Vertices.size()));
            if (added)
                input.Vertices.push_back({v.x, v.y, v.z});
            remap[i] = it->second;
        }
        for (const std::array<uint32_t, 3>& t : mesh.Triangles) {
            // Checked before remap is indexed; such a triangle is left out and the rest of the
            // mesh still runs.
            if (t[0] >= remap.size() || t[1] >= remap.size() || t[2] >= remap.size())
                continue;
            const std::array<int, 3> r = {remap[t[0]], remap[t[1]], remap[t[2]]};
            // Welding can collapse a small triangle to a line or a point, which then repeats an
            // index and has no area.
            if (r[0] != r[1] && r[1] != r[2] && r[0] != r[2])
                input.Indices.push_back(r);
        }
        if (progress) {
            Relaxed(progress->Pass, pass);
            Relaxed(progress->PassCount, passCount);
            // Stage and Overall go below their usual 0 to 1 range here, so a reader must not use
            // them as a fraction without checking the sign.
            Relaxed(progress->Stage, -1.0f);
            Relaxed(progress->Overall, -1.0f);
            progress->SetStageText("CoACD Decomposing");
            progress->SetOperationText("");
        }
        // Cleared first, so that nothing from an earlier volumetric call on this thread stays in
        // the fields this kit does not set.
        t_KitInput = {};
        for (const auto& v : input.Vertices)
            t_KitInput.Points.push_back(glm::vec3(glm::dvec3(v[0], v[1], v[2])));
        t_KitInput.Triangles = input.Indices.size();
        t_KitInput.MaxVerticesPerHull = std::max(settings.MaxVerticesPerHull, 4);
        t_KitInput.Threshold = std::clamp(double(settings.Threshold), 0.01, 1.0);
        std::vector<CoACDMesh> parts;
        {
            // The kit call takes neither progress nor cancel as an argument; the scope supplies
            // both and must therefore enclose it.
            CoACDContextScope scope({progress, cancel});
            // The threshold is held between 0.01 and 1. A hull gets at least 4 vertices, the
            // fewest that can enclose a volume.
            parts = CoACD(input, std::clamp(double(settings.Threshold), 0.01, 1.0), settings.MaxHulls, "auto", 50, 2000, 20,
                          150, 3, false, true, false, std::max(settings.MaxVerticesPerHull, 4), false, 0.01, "ch", 0);
        }
        const float done = float(pass + 1) / float(std::max(passCount, 1));
        if (progress) {
            Relaxed(progress->HullCount, int32_t(parts.size()));
            Relaxed(progress->MaxHulls, int32_t(parts.size()));
            Relaxed(progress->Stage, 1.0f);
            Relaxed(progress->Overall, done);
            progress->SetStageText("Building Hulls");
        }
        // Parts from a cancelled call are discarded, so a caller does not take them for a full
        // result.
        if (Cancelled(cancel))
            return {};
        std::vector<ConvexHullData> hulls;
        for (const CoACDMesh& part : parts) {
            ConvexHullData hull;
            for (const auto& v : part.Vertices)
                hull.Vertices.push_back(glm::vec3(float(v[0]), float(v[1]), float(v[2])));
            for (const auto& t : part.Indices)
                hull.Indices.insert(hull.Indices.end(), {uint32_t(t[0]), uint32_t(t[1]), uint32_t(t[2])});
            // Tested before padding, which would otherwise push a tiny part over the floor.
            if (minimumVolume > 0.0 && minimumVolume > BoxVolume(hull.Vertices))
                continue;
            PadHull(hull, settings.Padding);
            hulls.push_back(std::move(hull));
        }
        if (progress) {
            Relaxed(progress->Stage, 1.0f);
            Relaxed(progress->Overall, done);
        }
        return hulls;
    } catch (const std::exception&) {
        // Hulls collected before the exception are lost, and the volumetric run starts from the
        // unwelded mesh with the same pass numbers. It also overwrites the recorded kit input, so
        // LastKitInput then describes the volumetric call.
        ConvexDecompositionQueue::CountCoACDFailure();
        return RunVHACD(mesh, settings, progress, cancel, pass, passCount);
    }
}

// Perturbs the vertices, runs the volumetric kit and copies its hulls out before releasing it. The
// kit is released on the failure path as well.
std::vector<ConvexHullData> ConvexDecomposition::RunVHACD(const DecompositionMesh& mesh, const ConvexDecompositionSettings& settings,
                                                          ConvexDecompositionProgress* progress, const std::atomic<bool>* cancel,
                                                          int32_t pass, int32_t passCount)
{
    if (mesh.Vertices.empty() || mesh.Triangles.empty() || Cancelled(cancel))
        return {};
    const DecompositionBounds bounds = ComputeBounds(mesh);
    const glm::vec3 extent = glm::max(bounds.Max - bounds.Min, glm::vec3(0.0f));
    const float largest = std::max({extent.x, extent.y, extent.z});
    const float offset = std::max(largest * 1e-4f, 1e-6f);
    // With a largest extent of 2 the offset is 2e-4, so a mesh 1e-4 thick counts as flat. A mesh
    // shrunk to one point has no largest extent and does not.
    const bool flat = largest > 0.0f && offset >= std::min({extent.x, extent.y, extent.z});
    // The axis with the smallest extent; on a tie the lower axis wins.
    const int thin = extent.y >= extent.x && extent.z >= extent.x ? 0 : (extent.z >= extent.y ? 1 : 2);
    // At least ten times smaller than the offset, so the jitter cannot undo the thickness given to
    // a flat mesh.
    const float jitter = std::max(largest * 1e-6f, 1e-7f);

    // A small deterministic jitter keeps coplanar and collinear input off the voxel planes; a flat mesh is
    // given thickness along its thin axis.
    std::vector<float> points(mesh.Vertices.size() * 3);
    static constexpr uint32_t Seeds[3] = {0xA341316Cu, 0xC8013EA4u, 0xAD90777Du};
    for (size_t i = 0; i < mesh.Vertices.size(); ++i) {
        // The noise depends on the vertex index and the axis alone, so the same mesh yields the
        // same points on each run.
        const uint32_t h = uint32_t(i) * 747796405u - 1403630843u;
        for (int axis = 0; axis < 3; ++axis) {
            uint32_t s = h ^ Seeds[axis];
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            // The low 24 bits fit a float exactly and give r from 0 up to but not including 1, so
            // the shift below stays within plus or minus one jitter.
            const float r = float(s & 0xFFFFFFu) * (1.0f / 16777216.0f);
            float value = mesh.Vertices[i][axis] + (2.0f * r - 1.0f) * jitter;
            // Odd vertices move up and even ones down, which spreads the sheet over about twice
            // the offset.
            if (flat && axis == thin)
                value += (i % 2 == 1) ? offset : -offset;
            points[3 * i + axis] = value;
        }
    }
    std::vector<uint32_t> triangles;
    triangles.reserve(mesh.Triangles.size() * 3);
    for (const std::array<uint32_t, 3>& t : mesh.Triangles)
        triangles.insert(triangles.end(), t.begin(), t.end());

    VHACD::Parameters parameters;
    // A limit below 1 means 64 hulls, and larger ones stop at 2048: 0 becomes 64 and 5000 becomes
    // 2048.
    const uint32_t maxHulls = settings.MaxHulls < 1 ? 64u : uint32_t(std::min(settings.MaxHulls, 2048));
    parameters.MaxConvexHulls = maxHulls;
    parameters.Resolution = std::clamp<uint32_t>(settings.VoxelResolution, 100000, 64000000);
    parameters.MinimumVolumePercentErrorAllowed = settings.VolumeErrorPct;
    parameters.MaxRecursionDepth = std::clamp<uint32_t>(settings.MaxRecursionDepth, 1, 14);
    // On only for a mesh that was not thickened above.
    parameters.ShrinkWrap = !flat;
    parameters.Fill = VHACD::FillMode::FloodFill;
    parameters.MaxNumVerticesPerCH = settings.VHACDMaxVerticesPerHull;
    parameters.AsyncACD = settings.VHACDInternalThreading;
    parameters.MinEdgeLength = 2;
    parameters.FindBestPlane = false;
    // c is the edge, in cells, of a cube holding Resolution cells, so the floor below is a share
    // of one cell of the mesh's box. With Resolution 1000000, a box volume of 8 and MinOccupancy
    // 0.5 it is 0.5 * 8 / 100^3 = 4e-6.
    const double c = std::cbrt(double(parameters.Resolution));
    const double meshVolume = bounds.Volume;
    const double minimumVolume =
        settings.MinOccupancy > 0.0f && meshVolume > 0.0 ? settings.MinOccupancy * meshVolume / (c * c * c) : 0.0;

    // The parameters keep a plain pointer to this local object, so it has to outlive the kit's
    // work.
    VHACDProgressCallback callback(progress, cancel, pass, passCount, int32_t(maxHulls));
    if (progress || cancel)
        parameters.Callback = &callback;
    VHACD::IVHACD* kit = VHACD::CreateVHACD();
    callback.SetKit(kit);
    t_KitInput = {};
    t_KitInput.MaxConvexHulls = parameters.MaxConvexHulls;
    t_KitInput.Resolution = parameters.Resolution;
    t_KitInput.MaxRecursionDepth = parameters.MaxRecursionDepth;
    t_KitInput.ShrinkWrap = parameters.ShrinkWrap;
    for (size_t i = 0; i + 2 < points.size(); i += 3)
        t_KitInput.Points.push_back({points[i], points[i + 1], points[i + 2]});
    t_KitInput.Triangles = mesh.Triangles.size();
    // A cancel also discards a Compute that succeeded, since the flag may have been set after the
    // last progress report.
    if (!kit->Compute(points.data(), uint32_t(mesh.Vertices.size()), triangles.data(), uint32_t(mesh.Triangles.size()), parameters) ||
        Cancelled(cancel)) {
        kit->Release();
        return {};
    }
    std::vector<ConvexHullData> hulls;
    for (uint32_t i = 0; i < kit->GetNConvexHulls(); ++i) {
        VHACD::ConvexHull source;
        if (!kit->GetConvexHull(i, source))
            continue;
        // Uses the volume the kit reports for the hull, where the threshold run measures the
        // hull's bounding box.
        if (minimumVolume > 0.0 && minimumVolume > source.Volume)
            continue;
        ConvexHullData hull;
        for (const glm::dvec3& p : source.Points)
            hull.Vertices.push_back(glm::vec3(p));
        for (const std::array<uint32_t, 3>& t : source.Triangles)
            hull.Indices.insert(hull.Indices.end(), t.begin(), t.end());
        PadHull(hull, settings.Padding);
        hulls.push_back(std::move(hull));
    }
    kit->Clean();
    kit->Release();
    // Enforces the limit even if the kit returns more; the surplus is cut from the end of the
    // kit's order.
    if (hulls.size() > maxHulls)
        hulls.resize(maxHulls);
    return hulls;
}

} // namespace Tovin
