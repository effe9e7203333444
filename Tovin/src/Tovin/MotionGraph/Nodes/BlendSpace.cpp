#include "Tovin/MotionGraph/Nodes/BlendSpace.h"

#include <algorithm>
#include <cmath>

#include "Tovin/MotionGraph/Nodes/JointStatesCopy.h"
#include "Tovin/MotionGraph/Nodes/Playback.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"

namespace Tovin::MotionGraph {

namespace {
constexpr float Present = 0.01f;
constexpr float Unset = std::numeric_limits<float>::lowest();
} // namespace

BlendSpaceVertex::BlendSpaceVertex(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv))), Sampler(out_JointStates)
{
    RegisterInputStream(&in_Motion, "in_Motion");
    RegisterInputStream(&in_Synchronize, "in_Synchronize");
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

void BlendSpaceVertex::Init(const mjModel_* model, const mjData_*)
{
    BindScalarInputOr(*this, in_Motion, "in_Motion", &s_NoMotion);
    BindScalarInputOr(*this, in_Synchronize, "in_Synchronize", &s_True);
    Sampler.CachedMotion = 0;
    Sampler.Clip = nullptr;
    Time = PreviousTime = 0.0f;
    Model = model;
    if (model)
        MujocoJointStates::SetRestPose(out_JointStates, model);
}

void BlendSpaceVertex::RefreshMotion()
{
    const AssetHandle motion = AssetHandle(uint64_t(*in_Motion));
    if (motion == Sampler.CachedMotion)
        return;
    Sampler.Resolve(motion, Model);
    if (Sampler.Clip) {
        out_JointStates.MotionDuration = Sampler.GetDuration();
        Sampler.SampleAt(out_JointStates.MotionDuration * Time);
    } else {
        out_JointStates.MotionDuration = 1.0f;
    }
    out_JointStates.MotionTimePos = Time;
    PreviousTime = Time;
    Sampler.CachedMotion = motion;
}

float BlendSpaceVertex::Process(float timestep)
{
    if (!Sampler.Clip)
        return 0.0f;
    const float t = AdvanceNormalised(Time, timestep, Sampler.GetDuration());
    Time = t - std::floor(t);
    Sampler.SampleAt(Time * out_JointStates.MotionDuration);
    PreviousTime = Time;
    out_JointStates.MotionTimePos = Time;
    return 0.0f;
}

void BlendSpaceVertex::SetTime(float time)
{
    Time = PreviousTime = time;
    if (Sampler.Clip)
        Sampler.SampleAt(time * Sampler.GetDuration());
}

// The region tests of the closest point on a triangle, in the order vertex a, b, c, edge ab, ac, bc, inside.
ClosestPoint ClosestPointOnTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c)
{
    auto dot = [](glm::vec2 u, glm::vec2 v) { return u.x * v.x + u.y * v.y; };
    auto result = [&](float wa, float wb, float wc) {
        const glm::vec2 q = a * wa + b * wb + c * wc;
        return ClosestPoint{{wa, wb, wc}, dot(p - q, p - q)};
    };
    const glm::vec2 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return result(1.0f, 0.0f, 0.0f);
    const glm::vec2 bp = p - b;
    const float d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return result(0.0f, 1.0f, 0.0f);
    const glm::vec2 cp = p - c;
    const float d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return result(0.0f, 0.0f, 1.0f);
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        const float v = d1 / (d1 - d3);
        return result(1.0f - v, v, 0.0f);
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        const float w = d2 / (d2 - d6);
        return result(1.0f - w, 0.0f, w);
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return result(0.0f, 1.0f - w, w);
    }
    const float denominator = 1.0f / (va + vb + vc);
    const float v = vb * denominator, w = vc * denominator;
    return result(1.0f - v - w, v, w);
}

