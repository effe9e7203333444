/*
 * Times four pieces of mesh and animation work, each as a pair: a baseline that sets the yardstick
 * and a subject that calls the engine function of interest. The helpers build vertices, skeletons
 * and poses from fixed seeds and formulas, so every run works on the same data. Inputs, output
 * buffers and bone maps are made before the timing loop. Inside it, results go through
 * DoNotOptimize, in places followed by ClobberMemory, so that the compiler can't drop work whose
 * result is never used.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/Pose.h"
#include "Tovin/Renderer/Retargeting.h"
#include "Tovin/Renderer/Skeleton.h"

using namespace Tovin;

namespace {

// Unit normals with tangents at right angles and binormals on either side, as a model's vertices have them.
std::vector<Vertex> RandomVertices(size_t count)
{
    std::mt19937 engine(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<Vertex> vertices(count);
    for (size_t i = 0; i < count; i++) {
        Vertex& vertex = vertices[i];
        const glm::vec3 normal = glm::normalize(glm::vec3(value(engine), value(engine), value(engine)) + glm::vec3(0, 0, 0.01f));
        // A cross product is perpendicular to both operands, so a random vector that isn't
        // parallel to the normal gives a tangent at a right angle to it.
        const glm::vec3 tangent = glm::normalize(glm::cross(normal, glm::vec3(value(engine), value(engine), value(engine))));
        vertex.Position = {value(engine), value(engine), value(engine)};
        vertex.Normal = normal;
        vertex.Tangent = tangent;
        // Vertices 0, 7, 14 and so on get a mirrored binormal, so the packing meets both
        // handednesses and not just one.
        vertex.Binormal = (i % 7 == 0 ? -1.0f : 1.0f) * glm::cross(normal, tangent);
    }
    return vertices;
}

// A chain of spines with arms every tenth bone, in pre-order.
std::unique_ptr<Skeleton> MakeSkeleton(uint32_t bones, const char* prefix)
{
    auto skeleton = std::make_unique<Skeleton>(bones);
    skeleton->AddBone(std::string(prefix) + "Hips", Skeleton::NullIndex, {{0, 1, 0}});
    // Bone i hangs from bone i - 1, so a parent is in the skeleton before a child names it by
    // index. The turn about z grows along the chain: bone 50 gets 0.5 radians.
    for (uint32_t i = 1; i < bones; i++)
        skeleton->AddBone(std::string(prefix) + "Bone" + std::to_string(i), i - 1,
                          {{0.1f, 0.2f, 0.0f}, 1.0f, glm::angleAxis(0.01f * float(i), glm::vec3(0, 0, 1))});
    // Comes after the last AddBone, so that the whole chain is there when the matrices are worked
    // out.
    skeleton->CalculateBoneMatrices();
    return skeleton;
}

// Fills each slot with a random translation, a random rotation and scale 1. The seed picks the
// pose: 1 and 2 give the blend two different inputs, and reusing a seed gives both benchmarks of a
// pair equal poses.
Pose::Owned RandomPose(uint32_t slots, unsigned seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    Pose::Owned pose = Pose::Create(slots);
    // Four random numbers rarely form a unit quaternion; normalizing turns them into a rotation
    // that slerp can work with.
    for (uint32_t i = 0; i < slots; i++)
        pose->GetBoneTransforms()[i] = {{value(engine), value(engine), value(engine)}, 1.0f,
                                        glm::normalize(glm::quat(value(engine), value(engine), value(engine), value(engine)))};
    return pose;
}

} // namespace

// Packing a vertex against copying as many 28-byte records.
static void PackVertices_Baseline(benchmark::State& state)
{
    const std::vector<RenderVertex> source(1000000);
    // Sized before the loop, so allocating and initializing a million records isn't timed.
    std::vector<RenderVertex> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(RenderVertex));
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler assume that all memory is read here, so the copy has to be written
        // out in every iteration.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PackVertices_Baseline)->Name("PackVertices/Baseline")->Unit(benchmark::kMillisecond);

static void PackVertices_Subject(benchmark::State& state)
{
    const std::vector<Vertex> vertices = RandomVertices(1000000);
    std::vector<RenderVertex> target(vertices.size());
    for (auto _ : state) {
        for (size_t i = 0; i < vertices.size(); i++)
            target[i] = MeshSource::BuildRenderVertex(vertices[i]);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("limit=10");
}
BENCHMARK(PackVertices_Subject)->Name("PackVertices/Subject")->Unit(benchmark::kMillisecond);

// A pose blend of 101 slots against the same mix and slerp over plain arrays.
static void PoseBlend_Baseline(benchmark::State& state)
{
    Pose::Owned a = RandomPose(101, 1), b = RandomPose(101, 2), out = Pose::Create(101);
    const BoneTransform* sa = a->GetBoneTransforms();
    const BoneTransform* sb = b->GetBoneTransforms();
    BoneTransform* so = out->GetBoneTransforms();
    for (auto _ : state) {
        for (uint32_t k = 0; k < 101; k++) {
            // A weight of 0.3 keeps 70 percent of the first pose: translations of 0 and 1 mix to
            // 0.3. Both scales are 1 and stay 1.
            so[k].Translation = glm::mix(sa[k].Translation, sb[k].Translation, 0.3f);
            so[k].Rotation = glm::slerp(sa[k].Rotation, sb[k].Rotation, 0.3f);
            so[k].Scale = glm::mix(sa[k].Scale, sb[k].Scale, 0.3f);
        }
        benchmark::DoNotOptimize(so);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PoseBlend_Baseline)->Name("PoseBlend/Baseline");

static void PoseBlend_Subject(benchmark::State& state)
{
    Pose::Owned a = RandomPose(101, 1), b = RandomPose(101, 2), out = Pose::Create(101);
    for (auto _ : state) {
        Pose::Blend(*a, *b, 0.3f, *out);
        benchmark::DoNotOptimize(out->GetBoneTransforms());
        benchmark::ClobberMemory();
    }
    state.SetLabel("limit=1.2");
}
BENCHMARK(PoseBlend_Subject)->Name("PoseBlend/Subject");

// Retargeting a 100-bone pose against its model-space transforms.
static void RetargetPose_Baseline(benchmark::State& state)
{
    const auto skeleton = MakeSkeleton(100, "a:");
    Pose::Owned pose = RandomPose(101, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(Pose::GetModelSpaceTransforms(*pose, *skeleton));
}
BENCHMARK(RetargetPose_Baseline)->Name("RetargetPose/Baseline");

static void RetargetPose_Subject(benchmark::State& state)
{
    const auto source = MakeSkeleton(100, "a:");
    const auto target = MakeSkeleton(100, "b:");
    Pose::Owned pose = RandomPose(101, 3), out = Pose::Create(101);
    Skeleton::FillBindPose(*out, *target);
    // Fetched once, so the loop times the retargeting without the lookup. The shared pointer keeps
    // the map alive while the loop passes it by reference.
    const std::shared_ptr<const BoneMap> map = Retargeting::GetBoneMap(source.get(), target.get());
    for (auto _ : state) {
        Retargeting::RetargetPose({pose->GetBoneTransforms(), 101}, {out->GetBoneTransforms(), 101}, *source, *target, *map);
        benchmark::DoNotOptimize(out->GetBoneTransforms());
        benchmark::ClobberMemory();
    }
    state.SetLabel("limit=3");
}
BENCHMARK(RetargetPose_Subject)->Name("RetargetPose/Subject");

// A cached bone map against a find in a std::map under a mutex.
static void BoneMapLookup_Baseline(benchmark::State& state)
{
    std::map<std::pair<uint64_t, uint64_t>, std::shared_ptr<const BoneMap>> maps;
    // Keys run from (0, 1) to (15, 16), so the find of (7, 8) below hits and its iterator can be
    // dereferenced without a check.
    for (uint64_t i = 0; i < 16; i++)
        maps[{i, i + 1}] = std::make_shared<BoneMap>();
    std::mutex mutex;
    for (auto _ : state) {
        std::lock_guard lock(mutex);
        benchmark::DoNotOptimize(maps.find({7, 8})->second);
    }
}
BENCHMARK(BoneMapLookup_Baseline)->Name("BoneMapLookup/Baseline");

static void BoneMapLookup_Subject(benchmark::State& state)
{
    const auto source = MakeSkeleton(20, "a:");
    const auto target = MakeSkeleton(20, "b:");
    // The first request for this pair of skeletons is made outside the timing, so the loop
    // measures repeated lookups only.
    Retargeting::GetBoneMap(source.get(), target.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(Retargeting::GetBoneMap(source.get(), target.get()));
    state.SetLabel("limit=1.5");
}
BENCHMARK(BoneMapLookup_Subject)->Name("BoneMapLookup/Subject");
