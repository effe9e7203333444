/*
 * Blends clips placed at points of a plane by where a smoothed input point lies among them. Each
 * BlendSpaceVertex loops one clip into its own pose; BlendSpace weighs the vertices, plays the one
 * to three that matter and merges their poses into out_Pose. For each vertex played the order is
 * RefreshClip, SetAnimationTime if it is entering, then Process. Active holds the vertices of the
 * last frame, so IsEntering has to be asked before Active is rewritten.
 */
#include "Tovin/AnimationGraph/Nodes/BlendSpace.h"

#include <algorithm>
#include <cmath>

#include "Tovin/AnimationGraph/Nodes/Playback.h"
#include "Tovin/Math/Math.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin::AnimationGraph {

namespace {

// A vertex needs more than this share to be played. Weights of 0.6, 0.395 and 0.005 make a blend
// of two.
constexpr float Present = 0.01f;
// Marks a smoothed coordinate that has no value yet. Being an ordinary number, it can be tested
// with ==, which NaN could not.
constexpr float Unset = std::numeric_limits<float>::lowest();
float Dot(glm::vec2 a, glm::vec2 b) { return a.x * b.x + a.y * b.y; }

// The root translations blend by direction and length apart, as Pose::Blend does for two.
glm::vec3 BlendRootTranslation(const std::array<glm::vec3, 3>& t, float alpha, float beta, float gamma)
{
    // Averaging the vectors alone would shorten the step: two moves of length 1 at right angles,
    // mixed half and half, average to about 0.71. Taking the length separately keeps it at 1.
    const glm::vec3 direction = Math::NormalizeSafe((t[0] * alpha + t[1] * beta) * (1.0f - gamma) + t[2] * gamma);
    const float length = (glm::length(t[0]) * alpha + glm::length(t[1]) * beta) * (1.0f - gamma) + glm::length(t[2]) * gamma;
    return direction * length;
}

// A and B are mixed by beta first and the result then with C by gamma, since slerp takes two
// rotations at a time. The translation of a root slot goes through BlendRootTranslation.
BoneTransform BlendThreeSlots(const BoneTransform& a, const BoneTransform& b, const BoneTransform& c, float beta,
                              float gamma, bool root)
{
    const float alpha = 1.0f - beta;
    BoneTransform out;
    out.Rotation = glm::slerp(glm::slerp(a.Rotation, b.Rotation, beta), c.Rotation, gamma);
    out.Scale = (a.Scale * alpha + b.Scale * beta) * (1.0f - gamma) + c.Scale * gamma;
    out.Translation = root ? BlendRootTranslation({a.Translation, b.Translation, c.Translation}, alpha, beta, gamma)
                           : (a.Translation * alpha + b.Translation * beta) * (1.0f - gamma) + c.Translation * gamma;
    return out;
}

} // namespace

BlendSpaceVertex::BlendSpaceVertex(UUID id, uint32_t boneCount) : NodeProcessor(id), out_Pose(CreateNodePose(boneCount))
{
    Sampler.DirectTarget = out_Pose.get();
    RegisterInputStream(&in_Animation, "in_Animation");
    RegisterInputStream(&in_Synchronize, "in_Synchronize");
    RegisterOutputStream(PoseView(*out_Pose), "out_Pose");
}

BlendSpaceVertex::~BlendSpaceVertex() = default;

void BlendSpaceVertex::Init(const Skeleton* skeleton)
{
    BindScalarInputOr(*this, in_Animation, "in_Animation", &s_NoAnimation);
    BindScalarInputOr(*this, in_Synchronize, "in_Synchronize", &s_True);
    Sampler.LastAnimation = 0;
    Time = PreviousTime = 0.0f;
    Sampler.Clip = nullptr;
    Sampler.Skeleton = skeleton;
    if (skeleton)
        Skeleton::FillBindPose(*out_Pose, *skeleton);
}

// Process does not look at in_Animation, so this has to run before it for a new handle to take
// effect. Time is kept across the change, and the new clip goes on at the same fraction.
void BlendSpaceVertex::RefreshClip()
{
    const AssetHandle animation = AssetHandle(uint64_t(*in_Animation));
    if (animation == Sampler.LastAnimation)
        return;
    Sampler.SetClip(animation, Time, {.WriteDuration = true, .Decompress = true});
    // A new handle that yields no clip gives the pose a length of 1, so it still has a usable
    // share in a blended duration.
    if (!Sampler.Clip)
        out_Pose->AnimationDuration = 1.0f;
    out_Pose->AnimationTime = Time;
    // Keeps the change of clip from counting as movement in the next root motion.
    PreviousTime = Time;
}