BlendSpace::BlendSpace(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv)))
{
    RegisterInputStream(&in_X, "in_X");
    RegisterInputStream(&in_Y, "in_Y");
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

void BlendSpace::Init(const mjModel_* model, const mjData_* data)
{
    BindScalarInputOr(*this, in_X, "in_X", &s_Zero);
    BindScalarInputOr(*this, in_Y, "in_Y", &s_Zero);
    Model = model;
    for (const std::unique_ptr<BlendSpaceVertex>& vertex : Vertices)
        vertex->Init(model, data);
    Triangles.clear();
    if (Vertices.size() < 3)
        return;
    std::vector<glm::vec2> points;
    points.reserve(Vertices.size());
    for (const std::unique_ptr<BlendSpaceVertex>& vertex : Vertices)
        points.emplace_back(vertex->X, vertex->Y);
    Triangles = Triangulation::Triangulate(points);
    // On one line the walk takes neighbours in the list as segments.
    if (Triangles.empty())
        std::stable_sort(Vertices.begin(), Vertices.end(), [](const auto& l, const auto& r) {
            return l->X != r->X ? l->X > r->X : l->Y > r->Y;
        });
}

void BlendSpace::SetTime(float time)
{
    for (const std::unique_ptr<BlendSpaceVertex>& vertex : Vertices)
        vertex->SetTime(vertex->IsSynchronized() ? time : 0.0f);
}

void BlendSpace::FollowInputs(float timestep)
{
    auto follow = [timestep](float target, float& current, float rate) {
        const float d = current == Unset ? 0.0f : target - current;
        if (timestep >= std::abs(d) * rate)
            current = target;
        else
            current += d / (std::abs(d) * rate) * timestep;
    };
    follow(*in_X, SampleX, LerpSecondsPerUnitX);
    follow(*in_Y, SampleY, LerpSecondsPerUnitY);
}

bool BlendSpace::IsNew(int32_t vertex) const
{
    return std::find(ActiveVertices.begin(), ActiveVertices.end(), vertex) == ActiveVertices.end();
}

float BlendSpace::Process(float timestep)
{
    const size_t n = Vertices.size();
    if (n == 1) {
        BlendOneVertex(0, timestep);
    } else if (n == 2) {
        if (InputsMoved()) {
            FollowInputs(timestep);
            const BlendSpaceVertex& v0 = *Vertices[0];
            const BlendSpaceVertex& v1 = *Vertices[1];
            const float dx = v1.X - v0.X, dy = v1.Y - v0.Y;
            const float length = dy * dy + dx * dx;
            // Two vertices at one point: the first alone.
            Weights[0] = length > 0.0f ? ((SampleY - v0.Y) * dy + (SampleX - v0.X) * dx) / length : 0.0f;
        }
        const float u = Weights[0];
        if (u < Present)
            BlendOneVertex(0, timestep);
        else if (u > 1.0f - Present)
            BlendOneVertex(1, timestep);
        else
            BlendTwoVertices(0, 1, 1.0f - u, u, timestep);
        if (u > 1.0f - Present)
            ActiveVertices = {-1, 1, -1};
    } else if (n >= 3) {
        if (InputsMoved()) {
            FollowInputs(timestep);
            FindThreeVertexWeights();
        }
        const auto [a, b, c] = m_Candidates;
        const auto [wa, wb, wc] = Weights;
        const bool pa = wa > Present, pb = wb > Present, pc = wc > Present;
        if (pa && pb && pc)
            BlendThreeVertices(a, b, c, wa, wb, wc, timestep);
        else if (pa && pb)
            BlendTwoVertices(a, b, wa, wb, timestep);
        else if (pa && pc)
            BlendTwoVertices(a, c, wa, wc, timestep);
        else if (pb && pc)
            BlendTwoVertices(b, c, wb, wc, timestep);
        else if (pa || pb || pc)
            BlendOneVertex(pa ? a : pb ? b : c, timestep);
        // Slots by role: a, b, c, and -1 for a role the blend did not use (none blended keeps them).
        if (pa || pb || pc)
            ActiveVertices = {pa ? a : -1, pb ? b : -1, pc ? c : -1};
    }
    return 0.0f;
}

void BlendSpace::FindThreeVertexWeights()
{
    Weights = {0.0f, 0.0f, 0.0f};
    const glm::vec2 p(SampleX, SampleY);
    auto at = [this](uint32_t i) { return glm::vec2(Vertices[i]->X, Vertices[i]->Y); };

    for (const Triangulation::Triangle& triangle : Triangles) {
        const glm::vec2 a = at(triangle[0]), b = at(triangle[1]), c = at(triangle[2]);
        const float det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        const float wa = ((b.y - c.y) * (p.x - c.x) + (c.x - b.x) * (p.y - c.y)) / det;
        const float wb = ((c.y - a.y) * (p.x - c.x) + (a.x - c.x) * (p.y - c.y)) / det;
        const float wc = 1.0f - wa - wb;
        if (wa > 0.0f && wb > 0.0f && wc > 0.0f) {
            m_Candidates = {int32_t(triangle[0]), int32_t(triangle[1]), int32_t(triangle[2])};
            Weights = {wa, wb, wc};
            return;
        }
    }

    if (Triangles.empty()) {
        // The vertices lie on one line, sorted so that neighbours in the list are neighbours on it.
        float best = std::numeric_limits<float>::infinity();
        size_t bestPair = 0;
        float bestT = 0.0f;
        for (size_t i = 0; i + 1 < Vertices.size(); i++) {
            const glm::vec2 from = at(uint32_t(i)), to = at(uint32_t(i + 1));
            const glm::vec2 segment = to - from;
            const float length = segment.x * segment.x + segment.y * segment.y;
            if (length <= 0.0f)
                continue; // coincident vertices make no segment
            float t = ((p.y - from.y) * segment.y + (p.x - from.x) * segment.x) / length;
            t = std::clamp(t, 0.0f, 1.0f);
            const glm::vec2 q = from + segment * t;
            const float distance = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
            if (distance < best) {
                best = distance;
                bestPair = i;
                bestT = t;
            }
        }
        if (best == std::numeric_limits<float>::infinity())
            return; // every vertex at one point: nothing to weigh
        m_Candidates[0] = int32_t(bestPair);
        m_Candidates[1] = int32_t(bestPair + 1);
        Weights = {1.0f - bestT, bestT, 0.0f};
        return;
    }

    float best = std::numeric_limits<float>::infinity();
    for (const Triangulation::Triangle& triangle : Triangles) {
        const ClosestPoint closest = ClosestPointOnTriangle(p, at(triangle[0]), at(triangle[1]), at(triangle[2]));
        if (closest.DistanceSquared < best) {
            best = closest.DistanceSquared;
            m_Candidates = {int32_t(triangle[0]), int32_t(triangle[1]), int32_t(triangle[2])};
            Weights = closest.Weights;
        }
    }
}

void BlendSpace::BlendOneVertex(int32_t i, float timestep)
{
    BlendSpaceVertex& vertex = *Vertices[size_t(i)];
    vertex.RefreshMotion();
    if (IsNew(i))
        vertex.SetTime(0.0f);
    vertex.Process(timestep);
    CopyJointStatesAndTimes(&vertex.out_JointStates, out_JointStates);
    ActiveVertices = {i, -1, -1};
}

void BlendSpace::BlendTwoVertices(int32_t i, int32_t j, float wi, float wj, float timestep)
{
    BlendSpaceVertex& vi = *Vertices[size_t(i)];
    BlendSpaceVertex& vj = *Vertices[size_t(j)];
    vi.RefreshMotion();
    vj.RefreshMotion();
    const float previousTime = out_JointStates.MotionTimePos;
    const bool si = vi.IsSynchronized(), sj = vj.IsSynchronized();
    const bool sync = si && sj;
    if (IsNew(i))
        vi.SetTime(sync ? previousTime : 0.0f);
    if (IsNew(j))
        vj.SetTime(sync ? previousTime : 0.0f);
    if (sync) {
        const float di = vi.GetMotionDuration(), dj = vj.GetMotionDuration();
        const float d = di * wi + dj * wj;
        vi.Process(d > 0.0f ? di * timestep / d : timestep);
        vj.Process(d > 0.0f ? dj * timestep / d : timestep);
        out_JointStates.MotionDuration = d;
        out_JointStates.MotionTimePos = vi.GetMotionTime();
    } else {
        vi.Process(timestep);
        vj.Process(timestep);
        const BlendSpaceVertex& timing = !si && sj ? vj : vi;
        out_JointStates.MotionDuration = timing.out_JointStates.MotionDuration;
        out_JointStates.MotionTimePos = timing.out_JointStates.MotionTimePos;
    }
    MujocoJointStates::Lerp(vi.out_JointStates, vj.out_JointStates, wj, out_JointStates);
    ActiveVertices = {i, j, -1};
}

void BlendSpace::BlendThreeVertices(int32_t a, int32_t b, int32_t c, float wa, float wb, float wc, float timestep)
{
    std::array<BlendSpaceVertex*, 3> v = {Vertices[size_t(a)].get(), Vertices[size_t(b)].get(), Vertices[size_t(c)].get()};
    const std::array<int32_t, 3> index = {a, b, c};
    const std::array<float, 3> w = {wa, wb, wc};
    std::array<bool, 3> s{};
    for (size_t k = 0; k < 3; k++) {
        v[k]->RefreshMotion();
        const bool isNew = IsNew(index[k]);
        s[k] = !isNew && v[k]->IsSynchronized();
        if (isNew)
            v[k]->SetTime(0.0f);
    }
    std::array<float, 3> d{};
    for (size_t k = 0; k < 3; k++)
        d[k] = v[k]->GetMotionDuration();

    // The synchronised vertices advance at one normalised rate over their weighted duration; the others by
    // the timestep.
    const int synchronized = int(s[0]) + int(s[1]) + int(s[2]);
    if (synchronized >= 2) {
        float weighted = 0.0f, weights = 0.0f;
        for (size_t k = 0; k < 3; k++)
            if (s[k]) {
                weighted += d[k] * w[k];
                weights += w[k];
            }
        const float duration = synchronized == 3 ? weighted : weighted / weights;
        for (size_t k = 0; k < 3; k++)
            v[k]->Process(s[k] && duration > 0.0f ? d[k] * timestep / duration : timestep);
        out_JointStates.MotionDuration = duration;
        out_JointStates.MotionTimePos = (s[0] ? v[0] : v[1])->GetMotionTime();
    } else {
        for (size_t k = 0; k < 3; k++)
            v[k]->Process(timestep);
        BlendSpaceVertex* timing = s[0] ? v[0] : s[1] ? v[1] : s[2] ? v[2] : v[0];
        out_JointStates.MotionDuration = timing->GetMotionDuration();
        out_JointStates.MotionTimePos = timing->GetMotionTime();
    }

    // a and b first, then that towards c, each step in single precision.
    const float t1 = wb / (wa + wb);
    const JointStates& ja = v[0]->out_JointStates;
    const JointStates& jb = v[1]->out_JointStates;
    const JointStates& jc = v[2]->out_JointStates;
    auto blend = [&](const double* pa, const double* pb, const double* pc, double* out, size_t count) {
        for (size_t i = 0; i < count; i++) {
            const double p = double(float(pa[i]) * (1.0f - t1) + float(pb[i]) * t1);
            out[i] = double(float(p) * (1.0f - wc) + float(pc[i]) * wc);
        }
    };
    blend(ja.Positions(), jb.Positions(), jc.Positions(), out_JointStates.Positions(),
          std::min({ja.NQ, jb.NQ, jc.NQ, out_JointStates.NQ}));
    blend(ja.Velocities(), jb.Velocities(), jc.Velocities(), out_JointStates.Velocities(),
          size_t(std::max(0, std::min({ja.NV, jb.NV, jc.NV, out_JointStates.NV}))));
    ActiveVertices = {a, b, c};
}

} // namespace Tovin::MotionGraph
