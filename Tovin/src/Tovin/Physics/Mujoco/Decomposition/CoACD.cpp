/*
 * Splits a triangle mesh into convex parts with HACD. The input is moved into a unit box, stripped
 * of unusable triangles and refused if flat; the hulls that come back are scaled to the original
 * size and place. Progress and cancellation do not pass through the parameters but through a
 * per-thread context, which the caller sets with a CoACDContextScope around the call. A cancelled
 * call returns no parts, while bad input throws.
 */
#include "Tovin/Physics/Mujoco/Decomposition/CoACD.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <HACD/hacdHACD.h>

#include "Tovin/Physics/Mujoco/Decomposition/DecompositionTypes.h"

namespace Tovin {

namespace {

thread_local CoACDContext t_Context;

bool Cancelled() { return t_Context.Cancel && t_Context.Cancel->load(); }

// HACD calls this during Compute with a percentage, and the record takes a fraction: 50 becomes
// 0.5. Relaxed order means that a reader may see a new stage beside an old hull count.
bool Report(const char*, double progress, double, size_t clusters)
{
    if (ConvexDecompositionProgress* record = t_Context.Progress) {
        record->Stage.store(float(progress / 100.0), std::memory_order_relaxed);
        record->HullCount.store(int32_t(clusters), std::memory_order_relaxed);
    }
    return true;
}

// Takes the point farthest from the first, then the one farthest from the line through both, and
// looks for any point off the plane of these three. Needs at least one point.
bool Flat(const std::vector<HACD::Vec3<HACD::Real>>& points)
{
    // Any four points spanning a volume (relative to the extent) make the mesh solid.
    const HACD::Vec3<HACD::Real>& a = points[0];
    size_t far = 0;
    double best = -1.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const double d = (points[i] - a).GetNorm();
        if (d > best) {
            best = d;
            far = i;
        }
    }
    if (best <= 0.0)
        return true;
    const HACD::Vec3<HACD::Real> ab = points[far] - a;
    size_t third = 0;
    best = -1.0;
    for (size_t i = 0; i < points.size(); ++i) {
        // The length of the cross product is the distance from the line times the length of ab, so
        // the largest one marks the farthest point.
        const double d = (ab ^ (points[i] - a)).GetNorm();
        if (d > best) {
            best = d;
            third = i;
        }
    }
    HACD::Vec3<HACD::Real> normal = ab ^ (points[third] - a);
    const double area = normal.GetNorm();
    if (area <= 0.0)
        return true;
    const double extent = ab.GetNorm();
    for (const HACD::Vec3<HACD::Real>& p : points) {
        // Dividing by the normal's length turns the dot product into a distance. The tolerance
        // grows with the mesh: 1e-9 for an extent of 1.
        if (std::abs(normal * (p - a)) / area > extent * 1e-9)
            return false;
    }
    return true;
}

} // namespace

// The earlier context is kept and put back, so scopes can nest. A scope must end on the thread
// that began it.
CoACDContextScope::CoACDContextScope(CoACDContext context) : m_Previous(t_Context) { t_Context = context; }
CoACDContextScope::~CoACDContextScope() { t_Context = m_Previous; }