float BlendSpaceVertex::Process(float timestep)
{
    if (!Sampler.Clip)
        return 0.0f;
    const BoneTransform before = out_Pose->GetBoneTransforms()[0];
    const float t = AdvanceNormalised(Time, timestep * Sampler.SpeedFactor, Sampler.GetDuration());
    // Subtracting the floor wraps both ways: 1.25 becomes 0.25 and -0.1 becomes 0.9. A result that
    // is not finite is dropped, because the next step starts from Time and could never recover.
    if (std::isfinite(t))
        Time = t - std::floor(t);
    // This length was written by SetClip in RefreshClip, which asks for it with WriteDuration.
    Sampler.Sample(Time * out_Pose->AnimationDuration);
    WriteRootMotion(*out_Pose, before, 1.0f, Time, PreviousTime, Sampler);
    PreviousTime = Time;
    out_Pose->AnimationTime = Time;
    return 0.0f;
}

void BlendSpaceVertex::SetAnimationTime(float time)
{
    Time = PreviousTime = time;
    // Sampled now so that the next Process finds the root of this time, not that of the time left
    // behind.
    if (Sampler.Clip)
        Sampler.Sample(time * Sampler.GetDuration());
}

BlendSpace::BlendSpace(UUID id, uint32_t boneCount) : NodeProcessor(id), out_Pose(CreateNodePose(boneCount))
{
    RegisterInputStream(&in_X, "in_X");
    RegisterInputStream(&in_Y, "in_Y");
    RegisterOutputStream(PoseView(*out_Pose), "out_Pose");
}

BlendSpace::~BlendSpace() = default;

void BlendSpace::Init(const Tovin::Skeleton* skeleton)
{
    BindScalarInputOr(*this, in_X, "in_X", &s_Zero);
    BindScalarInputOr(*this, in_Y, "in_Y", &s_Zero);
    Skeleton = skeleton;
    for (const std::unique_ptr<BlendSpaceVertex>& vertex : Vertices)
        vertex->Init(skeleton);
    m_Points.clear();
    // Process handles one and two vertices without points or triangles.
    if (Vertices.size() < 3)
        return;
    for (const std::unique_ptr<BlendSpaceVertex>& vertex : Vertices)
        m_Points.emplace_back(vertex->X, vertex->Y);
    // The member hides the namespace of the same name, hence the full qualification.
    Triangulation = Tovin::Triangulation::Triangulate(m_Points);
    if (!Triangulation.empty())
        return;
    // On one line the search walks neighbours in the list as segments.
    std::stable_sort(Vertices.begin(), Vertices.end(), [](const auto& l, const auto& r) {
        // Descending X, with Y deciding on a vertical line: (0,0), (2,2), (1,1) become (2,2),
        // (1,1), (0,0), so neighbours in the list are neighbours on the line.
        return l->X != r->X ? l->X > r->X : l->Y > r->Y;
    });
    // The weights' indices are used on both lists, so the points must be put in the new order of
    // the vertices.
    for (size_t i = 0; i < Vertices.size(); i++)
        m_Points[i] = glm::vec2(Vertices[i]->X, Vertices[i]->Y);
}

void BlendSpace::SetAnimationTime(float time)
{
    for (const std::unique_ptr<BlendSpaceVertex>& vertex : Vertices)
        vertex->SetAnimationTime(vertex->IsSynchronized() ? time : 0.0f);
}

void BlendSpace::FollowInputs(float timestep)
{
    // An input that is not a finite number is not followed: it would stay in the smoothed point for good.
    auto follow = [timestep](float target, float& current, float secondsPerUnit) {
        if (!std::isfinite(target))
            return;
        // An unset coordinate gives a distance of 0, needs no time, and so jumps straight to the
        // input.
        const float d = current == Unset ? 0.0f : target - current;
        const float need = std::abs(d) * secondsPerUnit;
        // Moves at constant speed: 2 units away at 0.5 s per unit needs 1 s, so a timestep of 0.25
        // moves 0.5. Landing on the target when time allows prevents overshoot and also catches a
        // need of 0 before the division.
        if (timestep >= need)
            current = target;
        else
            current += d / need * timestep;
    };
    follow(*in_X, SmoothedX, LerpSecondsPerUnitX);
    follow(*in_Y, SmoothedY, LerpSecondsPerUnitY);
}

