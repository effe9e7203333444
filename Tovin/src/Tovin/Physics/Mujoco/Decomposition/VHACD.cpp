/*
 * Splits a triangle mesh into convex hulls by turning it into voxels and cutting the voxel set
 * with axis-aligned planes. Compute runs the stages in a fixed order: Voxelize fills the grid,
 * Decompose cuts parts until their hulls fit well enough, and Finish joins, thins and optionally
 * wraps the hulls. Volumes and final hulls come from qhull, fed with voxel corners that ColumnHull
 * has already reduced. Later stages rely on the grid size, voxel volume and mesh volume set by the
 * earlier ones. Cancellation is a flag that the long loops poll, and cut planes can be evaluated
 * on several threads.
 */
#include "Tovin/Physics/Mujoco/Decomposition/VHACD.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <thread>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

namespace Tovin::VHACD {

namespace {

// qhull reports into a stream; its messages are of no use here.
FILE* QuietStream()
{
    // Opened once on first use and shared by all calls, so it is never closed.
    static FILE* stream = std::fopen("/dev/null", "w");
    return stream;
}

// Runs qhull over the points; calls read(qh) on success. Reentrant: every call has its own state.
template <typename Read>
bool RunQhull(const std::vector<glm::dvec3>& points, Read read)
{
    // Fewer than four points cannot enclose a volume, so qhull is not started.
    if (points.size() < 4)
        return false;
    // qhull keeps pointers into this array and vertices refer back to it, so it has to outlive the
    // read callback.
    std::vector<coordT> coords(points.size() * 3);
    for (size_t i = 0; i < points.size(); ++i) {
        coords[3 * i] = points[i].x;
        coords[3 * i + 1] = points[i].y;
        coords[3 * i + 2] = points[i].z;
    }
    qhT state;
    qhT* qh = &state;
    qh_zero(qh, QuietStream());
    // The options sit in a writable array because qhull takes a non-const pointer. Qt makes it
    // return triangulated facets, which HullOf relies on.
    char options[] = "qhull Qt";
    const int failed = qh_new_qhull(qh, 3, int(points.size()), coords.data(), False, options, nullptr, QuietStream());
    bool ok = false;
    if (!failed) {
        // Fills totvol, which both readers use, so it has to run before read.
        qh_getarea(qh, qh->facet_list);
        ok = read(qh);
    }
    // Cleanup also runs after a failed hull. The long blocks go first, then the short memory pool;
    // skipping either would leak on every call.
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0, totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
    return ok;
}

} // namespace

// Gives 0 when no hull can be built, as with fewer than four points or points all in one plane.
double HullVolume(const std::vector<glm::dvec3>& points)
{
    double volume = 0.0;
    RunQhull(points, [&](qhT* qh) {
        volume = qh->totvol;
        return true;
    });
    return volume;
}

// Builds a compact hull that holds just the points used by its facets. Returns false for a failed
// run, no triangles or no volume, so callers should read hull only on true.
bool HullOf(const std::vector<glm::dvec3>& points, ConvexHull& hull)
{
    hull = {};
    return RunQhull(points, [&](qhT* qh) {
        // Maps an input index to its place in hull.Points, -1 until first met. If the first facet
        // uses inputs 7, 2 and 9, they become 0, 1 and 2, and a later facet touching 2 reuses 1.
        std::vector<int> remap(points.size(), -1);
        facetT* facet;
        vertexT* vertex;
        vertexT** vertexp;
        // Facet normals point outward, but the vertex order does not always agree with them. Two
        // corners are swapped when the cross product points against the normal, so all triangles
        // end up wound the same way.
        FORALLfacets {
            std::array<uint32_t, 3> triangle{};
            int corner = 0;
            FOREACHvertex_(facet->vertices) {
                // The id is the point's position in the coordinate array, hence also its index in
                // points.
                const int id = qh_pointid(qh, vertex->point);
                if (id < 0 || corner >= 3)
                    continue;
                if (remap[id] < 0) {
                    remap[id] = int(hull.Points.size());
                    hull.Points.push_back(points[id]);
                }
                triangle[corner++] = uint32_t(remap[id]);
            }
            if (corner != 3)
                continue;
            const glm::dvec3 a = hull.Points[triangle[0]], b = hull.Points[triangle[1]], c = hull.Points[triangle[2]];
            const glm::dvec3 normal(facet->normal[0], facet->normal[1], facet->normal[2]);
            if (glm::dot(glm::cross(b - a, c - a), normal) < 0.0)
                std::swap(triangle[1], triangle[2]);
            hull.Triangles.push_back(triangle);
        }
        hull.Volume = qh->totvol;
        return !hull.Triangles.empty() && hull.Volume > 0.0;
    });
}

namespace {

using Voxel = glm::ivec3;

// The solid voxels of one part, with their box (inclusive).
struct Part {
    std::vector<Voxel> Voxels;
    // The default box has Hi below Lo and so contains nothing; it means something only after Fit
    // has run on a part with voxels.
    glm::ivec3 Lo{0};
    glm::ivec3 Hi{-1};
    uint32_t Depth = 0;