std::vector<CoACDMesh> CoACD(const CoACDMesh& input, double threshold, int maxConvexHull, const std::string&, int, int,
                             int, int, int, bool, bool, bool, int maxChVertex, bool, double, const std::string&, unsigned int)
{
    if (input.Indices.empty() || input.Vertices.empty())
        throw std::runtime_error("CoACD: the mesh has no triangles");
    // HACD works best on a unit box: the mesh is centred and scaled by its largest extent.
    std::array<double, 3> lo = input.Vertices[0], hi = lo;
    for (const auto& v : input.Vertices) {
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], v[i]);
            hi[i] = std::max(hi[i], v[i]);
        }
    }
    const double largest = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // Written as a negation so that a NaN extent is refused as well as zero.
    if (!(largest > 0.0))
        throw std::runtime_error("CoACD: all vertices lie in one plane");
    const std::array<double, 3> centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    std::vector<HACD::Vec3<HACD::Real>> points;
    points.reserve(input.Vertices.size());
    // With x from 2 to 6 as the largest extent, the centre is 4 and x becomes -0.5 to 0.5. One
    // scale for all axes keeps the proportions.
    for (const auto& v : input.Vertices)
        points.emplace_back((v[0] - centre[0]) / largest, (v[1] - centre[1]) / largest, (v[2] - centre[2]) / largest);
    std::vector<HACD::Vec3<long>> triangles;
    for (const auto& t : input.Indices) {
        // Indices outside the vertex list and triangles that repeat a corner are dropped before
        // HACD sees them.
        const bool valid = std::all_of(t.begin(), t.end(), [&](int i) { return i >= 0 && size_t(i) < points.size(); });
        if (valid && t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
            triangles.emplace_back(t[0], t[1], t[2]);
    }
    if (triangles.empty())
        throw std::runtime_error("CoACD: no triangle remains");
    if (Flat(points))
        throw std::runtime_error("CoACD: all vertices lie in one plane");
    if (Cancelled())
        return {};

    HACD::HACD hacd;
    // HACD works on these arrays through the pointers, so both vectors must stay alive and
    // unchanged until the last Compute.
    hacd.SetPoints(points.data());
    hacd.SetNPoints(points.size());
    hacd.SetTriangles(triangles.data());
    hacd.SetNTriangles(triangles.size());
    hacd.SetScaleFactor(1.0);
    hacd.SetConcavity(threshold);
    hacd.SetNClusters(size_t(std::max(maxConvexHull, 1)));
    // Four vertices are the fewest that enclose a volume.
    hacd.SetNVerticesPerCH(size_t(std::max(maxChVertex, 4)));
    hacd.SetAddExtraDistPoints(true);
    hacd.SetAddFacesPoints(true);
    hacd.SetCallBack(&Report);
    if (!hacd.Compute())
        throw std::runtime_error("CoACD: the decomposition failed");
    // The concavity threshold can stop the first run with more clusters than the cap. A
    // maxConvexHull of 0 or less means no cap, so this second run is skipped.
    if (maxConvexHull > 0 && hacd.GetNClusters() > size_t(maxConvexHull)) {
        // Over the cap: merged down to it whatever the concavity.
        hacd.SetConcavity(std::numeric_limits<double>::max());
        if (!hacd.Compute())
            throw std::runtime_error("CoACD: the decomposition failed");
    }
    // A cancel raised during the computation is noticed here, and the finished clusters are
    // discarded.
    if (Cancelled())
        return {};

    std::vector<CoACDMesh> parts;
    for (size_t c = 0; c < hacd.GetNClusters(); ++c) {
        std::vector<HACD::Vec3<HACD::Real>> hullPoints(hacd.GetNPointsCH(c));
        std::vector<HACD::Vec3<long>> hullTriangles(hacd.GetNTrianglesCH(c));
        // Clusters without a usable hull are skipped, so there may be fewer parts than clusters.
        if (hullPoints.empty() || hullTriangles.empty() || !hacd.GetCH(c, hullPoints.data(), hullTriangles.data()))
            continue;
        CoACDMesh part;
        // Undoes the scaling above: 0.5 * 4 + 4 gives 6 again.
        for (const HACD::Vec3<HACD::Real>& p : hullPoints)
            part.Vertices.push_back({p.X() * largest + centre[0], p.Y() * largest + centre[1], p.Z() * largest + centre[2]});
        for (const HACD::Vec3<long>& t : hullTriangles)
            part.Indices.push_back({int(t.X()), int(t.Y()), int(t.Z())});
        parts.push_back(std::move(part));
    }
    return parts;
}

} // namespace Tovin