// True for a vertex that did not play in the last frame, in whichever slot it would have been.
bool BlendSpace::IsEntering(int32_t vertex) const
{
    return std::find(Active.begin(), Active.end(), vertex) == Active.end();
}

float BlendSpace::Process(float timestep)
{
    const size_t n = Vertices.size();
    if (n == 1) {
        PlayOne(0, timestep);
    } else if (n == 2) {
        // While the inputs rest, the weights of the last frame are used again.
        if (InputsMoved()) {
            FollowInputs(timestep);
            const glm::vec2 a(Vertices[0]->X, Vertices[0]->Y), b(Vertices[1]->X, Vertices[1]->Y);
            // Projects the point onto the line from a to b. With a at (0,0), b at (4,0) and the
            // point at (1,3) this is 4 / 16 = 0.25. It is not clamped: below 0 or above 1 the
            // tests that follow play the nearer vertex alone.
            const float length = Dot(b - a, b - a);
            // Two vertices at one point: the first alone.
            Weights[0] = length > 0.0f ? Dot(glm::vec2(SmoothedX, SmoothedY) - a, b - a) / length : 0.0f;
        }
        const float g = Weights[0];
        if (g < Present)
            PlayOne(0, timestep);
        else if (g > 1.0f - Present)
            PlayOne(1, timestep);
        else
            BlendTwo(0, 1, 1.0f - g, g, timestep);
        // PlayOne has put vertex 1 in the first slot; this moves it to the second, where its
        // weight belongs.
        if (g > 1.0f - Present)
            Active = {-1, 1, -1};
    } else if (n >= 3) {
        if (InputsMoved()) {
            FollowInputs(timestep);
            FindWeights();
        }
        const auto [a, b, c] = m_Candidates;
        const auto [wa, wb, wc] = Weights;
        const bool pa = wa > Present, pb = wb > Present, pc = wc > Present;
        if (pa && pb && pc)
            BlendThree({a, b, c}, {wa, wb, wc}, timestep);
        else if (pa && pb)
            BlendTwo(a, b, wa, wb, timestep);
        else if (pa && pc)
            BlendTwo(a, c, wa, wc, timestep);
        else if (pb && pc)
            BlendTwo(b, c, wb, wc, timestep);
        else if (pa || pb || pc)
            PlayOne(pa ? a : pb ? b : c, timestep);
        // Each vertex in the slot of its weight, -1 where none played (none at all keeps the last frame's).
        if (pa || pb || pc)
            Active = {pa ? a : -1, pb ? b : -1, pc ? c : -1};
    }
    return 0.0f;
}

void BlendSpace::FindWeights()
{
    // Starts from the last candidates with weights of 0. If all stay there, Process plays no
    // vertex and out_Pose is left as it was.
    Tovin::Triangulation::PointWeights found{m_Candidates, {0.0f, 0.0f, 0.0f}};
    Tovin::Triangulation::WeighPoint(m_Points, Triangulation, glm::vec2(SmoothedX, SmoothedY), found);
    m_Candidates = found.Points;
    Weights = found.Weights;
}

void BlendSpace::PlayOne(int32_t v, float timestep)
{
    BlendSpaceVertex& vertex = *Vertices[size_t(v)];
    // The clip must be current before SetAnimationTime, which samples it.
    vertex.RefreshClip();
    if (IsEntering(v))
        vertex.SetAnimationTime(0.0f);
    vertex.Process(timestep);
    CopyPose(*vertex.out_Pose, *out_Pose);
    Active = {v, -1, -1};
}

