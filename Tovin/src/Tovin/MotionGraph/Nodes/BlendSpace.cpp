/*
 * Mixes the poses of clips that sit at points of a plane, weighted by where a moving sample point
 * lies among them. Process moves that point towards the inputs, finds the weights and passes the
 * vertices that carry enough of them to a blend of one, two or three. A blend first looks up
 * changed motions, then gives newcomers a start time, then advances its vertices and writes the
 * mixed pose. ActiveVertices tells newcomers from vertices already playing, so a blend must read
 * it before storing its own.
 */
#include "Tovin/MotionGraph/Nodes/BlendSpace.h"

#include <algorithm>
#include <cmath>

#include "Tovin/MotionGraph/Nodes/JointStatesCopy.h"
#include "Tovin/MotionGraph/Nodes/Playback.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"

namespace Tovin::MotionGraph {

namespace {
// A vertex counts only above this weight, and the share of a dropped one is not handed out: 0.6,
// 0.395 and 0.005 become a blend of the first two with 0.6 and 0.395.
constexpr float Present = 0.01f;
// Must match the initial SampleX and SampleY in the header, so that the first step jumps to the
// input instead of travelling there.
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
    // With the cache at 0 the next RefreshMotion resolves any other handle again, while a pin that
    // reads 0 matches and leaves Clip null.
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
        // Time is a fraction of the clip, so a swapped motion goes on at the same phase: 0.25 in a
        // new clip of 4 seconds samples it at 1 second.
        Sampler.SampleAt(out_JointStates.MotionDuration * Time);
    } else {
        out_JointStates.MotionDuration = 1.0f;
    }
    out_JointStates.MotionTimePos = Time;
    PreviousTime = Time;
    // Stored even when no clip was found, so a failing handle is not looked up again until the pin
    // changes.
    Sampler.CachedMotion = motion;
}

float BlendSpaceVertex::Process(float timestep)
{
    if (!Sampler.Clip)
        return 0.0f;
    const float t = AdvanceNormalised(Time, timestep, Sampler.GetDuration());
    // Wraps in both directions: 1.25 becomes 0.25 and -0.25 becomes 0.75.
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
    m_Points.clear();
    if (Vertices.size() < 3)
        return;
    for (const std::unique_ptr<BlendSpaceVertex>& vertex : Vertices)
        m_Points.emplace_back(vertex->X, vertex->Y);
    Triangles = Triangulation::Triangulate(m_Points);
    if (!Triangles.empty())
        return;
    // On one line the walk takes neighbours in the list as segments.
    std::stable_sort(Vertices.begin(), Vertices.end(), [](const auto& l, const auto& r) {
        // Descending by X, then by Y, which orders the points along their line: (0,0), (2,2),
        // (1,1) become (2,2), (1,1), (0,0).
        return l->X != r->X ? l->X > r->X : l->Y > r->Y;
    });
    // The search yields indices into m_Points that are then used on Vertices, so both lists need
    // the same order after the sort.
    for (size_t i = 0; i < Vertices.size(); i++)
        m_Points[i] = glm::vec2(Vertices[i]->X, Vertices[i]->Y);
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
        // The rate is in seconds per unit: at rate 0.5 and timestep 0.1 a distance of 2 shrinks by
        // 0.2. When the rest fits in this step, or the rate is 0, the value lands exactly on the
        // target, which lets InputsMoved turn false.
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
            // The weight is the sample's projection on the segment: between (0,0) and (2,0) a
            // sample at (0.5,1) gives 0.5 * 2 / 4 = 0.25. It is not clamped; past an end it falls
            // below 0 or above 1, and that end's vertex plays alone.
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
        // Replaces the {1, -1, -1} that BlendOneVertex stored, so vertex 1 keeps the second slot;
        // IsNew searches all the slots and answers the same either way.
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
    // Starts from the former candidates with zero weights; if the search writes nothing, no weight
    // passes in Process and the last pose stands.
    Triangulation::PointWeights found{m_Candidates, {0.0f, 0.0f, 0.0f}};
    Triangulation::WeighPoint(m_Points, Triangles, glm::vec2(SampleX, SampleY), found);
    m_Candidates = found.Points;
    Weights = found.Weights;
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
    // Read before the blend overwrites it, so that a synchronised newcomer can join at the current
    // phase.
    const float previousTime = out_JointStates.MotionTimePos;
    const bool si = vi.IsSynchronized(), sj = vj.IsSynchronized();
    const bool sync = si && sj;
    if (IsNew(i))
        vi.SetTime(sync ? previousTime : 0.0f);
    if (IsNew(j))
        vj.SetTime(sync ? previousTime : 0.0f);
    if (sync) {
        const float di = vi.GetMotionDuration(), dj = vj.GetMotionDuration();
        // Scaling each step by its own duration keeps the two in phase: durations 1 and 3 at equal
        // weights give d = 2, and a timestep of 0.1 becomes 0.05 and 0.15, both 0.05 of their
        // clip.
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
        // A newcomer starts at 0 and counts as unsynchronised for this step; on the next call
        // ActiveVertices lists it and its pin decides.
        s[k] = !isNew && v[k]->IsSynchronized();
        if (isNew)
            v[k]->SetTime(0.0f);
    }
    std::array<float, 3> d{};
    for (size_t k = 0; k < 3; k++)
        d[k] = v[k]->GetMotionDuration();
    const NodeGraph::ThreeVertexSteps steps = NodeGraph::StepThreeVertices(s, d, w, timestep);
    for (size_t k = 0; k < 3; k++)
        v[k]->Process(steps.Timesteps[k]);
    out_JointStates.MotionDuration = steps.Duration;
    out_JointStates.MotionTimePos = v[steps.Timing]->GetMotionTime();

    // a and b first, then that towards c, each step in single precision.
    const float t1 = wb / (wa + wb);
    const JointStates& ja = v[0]->out_JointStates;
    const JointStates& jb = v[1]->out_JointStates;
    const JointStates& jc = v[2]->out_JointStates;
    // For weights that sum to 1 the two steps equal the weighted sum: 0.5, 0.3 and 0.2 give t1 =
    // 0.375, so a gets 0.625 * 0.8 = 0.5, b gets 0.375 * 0.8 = 0.3 and c gets 0.2.
    auto blend = [&](const double* pa, const double* pb, const double* pc, double* out, size_t count) {
        for (size_t i = 0; i < count; i++) {
            const double p = double(float(pa[i]) * (1.0f - t1) + float(pb[i]) * t1);
            out[i] = double(float(p) * (1.0f - wc) + float(pc[i]) * wc);
        }
    };
    blend(ja.Positions(), jb.Positions(), jc.Positions(), out_JointStates.Positions(),
          std::min({ja.NQ, jb.NQ, jc.NQ, out_JointStates.NQ}));
    // NV is signed, and a negative one cast to size_t would become a huge count, hence the floor
    // at 0.
    blend(ja.Velocities(), jb.Velocities(), jc.Velocities(), out_JointStates.Velocities(),
          size_t(std::max(0, std::min({ja.NV, jb.NV, jc.NV, out_JointStates.NV}))));
    ActiveVertices = {a, b, c};
}

} // namespace Tovin::MotionGraph