    void Fit()
    {
        Lo = glm::ivec3(std::numeric_limits<int>::max());
        Hi = glm::ivec3(std::numeric_limits<int>::min());
        for (const Voxel& v : Voxels) {
            Lo = glm::min(Lo, v);
            Hi = glm::max(Hi, v);
        }
    }
};

// Maps integer voxel coordinates to mesh space. Corner gives a voxel's lowest corner; its centre
// is half an edge further on each axis.
struct Grid {
    glm::dvec3 Origin{0.0};
    double Size = 1.0; // edge of one voxel
    glm::ivec3 Dims{0};
    glm::dvec3 Corner(int x, int y, int z) const { return Origin + glm::dvec3(x, y, z) * Size; }
};

// The corners that decide the hull of a set of voxels in the box lo..hi: along the column axis only each
// lattice line's lowest and highest corner can be extreme.
int ColumnAxis(const glm::ivec3& lo, const glm::ivec3& hi)
{
    // Taking the longest axis as column leaves the fewest lattice lines. A box of 10 x 4 x 20
    // voxels uses z: 11 * 5 = 55 lines and at most 110 points, where the full lattice has 11 * 5 *
    // 21 = 1155 corners. Ties go to x, then y.
    const glm::ivec3 extent = hi - lo + 1;
    return extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
}

// Collects, for each lattice line along the column axis, the lowest and highest voxel corner on
// it. Points in between lie on the segment joining those two, so dropping them leaves the hull
// unchanged.
class ColumnHull {
public:
    ColumnHull(const glm::ivec3& lo, const glm::ivec3& hi, int column)
        : m_A((column + 1) % 3), m_B((column + 2) % 3), m_C(column), m_Lo(lo)
    {
        // Corners outnumber voxels by one on each axis: lo 3 and hi 5 are three voxels with 5 - 3
        // + 2 = 4 corner lines.
        m_NA = hi[m_A] - lo[m_A] + 2;
        m_NB = hi[m_B] - lo[m_B] + 2;
        // A low above the high marks a line no voxel has touched; Points skips those.
        m_Low.assign(size_t(m_NA) * m_NB, std::numeric_limits<int>::max());
        m_High.assign(size_t(m_NA) * m_NB, std::numeric_limits<int>::min());
    }
    void Add(const Voxel& v)
    {
        // The voxel has to lie inside the box given to the constructor, as the index is not
        // checked.
        const size_t cell = size_t(v[m_A] - m_Lo[m_A]) * m_NB + (v[m_B] - m_Lo[m_B]);
        const int low = v[m_C], high = v[m_C] + 1;
        // A voxel touches the four lines at the corners of its cross-section, and spans v to v + 1
        // along each.
        for (const size_t at : {cell, cell + 1, cell + m_NB, cell + m_NB + 1}) {
            m_Low[at] = std::min(m_Low[at], low);
            m_High[at] = std::max(m_High[at], high);
        }
        ++m_Count;
    }
    // Counts voxels added, not corner points; Evaluate uses it for the balance of a cut.
    size_t Count() const { return m_Count; }
    std::vector<glm::dvec3> Points(const Grid& grid) const
    {
        std::vector<glm::dvec3> points;
        for (int ia = 0; ia < m_NA; ++ia) {
            for (int ib = 0; ib < m_NB; ++ib) {
                const size_t cell = size_t(ia) * m_NB + ib;
                if (m_Low[cell] > m_High[cell])
                    continue;
                glm::ivec3 p;
                p[m_A] = m_Lo[m_A] + ia;
                p[m_B] = m_Lo[m_B] + ib;
                p[m_C] = m_Low[cell];
                // The two corners always differ, since a touched line spans at least one voxel.
                points.push_back(grid.Corner(p.x, p.y, p.z));
                p[m_C] = m_High[cell];
                points.push_back(grid.Corner(p.x, p.y, p.z));
            }
        }
        return points;
    }

private:
    int m_A, m_B, m_C;
    glm::ivec3 m_Lo;
    int m_NA = 0, m_NB = 0;
    std::vector<int> m_Low, m_High;
    size_t m_Count = 0;
};

std::vector<glm::dvec3> HullPoints(const Grid& grid, const std::vector<Voxel>& voxels, const glm::ivec3& lo, const glm::ivec3& hi)
{
    if (voxels.empty())
        return {};
    ColumnHull hull(lo, hi, ColumnAxis(lo, hi));
    for (const Voxel& v : voxels)
        hull.Add(v);
    return hull.Points(grid);
}

// Triangle against an axis-aligned box by separating axes (box centre at the origin).
bool TriangleOverlapsBox(glm::dvec3 v0, glm::dvec3 v1, glm::dvec3 v2, const glm::dvec3& half)
{
    // Tests 13 axes: the three box axes, the triangle's normal, and the nine cross products of box
    // axes and edges. One axis with a gap proves there is no overlap. The comparisons are strict,
    // so mere contact counts as overlap and the surface layer gets no pinholes where a triangle
    // runs along a voxel face.
    const glm::dvec3 e[3] = {v1 - v0, v2 - v1, v0 - v2};
    for (int i = 0; i < 3; ++i) {
        const double lo = std::min({v0[i], v1[i], v2[i]}), hi = std::max({v0[i], v1[i], v2[i]});
        if (lo > half[i] || hi < -half[i])
            return false;
    }
    const glm::dvec3 normal = glm::cross(e[0], e[1]);
    const double d = glm::dot(normal, v0);
    // The box's half-width projected onto the normal; the triangle's plane misses the box when it
    // is further from the centre than this.
    const double r = half.x * std::abs(normal.x) + half.y * std::abs(normal.y) + half.z * std::abs(normal.z);
    if (std::abs(d) > r)
        return false;
    for (const glm::dvec3& edge : e) {
        for (int i = 0; i < 3; ++i) {
            glm::dvec3 unit(0.0);
            unit[i] = 1.0;
            // A cross product of zero, from an edge parallel to the box axis, gives zero on both
            // sides and so rejects nothing.
            const glm::dvec3 axis = glm::cross(unit, edge);
            const double p0 = glm::dot(axis, v0), p1 = glm::dot(axis, v1), p2 = glm::dot(axis, v2);
            const double radius = half.x * std::abs(axis.x) + half.y * std::abs(axis.y) + half.z * std::abs(axis.z);
            if (std::min({p0, p1, p2}) > radius || std::max({p0, p1, p2}) < -radius)
                return false;
        }
    }
    return true;
}

// Finds which region of the triangle p projects into, testing corners and edges before the
// interior. Each test builds on the dot products of the ones before it, so the order has to stay.
glm::dvec3 NearestOnTriangle(const glm::dvec3& p, const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c)
{
    const glm::dvec3 ab = b - a, ac = c - a, ap = p - a;
    const double d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return a;
    const glm::dvec3 bp = p - b;
    const double d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return b;
    const double vc = d1 * d4 - d3 * d2;
    // d1 - d3 equals the squared length of ab, so the quotient is the fraction of the way from a
    // to b.
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return a + ab * (d1 / (d1 - d3));
    const glm::dvec3 cp = p - c;
    const double d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return c;
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return a + ac * (d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Inside the face, va, vb and vc are the unscaled weights of the corners. For a (0,0,0), b
    // (1,0,0), c (0,1,0) and p (0.25,0.25,1) they are 0.5, 0.25 and 0.25, which gives
    // (0.25,0.25,0).
    const double denom = 1.0 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Greedy farthest-point selection of at most limit points.
std::vector<glm::dvec3> Thin(const std::vector<glm::dvec3>& points, uint32_t limit)
{
    // A solid needs at least four vertices, whatever limit was asked for.
    if (limit < 4)
        limit = 4;
    if (points.size() <= limit)
        return points;
    glm::dvec3 centre(0.0);
    for (const glm::dvec3& p : points)
        centre += p;
    centre /= double(points.size());
    // Squared distance from each point to its closest chosen point. It is updated against the
    // newest choice alone, which keeps the cost at points times limit.
    std::vector<double> nearest(points.size(), std::numeric_limits<double>::max());
    std::vector<glm::dvec3> chosen;
    size_t next = 0;
    double best = -1.0;
    // Starts from the point furthest from the mean. For points at 0, 1, 2, 9 and 10 on a line with
    // limit 4, the order is 10, 0, 2, 1.
    for (size_t i = 0; i < points.size(); ++i) {
        const double d = glm::dot(points[i] - centre, points[i] - centre);
        if (d > best) {
            best = d;
            next = i;
        }
    }
    while (chosen.size() < limit) {
        chosen.push_back(points[next]);
        best = -1.0;
        for (size_t i = 0; i < points.size(); ++i) {
            const glm::dvec3 offset = points[i] - chosen.back();
            nearest[i] = std::min(nearest[i], glm::dot(offset, offset));
            if (nearest[i] > best) {
                best = nearest[i];
                next = i;
            }
        }
        // Every remaining point coincides with a chosen one, so more picks would just add
        // duplicates.
        if (best <= 0.0)
            break;
    }
    return chosen;
}

// Holds the input, grid and result of one run at a time; a new Compute replaces the hulls of the
// last one.
class Decomposer final : public IVHACD {
public:
    bool Compute(const float* points, uint32_t pointCount, const uint32_t* triangles, uint32_t triangleCount,
                 const Parameters& parameters) override
    {
        Clean();
        // Cleared at the start, so a cancel counts only for a run already under way.
        m_Cancelled = false;
        m_Parameters = parameters;
        m_Points.assign(pointCount, glm::dvec3(0.0));
        for (uint32_t i = 0; i < pointCount; ++i)
            m_Points[i] = glm::dvec3(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
        m_Triangles.clear();
        for (uint32_t t = 0; t < triangleCount; ++t) {
            const std::array<uint32_t, 3> triangle = {triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]};
            // Triangles with an index past the points are dropped here, which lets all later
            // stages index m_Points unchecked.
            if (triangle[0] < pointCount && triangle[1] < pointCount && triangle[2] < pointCount)
                m_Triangles.push_back(triangle);
        }
        if (m_Triangles.empty())
            return false;

        // Overall progress runs 0 to 10 for voxelizing, 10 to 80 for cutting and 80 to 100 for
        // merging.
        Report(0.0, 0.0, "VOXELIZING_INPUT_MESH", "");
        Part whole;
        if (!Voxelize(whole) || m_Cancelled)
            return false;
        m_VoxelVolume = std::pow(m_Grid.Size, 3.0);
        // The solid voxels stand for the mesh's volume, so open meshes get one too. Voxelize has
        // refused an empty set, so this divisor in Decompose is not zero.
        m_MeshVolume = double(whole.Voxels.size()) * m_VoxelVolume;
        Report(10.0, 100.0, "VOXELIZING_INPUT_MESH", "");

        std::vector<Part> done;
        if (!Decompose(std::move(whole), done))
            return false;
        Report(80.0, 0.0, "MERGING_CONVEX_HULLS", "");
        if (!Finish(done))
            return false;
        Report(100.0, 100.0, "MERGING_CONVEX_HULLS", "");
        if (m_Parameters.Callback)
            m_Parameters.Callback->NotifyVHACDComplete();
        return true;
    }

    // During Decompose this is the number of finished parts; after a successful Compute it is the
    // number of hulls GetConvexHull can return.
    uint32_t GetNConvexHulls() const override { return m_HullCount.load(); }
    bool GetConvexHull(uint32_t index, ConvexHull& hull) const override
    {
        if (index >= m_Hulls.size())
            return false;
        hull = m_Hulls[index];
        return true;
    }
    void Clean() override
    {
        m_Hulls.clear();
        m_HullCount = 0;
    }
    // The object deletes itself, so it must have come from new, as in CreateVHACD, and the pointer
    // is dead afterwards.
    void Release() override { delete this; }
    // Just sets the flag. Compute looks at it after each triangle it voxelizes, before each part
    // and before each merge round, so it may go on for a while.
    void Cancel() override { m_Cancelled = true; }

private:
    void Report(double overall, double stage, const char* stageName, const char* operation)
    {
        if (m_Parameters.Callback)
            m_Parameters.Callback->Update(overall, stage, stageName, operation);
    }

    bool Voxelize(Part& whole)
    {
        // The box covers only points that triangles use; stray vertices would otherwise coarsen
        // the grid.
        glm::dvec3 lo = m_Points[m_Triangles[0][0]], hi = lo;
        for (const auto& t : m_Triangles) {
            for (uint32_t i : t) {
                lo = glm::min(lo, m_Points[i]);
                hi = glm::max(hi, m_Points[i]);
            }
        }
        const glm::dvec3 extent = hi - lo;
        const double largest = std::max({extent.x, extent.y, extent.z});
        // Written as a negation so that NaN is refused as well. A flat mesh passes, since one
        // extent above zero is enough.
        if (!(largest > 0.0))
            return false;
        // The voxel edge that gives about Resolution voxels over the box, no axis over 1024 voxels.
        const double target = std::max(1.0, double(m_Parameters.Resolution));
        // This edge would suit a cube; a slimmer box gets too few voxels, so the loop shrinks it.
        // A 10 x 1 x 1 box with Resolution 1000 starts at edge 1 with 10 voxels and stops after 14
        // steps near 0.229, with 44 * 5 * 5 = 1100.
        double size = largest / std::cbrt(target);
        for (int i = 0; i < 64; ++i) {
            const glm::dvec3 cells = glm::max(glm::ceil(extent / size), glm::dvec3(1.0));
            if (cells.x * cells.y * cells.z >= target * 0.7 || std::max({cells.x, cells.y, cells.z}) >= 1024.0)
                break;
            size *= 0.9;
        }
        // The last shrink step can pass the 1024 limit, so the edge is raised back to it.
        size = std::max(size, largest / 1024.0);
        m_Grid.Size = size;
        // For 10 cells this gives 13 layers: the origin lies one voxel below the box, so the mesh
        // takes indices 1 to 11, where 11 catches points exactly on the upper side, and 0 and 12
        // stay free.
        m_Grid.Dims = glm::ivec3(glm::ceil(extent / size)) + 3; // a free layer on each side
        m_Grid.Origin = lo - size;
        const glm::ivec3 dims = m_Grid.Dims;
        auto at = [&](int x, int y, int z) { return (size_t(z) * dims.y + y) * dims.x + x; };
        enum : uint8_t { Empty = 0, Surface = 1, Outside = 2 };
        std::vector<uint8_t> cells(size_t(dims.x) * dims.y * dims.z, Empty);
        const glm::dvec3 half(size * 0.5);
        for (const auto& t : m_Triangles) {
            const glm::dvec3 a = m_Points[t[0]], b = m_Points[t[1]], c = m_Points[t[2]];
            const glm::ivec3 from = glm::clamp(glm::ivec3(glm::floor((glm::min(glm::min(a, b), c) - m_Grid.Origin) / size)), glm::ivec3(0), dims - 1);
            const glm::ivec3 to = glm::clamp(glm::ivec3(glm::floor((glm::max(glm::max(a, b), c) - m_Grid.Origin) / size)), glm::ivec3(0), dims - 1);
            for (int z = from.z; z <= to.z; ++z) {
                for (int y = from.y; y <= to.y; ++y) {
                    for (int x = from.x; x <= to.x; ++x) {
                        uint8_t& cell = cells[at(x, y, z)];
                        // Skips the costly overlap test for voxels that an earlier triangle has
                        // marked.
                        if (cell == Surface)
                            continue;
                        const glm::dvec3 centre = m_Grid.Corner(x, y, z) + half;
                        if (TriangleOverlapsBox(a - centre, b - centre, c - centre, half))
                            cell = Surface;
                    }
                }
            }
            if (m_Cancelled)
                return false;
        }
        if (m_Parameters.Fill == FillMode::FloodFill) {
            // Starts in the free corner and spreads around the mesh through the empty outer layer.
            // An explicit stack avoids deep recursion on large grids.
            std::vector<glm::ivec3> stack = {glm::ivec3(0)};
            cells[0] = Outside;
            while (!stack.empty()) {
                const glm::ivec3 v = stack.back();
                stack.pop_back();
                // Steps through faces only; diagonal steps could slip between surface voxels that
                // touch at an edge.
                static const glm::ivec3 steps[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
                for (const glm::ivec3& step : steps) {
                    const glm::ivec3 n = v + step;
                    if (n.x < 0 || n.y < 0 || n.z < 0 || n.x >= dims.x || n.y >= dims.y || n.z >= dims.z)
                        continue;
                    uint8_t& cell = cells[at(n.x, n.y, n.z)];
                    if (cell == Empty) {
                        // Marked when pushed, not when popped, so no voxel enters the stack twice.
                        cell = Outside;
                        stack.push_back(n);
                    }
                }
            }
        }
        // Flood fill: what the fill did not reach is solid. Surface only: the surface voxels.
        const bool filled = m_Parameters.Fill == FillMode::FloodFill;
        // Sealed inner cavities become solid, as the fill cannot get to them. If the mesh has a
        // gap the fill can pass through, the inside is Outside and just the shell remains.
        for (int z = 0; z < dims.z; ++z)
            for (int y = 0; y < dims.y; ++y)
                for (int x = 0; x < dims.x; ++x) {
                    const uint8_t cell = cells[at(x, y, z)];
                    if (cell == Surface || (cell == Empty && filled))
                        whole.Voxels.push_back({x, y, z});
                }
        whole.Fit();
        return !whole.Voxels.empty();
    }

    double PartHullVolume(const std::vector<Voxel>& voxels, const glm::ivec3& lo, const glm::ivec3& hi) const
    {
        std::vector<glm::dvec3> points = HullPoints(m_Grid, voxels, lo, hi);
        Record(points);
        return HullVolume(points);
    }
    void Record(const std::vector<glm::dvec3>& points) const
    {
        // Recording is optional; when a list is given, it receives the point sets handed to qhull.
        if (!m_Parameters.HulledPointSets)
            return;
        // Evaluate may call this from several worker threads at once.
        std::lock_guard lock(m_RecordMutex);
        m_Parameters.HulledPointSets->push_back(points);
    }

    // The candidate planes of one axis: where the part's slices change most, then evenly spaced, 16 at most.
    static std::vector<int> Candidates(const Part& part, int axis)
    {
        // A plane p puts voxels below p on one side and the rest on the other, so p runs from lo +
        // 1 to hi. Slice counts 4, 4, 9, 9 from lo 0 change just at p = 2, which comes first; the
        // even spacing then adds 1, giving 2 and 1.
        const int lo = part.Lo[axis], hi = part.Hi[axis];
        std::vector<int> result;
        if (hi <= lo)
            return result;
        std::vector<int64_t> counts(size_t(hi - lo + 1), 0);
        for (const Voxel& v : part.Voxels)
            ++counts[size_t(v[axis] - lo)];
        std::vector<std::pair<int64_t, int>> changes;
        for (int p = lo + 1; p <= hi; ++p)
            changes.push_back({std::abs(counts[size_t(p - lo)] - counts[size_t(p - lo - 1)]), p});
        // A stable sort keeps equal changes in ascending plane order, so results repeat from run
        // to run.
        std::stable_sort(changes.begin(), changes.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        for (size_t i = 0; i < changes.size() && result.size() < 8; ++i) {
            if (changes[i].first > 0)
                result.push_back(changes[i].second);
        }
        const int span = hi - lo;
        const int even = std::min(span, 16 - int(result.size()));
        for (int i = 1; i <= even; ++i) {
            const int p = lo + int(std::lround(double(i) * span / double(even + 1)));
            if (p > lo && p <= hi && std::find(result.begin(), result.end(), p) == result.end())
                result.push_back(p);
        }
        return result;
    }

    // The defaults mean no cut: Axis -1 and the highest cost. Balance is 0 for equal halves and
    // nears 1 as one side takes all; 30 against 10 voxels gives 20 / 40 = 0.5.
    struct Split {
        int Axis = -1;
        int Plane = 0;
        double Cost = std::numeric_limits<double>::max();
        double Balance = 1.0;
    };

    // Both halves' hull points in one pass over the part's voxels, on the part's column axis.
    Split Evaluate(const Part& part, int axis, int plane) const
    {
        // Both half boxes are cut along the axis only, so they may be loose, but they contain all
        // the voxels ColumnHull will index.
        glm::ivec3 belowHi = part.Hi, aboveLo = part.Lo;
        belowHi[axis] = plane - 1;
        aboveLo[axis] = plane;
        const int column = ColumnAxis(part.Lo, part.Hi);
        ColumnHull below(part.Lo, belowHi, column), above(aboveLo, part.Hi, column);
        for (const Voxel& v : part.Voxels)
            (v[axis] < plane ? below : above).Add(v);
        Split split;
        // A cut with an empty side returns the defaults, which BestSplit passes over.
        if (below.Count() == 0 || above.Count() == 0)
            return split;
        const std::vector<glm::dvec3> belowPoints = below.Points(m_Grid), abovePoints = above.Points(m_Grid);
        Record(belowPoints);
        Record(abovePoints);
        split.Axis = axis;
        split.Plane = plane;
        split.Cost = HullVolume(belowPoints) + HullVolume(abovePoints);
        split.Balance = std::abs(double(below.Count()) - double(above.Count())) / double(part.Voxels.size());
        return split;
    }

    // The plane of least summed hull volume; near-equal costs go to the more even split.
    Split BestSplit(const Part& part) const
    {
        std::vector<std::pair<int, int>> planes;
        const glm::ivec3 extent = part.Hi - part.Lo + 1;
        for (int axis = 0; axis < 3; ++axis) {
            // An axis shorter than MinEdgeLength voxels is not cut, and one voxel never can be.
            if (extent[axis] < int(std::max<uint32_t>(m_Parameters.MinEdgeLength, 2)))
                continue;
            for (int plane : Candidates(part, axis))
                planes.push_back({axis, plane});
        }
        std::vector<Split> splits(planes.size());
        // Four threads at most, and no more than there are planes.
        const size_t threads = m_Parameters.AsyncACD ? std::min<size_t>(4, planes.size()) : 1;
        if (threads > 1) {
            std::atomic<size_t> next = 0;
            std::vector<std::thread> workers;
            for (size_t w = 0; w < threads; ++w) {
                workers.emplace_back([&] {
                    // Each worker draws the next index and writes only that slot of splits, so the
                    // slots need no lock and the outcome does not depend on thread timing.
                    for (size_t i = next++; i < planes.size(); i = next++)
                        splits[i] = Evaluate(part, planes[i].first, planes[i].second);
                });
            }
            for (std::thread& worker : workers)
                worker.join();
        } else {
            for (size_t i = 0; i < planes.size(); ++i)
                splits[i] = Evaluate(part, planes[i].first, planes[i].second);
        }
        double least = std::numeric_limits<double>::max();
        for (const Split& split : splits)
            least = std::min(least, split.Cost);
        Split best;
        // Within 0.1 percent plus one voxel counts as equal: least 100 with voxel volume 0.5
        // admits costs up to 100.6. Without it, tiny cost differences could favour slicing off
        // slivers.
        const double tolerance = least * 1e-3 + m_VoxelVolume;
        for (const Split& split : splits) {
            if (split.Axis >= 0 && split.Cost <= least + tolerance && split.Balance < best.Balance)
                best = split;
        }
        // Still has Axis -1 when there was no plane to try, which makes Decompose keep the part
        // whole.
        return best;
    }

    // Works depth first from a stack. A part is finished when its error is small enough, its depth
    // is used up or no cut exists; otherwise both halves go back on the stack one level deeper.
    bool Decompose(Part whole, std::vector<Part>& done)
    {
        std::vector<Part> pending;
        pending.push_back(std::move(whole));
        const double allowed = m_Parameters.MinimumVolumePercentErrorAllowed;
        const uint32_t maxDepth = std::max<uint32_t>(m_Parameters.MaxRecursionDepth, 1);
        size_t handled = 0;
        while (!pending.empty()) {
            if (m_Cancelled)
                return false;
            Part part = std::move(pending.back());
            pending.pop_back();
            const double hull = PartHullVolume(part.Voxels, part.Lo, part.Hi);
            const double voxels = double(part.Voxels.size()) * m_VoxelVolume;
            // The empty space inside the hull as a percentage of the whole mesh, not of the part,
            // so small parts stop early. A hull of 130 around 100 in a mesh of 1000 gives 3.
            const double error = (hull - voxels) / m_MeshVolume * 100.0;
            Split split;
            if (error > allowed && part.Depth < maxDepth)
                split = BestSplit(part);
            if (split.Axis < 0) {
                done.push_back(std::move(part));
                m_HullCount = uint32_t(done.size());
            } else {
                Part below, above;
                below.Depth = above.Depth = part.Depth + 1;
                for (const Voxel& v : part.Voxels)
                    (v[split.Axis] < split.Plane ? below : above).Voxels.push_back(v);
                below.Fit();
                above.Fit();
                pending.push_back(std::move(below));
                pending.push_back(std::move(above));
            }
            ++handled;
            // The total number of parts is not known ahead, so this is an estimate. After the
            // first cut it is 1 / (1 + 2 + 1) = 0.25, reported as 27.5 overall. It can drop
            // slightly when a late part is cut.
            const double share = std::min(1.0, double(handled) / double(handled + pending.size() + 1));
            Report(10.0 + 70.0 * share, 100.0 * share, "PERFORMING_DECOMPOSITION", "");
        }
        return !m_Cancelled;
    }

    struct Candidate {
        std::vector<glm::dvec3> Points; // the hull's vertices
        double Volume = 0.0;
        glm::dvec3 Lo{0.0}, Hi{0.0};
    };

    // Returns a candidate with empty Points when no hull can be built; callers test for that
    // before using it.
    Candidate Make(std::vector<glm::dvec3> points) const
    {
        Record(points);
        Candidate candidate;
        ConvexHull hull;
        if (!HullOf(points, hull))
            return candidate;
        candidate.Points = std::move(hull.Points);
        candidate.Volume = hull.Volume;
        candidate.Lo = candidate.Hi = candidate.Points[0];
        for (const glm::dvec3& p : candidate.Points) {
            candidate.Lo = glm::min(candidate.Lo, p);
            candidate.Hi = glm::max(candidate.Hi, p);
        }
        return candidate;
    }

    // Joins hulls until at most MaxConvexHulls are left, then thins, wraps and rebuilds each.
    // Thinning comes last so that the merge costs are measured on full hulls.
    bool Finish(std::vector<Part>& parts)
    {
        std::vector<Candidate> hulls;
        for (const Part& part : parts) {
            Candidate candidate = Make(HullPoints(m_Grid, part.Voxels, part.Lo, part.Hi));
            if (!candidate.Points.empty())
                hulls.push_back(std::move(candidate));
        }
        const size_t limit = std::max<uint32_t>(m_Parameters.MaxConvexHulls, 1);
        const double margin = m_Grid.Size * 1.5;
        while (hulls.size() > limit) {
            if (m_Cancelled)
                return false;
            // The pair whose joined hull adds the least volume; neighbours first.
            double least = std::numeric_limits<double>::max();
            size_t first = 0, second = 1;
            Candidate joined;
            // The second pass, over all pairs, runs only if no neighbouring pair gave a hull; this
            // lets separate islands be joined to meet the limit.
            for (int pass = 0; pass < 2 && least == std::numeric_limits<double>::max(); ++pass) {
                for (size_t i = 0; i < hulls.size(); ++i) {
                    for (size_t j = i + 1; j < hulls.size(); ++j) {
                        // Boxes count as neighbours when they are at most one and a half voxels
                        // apart on every axis.
                        const bool near = glm::all(glm::lessThanEqual(hulls[i].Lo - margin, hulls[j].Hi)) &&
                                          glm::all(glm::lessThanEqual(hulls[j].Lo - margin, hulls[i].Hi));
                        if (pass == 0 && !near)
                            continue;
                        std::vector<glm::dvec3> points = hulls[i].Points;
                        points.insert(points.end(), hulls[j].Points.begin(), hulls[j].Points.end());
                        Candidate both = Make(std::move(points));
                        // Volumes 3 and 4 with a joined hull of 9 add 2. Overlapping hulls can
                        // give a negative value, which makes them join early.
                        const double added = both.Volume - hulls[i].Volume - hulls[j].Volume;
                        if (!both.Points.empty() && added < least) {
                            least = added;
                            first = i;
                            second = j;
                            joined = std::move(both);
                        }
                    }
                }
            }
            // No pair could be joined, so further rounds would change nothing and the loop would
            // not end.
            if (least == std::numeric_limits<double>::max())
                break;
            hulls[first] = std::move(joined);
            // second is always greater than first, so erasing it does not move the joined hull.
            hulls.erase(hulls.begin() + std::ptrdiff_t(second));
        }
        for (Candidate& candidate : hulls) {
            std::vector<glm::dvec3> points = Thin(candidate.Points, m_Parameters.MaxNumVerticesPerCH);
            if (m_Parameters.ShrinkWrap)
                Wrap(points);
            ConvexHull hull;
            Record(points);
            // Rebuilt because thinning and wrapping move or remove points, so some may now lie
            // inside and the old triangles no longer apply. A set that has become flat is left
            // out.
            if (HullOf(points, hull))
                m_Hulls.push_back(std::move(hull));
        }
        m_HullCount = uint32_t(m_Hulls.size());
        return !m_Hulls.empty();
    }

    // Moves each point onto the nearest point of the mesh surface when that lies within two voxels: the
    // hull then follows the surface instead of the voxels' outer corners.
    void Wrap(std::vector<glm::dvec3>& points) const
    {
        // Distances are compared squared. A point with no surface in reach stays where it is. Each
        // point is tested against every triangle, which is why wrapping follows thinning.
        const double reach = m_Grid.Size * 2.0;
        for (glm::dvec3& p : points) {
            double best = reach * reach;
            glm::dvec3 target = p;
            for (const auto& t : m_Triangles) {
                const glm::dvec3 q = NearestOnTriangle(p, m_Points[t[0]], m_Points[t[1]], m_Points[t[2]]);
                const double d = glm::dot(q - p, q - p);
                if (d < best) {
                    best = d;
                    target = q;
                }
            }
            p = target;
        }
    }

    Parameters m_Parameters;
    std::vector<glm::dvec3> m_Points;
    std::vector<std::array<uint32_t, 3>> m_Triangles;
    Grid m_Grid;
    double m_VoxelVolume = 0.0;
    double m_MeshVolume = 0.0;
    std::vector<ConvexHull> m_Hulls;
    // Atomic so that another thread can read the count while Compute runs.
    std::atomic<uint32_t> m_HullCount = 0;
    std::atomic<bool> m_Cancelled = false;
    // Mutable because Record is const, as are the methods that call it.
    mutable std::mutex m_RecordMutex;
};

} // namespace

// The caller owns the object and gives it back through Release.
IVHACD* CreateVHACD() { return new Decomposer(); }

} // namespace Tovin::VHACD