void BlendSpace::BlendTwo(int32_t v, int32_t u, float wv, float wu, float timestep)
{
    BlendSpaceVertex& first = *Vertices[size_t(v)];
    BlendSpaceVertex& second = *Vertices[size_t(u)];
    first.RefreshClip();
    second.RefreshClip();
    const bool sv = first.IsSynchronized(), su = second.IsSynchronized();
    const bool sync = sv && su;
    // Read before it is overwritten below: an entering vertex joins at the time the blend has
    // already reached, so the two are in step from its first frame.
    const float time = out_Pose->AnimationTime;
    if (IsEntering(v))
        first.SetAnimationTime(sync ? time : 0.0f);
    if (IsEntering(u))
        second.SetAnimationTime(sync ? time : 0.0f);
    if (sync) {
        // With lengths of 1 s and 2 s at equal weights d is 1.5. A timestep of 0.03 becomes 0.02
        // for the first and 0.04 for the second, 2% of each clip.
        const float dv = first.GetAnimationDuration(), du = second.GetAnimationDuration();
        const float d = dv * wv + du * wu;
        // A blend of no length moves both by the plain timestep.
        first.Process(d > 0.0f ? dv * timestep / d : timestep);
        second.Process(d > 0.0f ? du * timestep / d : timestep);
        out_Pose->AnimationDuration = d;
        out_Pose->AnimationTime = first.GetAnimationTime();
    } else {
        first.Process(timestep);
        second.Process(timestep);
        // The first vertex gives the timing unless the second is the only synchronised one.
        const BlendSpaceVertex& timing = !sv && su ? second : first;
        out_Pose->AnimationDuration = timing.out_Pose->AnimationDuration;
        out_Pose->AnimationTime = timing.out_Pose->AnimationTime;
    }
    Pose::Blend(*first.out_Pose, *second.out_Pose, wu, *out_Pose);
    Pose::BlendRootMotion(*first.out_Pose, *second.out_Pose, wu, *out_Pose);
    Active = {v, u, -1};
}

void BlendSpace::BlendThree(std::array<int32_t, 3> index, std::array<float, 3> w, float timestep)
{
    std::array<BlendSpaceVertex*, 3> v{};
    std::array<bool, 3> s{};
    for (size_t k = 0; k < 3; k++) {
        v[k] = Vertices[size_t(index[k])].get();
        v[k]->RefreshClip();
        const bool entering = IsEntering(index[k]);
        // An entering vertex counts as not synchronised, so it always starts at 0.
        s[k] = !entering && v[k]->IsSynchronized();
        if (entering)
            v[k]->SetAnimationTime(0.0f);
    }
    std::array<float, 3> d{};
    for (size_t k = 0; k < 3; k++)
        d[k] = v[k]->GetAnimationDuration();
    // Needs the flags and durations gathered above, so the vertices are stepped only after all
    // three have been refreshed and placed.
    const NodeGraph::ThreeVertexSteps steps = NodeGraph::StepThreeVertices(s, d, w, timestep);
    for (size_t k = 0; k < 3; k++)
        v[k]->Process(steps.Timesteps[k]);
    out_Pose->AnimationDuration = steps.Duration;
    out_Pose->AnimationTime = v[steps.Timing]->GetAnimationTime();

    // Turns three weights into two nested ones: 0.2, 0.3 and 0.5 give beta 0.6 and gamma 0.5, and
    // 0.4 * 0.5, 0.6 * 0.5 and 0.5 are the weights again. Process calls this only with each weight
    // above Present, so the sum is not 0.
    const float beta = w[1] / (w[0] + w[1]);
    const float gamma = w[2];
    const Pose& a = *v[0]->out_Pose;
    const Pose& b = *v[1]->out_Pose;
    const Pose& c = *v[2]->out_Pose;
    // Limits the loop to slots that all four poses have.
    const uint32_t slots = std::min({a.NumBones, b.NumBones, c.NumBones, out_Pose->NumBones});
    BoneTransform* out = out_Pose->GetBoneTransforms();
    for (uint32_t k = 0; k < slots; k++)
        out[k] = BlendThreeSlots(a.GetBoneTransforms()[k], b.GetBoneTransforms()[k], c.GetBoneTransforms()[k], beta,
                                 gamma, k == 0);
    // The root motion is blended as a root slot, so its length is kept as well.
    out_Pose->RootMotion = BlendThreeSlots(a.RootMotion, b.RootMotion, c.RootMotion, beta, gamma, true);
    Active = index;
}

} // namespace Tovin::AnimationGraph
