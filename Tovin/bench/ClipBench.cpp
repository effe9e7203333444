/*
 * Measures animation clips and packed mesh records against plain work on the same data. Walk
 * generates a synthetic clip, which the baseline interpolates from raw samples and the subject
 * compresses once, then seeks and decompresses at the same 1,000 relative times. A third benchmark
 * times the compression itself and reports its size ratio. For meshes, LargeRecord serializes one
 * big MeshSource a single time, and both read benchmarks use those bytes: one only copies them,
 * the other rebuilds the mesh. All preparation happens before the timed loops.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/MeshSourcePack.h"
#include "Tovin/Renderer/TrackCodec.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

using namespace Tovin;

namespace {

// A walk: every bone swings about its own axis, the root moves forward; scales stay 1.
std::vector<TransformTrack> Walk(uint32_t tracks, uint32_t samples)
{
    std::vector<TransformTrack> list(tracks);
    for (uint32_t i = 0; i < tracks; i++) {
        list[i].OutputIndex = i;
        // The tracks form a binary tree: tracks 5 and 6 both get parent 2. A parent's index is
        // always lower than its child's.
        list[i].ParentIndex = i == 0 ? TrackCodec::NoParent : (i - 1) / 2;
        list[i].DefaultValue.Translation = {0.0f, 0.1f, 0.0f};
        for (uint32_t k = 0; k < samples; k++) {
            // Samples are 1/30 s apart, which is why the compressor is given 30.0f. With 61
            // samples the last one falls at t = 2 s, where the root has moved 2.6 along Z.
            const float t = float(k) / 30.0f;
            TransformSample s;
            // The track index shifts the phase and varies the axis, so neighbouring tracks do not
            // carry identical rotations.
            s.Rotation = glm::angleAxis(0.4f * std::sin(t * 6.0f + float(i)), glm::normalize(glm::vec3(1, 0.1f * float(i % 5), 0.2f)));
            s.Translation = i == 0 ? glm::vec3(0.0f, 0.9f + 0.02f * std::sin(t * 12.0f), 1.3f * t) : glm::vec3(0.0f, 0.1f, 0.0f);
            list[i].Samples.push_back(s);
        }
    }
    return list;
}

struct Sink : TrackWriter {
    void Write(uint32_t track, const glm::quat& rotation, const glm::vec3& translation, const glm::vec3& scale) override
    {
        Out[track] = {rotation, translation, scale};
    }
    // Write indexes this without a bounds check, so its size must not fall below ClipTracks.
    std::vector<TransformSample> Out = std::vector<TransformSample>(101);
};

constexpr uint32_t ClipTracks = 101, ClipSamples = 61, Seeks = 1000;

} // namespace

// Interpolating 101 tracks of raw f32 samples at 1,000 times.
static void DecompressTracks_Baseline(benchmark::State& state)
{
    const std::vector<TransformTrack> tracks = Walk(ClipTracks, ClipSamples);
    std::vector<TransformSample> out(ClipTracks);
    for (auto _ : state) {
        for (uint32_t s = 0; s < Seeks; s++) {
            // Maps the seek number to a place between samples: s = 25 gives 0.025 * 60 = 1.5, so
            // samples 1 and 2 are blended with alpha 0.5. The largest s, 999, gives 59.94, and the
            // clamp on k1 keeps the second read inside the track even at the very last sample.
            const float position = float(s) / float(Seeks) * float(ClipSamples - 1);
            const uint32_t k0 = uint32_t(position), k1 = std::min(k0 + 1, ClipSamples - 1);
            const float alpha = position - float(k0);
            for (uint32_t i = 0; i < ClipTracks; i++) {
                const TransformSample& a = tracks[i].Samples[k0];
                const TransformSample& b = tracks[i].Samples[k1];
                // A quaternion and its negation are the same rotation. Flipping one when the dot
                // product is negative makes the blend take the short way round; the result is
                // normalized because a linear blend of unit quaternions is shorter than unit
                // length.
                const glm::quat bq = glm::dot(a.Rotation, b.Rotation) < 0.0f ? -b.Rotation : b.Rotation;
                out[i].Rotation = glm::normalize(glm::quat(a.Rotation.w + (bq.w - a.Rotation.w) * alpha,
                                                           a.Rotation.x + (bq.x - a.Rotation.x) * alpha,
                                                           a.Rotation.y + (bq.y - a.Rotation.y) * alpha,
                                                           a.Rotation.z + (bq.z - a.Rotation.z) * alpha));
                out[i].Translation = a.Translation + (b.Translation - a.Translation) * alpha;
                out[i].Scale = a.Scale + (b.Scale - a.Scale) * alpha;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(DecompressTracks_Baseline)->Name("DecompressTracks/Baseline")->Unit(benchmark::kMillisecond);

static void DecompressTracks_Subject(benchmark::State& state)
{
    CompressionResult clip = CompressTransformTracks(Walk(ClipTracks, ClipSamples), {30.0f});
    DecompressionContext context;
    context.Initialize(clip.Tracks);
    Sink sink;
    for (auto _ : state) {
        for (uint32_t s = 0; s < Seeks; s++) {
            // The same fraction of the clip as the baseline uses, here scaled by the duration in
            // place of the sample count.
            context.Seek(float(s) / float(Seeks) * context.GetDuration());
            context.DecompressTracks(sink);
        }
        benchmark::DoNotOptimize(sink.Out.data());
    }
    // The context was initialized on this block, so it is released only after the last seek. The
    // size comes from the block itself and is read before the call frees it.
    GetAnimationAllocator().Deallocate(clip.Tracks, clip.Tracks->TotalSize);
    state.SetLabel("limit=4");
}
BENCHMARK(DecompressTracks_Subject)->Name("DecompressTracks/Subject")->Unit(benchmark::kMillisecond);

// Compressing a 60-bone, 300-sample walk; the size as a share of the raw f32 samples is reported (at most 0.5).
static void CompressWalk(benchmark::State& state)
{
    // One root and 60 bones.
    const std::vector<TransformTrack> tracks = Walk(61, 300);
    double ratio = 0.0;
    for (auto _ : state) {
        CompressionResult clip = CompressTransformTracks(tracks, {30.0f});
        // The raw size counts 10 floats per sample: 4 for rotation, 3 for translation and 3 for
        // scale. That is 61 * 300 * 10 * 4 = 732,000 bytes, so a ratio of 0.5 means 366,000. It
        // has to be computed before the clip is deallocated.
        ratio = double(clip.Tracks->TotalSize) / double(61 * 300 * 10 * sizeof(float));
        GetAnimationAllocator().Deallocate(clip.Tracks, clip.Tracks->TotalSize);
    }
    state.counters["SizeRatio"] = ratio;
    state.SetLabel("size ratio " + std::to_string(ratio) + " (at most 0.5)");
}
BENCHMARK(CompressWalk)->Name("CompressWalk")->Unit(benchmark::kMillisecond);

namespace {

std::vector<uint8_t> LargeRecord()
{
    // The lambda runs on the first call only; later calls return a copy of the stored bytes.
    // Callers do this before their timed loop, so neither benchmark measures the building.
    static std::vector<uint8_t> s_Record = [] {
        Ref<RuntimeAssetManager> manager = Ref<RuntimeAssetManager>::Create();
        // AddMemoryOnlyAsset takes no manager argument, so one has to be active before the mesh is
        // added. It is deactivated again before it is shut down.
        Project::SetActiveAssetManager(manager);
        std::vector<Vertex> vertices(100000);
        std::vector<Index> indices;
        for (uint32_t i = 0; i < 100000; i++) {
            // Vertices fill rows of 317: i = 1000 lands at (49, 3, 0).
            vertices[i].Position = {float(i % 317), float(i / 317), 0.0f};
            vertices[i].Normal = {0, 0, 1};
            vertices[i].Tangent = {1, 0, 0};
            if (i + 2 < 100000)
                indices.push_back({i, i + 1, i + 2});
        }
        Ref<MeshSource> source = Ref<MeshSource>::Create(vertices, indices, glm::mat4(1.0f));
        const AssetHandle handle = AssetManager::AddMemoryOnlyAsset(source);
        Buffer buffer;
        MemoryStreamWriter writer(buffer, 16 << 20);
        AssetSerializationInfo info;
        MeshSourcePack::Write(handle, writer, info);
        // Only the info.Size bytes of the record are kept, and they are copied out before the
        // buffer is released.
        std::vector<uint8_t> bytes(buffer.As<uint8_t>(), buffer.As<uint8_t>() + info.Size);
        buffer.Release();
        Project::SetActiveAssetManager(nullptr);
        manager->Shutdown();
        return bytes;
    }();
    return s_Record;
}

} // namespace

// Reading the record's bytes as they are.
static void MeshSourcePackRead_Baseline(benchmark::State& state)
{
    const std::vector<uint8_t> record = LargeRecord();
    // Allocated once, so the loop times the read and not the allocation.
    std::vector<uint8_t> copy(record.size());
    for (auto _ : state) {
        MemoryStreamReader reader(record);
        reader.ReadData(reinterpret_cast<char*>(copy.data()), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(MeshSourcePackRead_Baseline)->Name("MeshSourcePackRead/Baseline")->Unit(benchmark::kMillisecond);

static void MeshSourcePackRead_Subject(benchmark::State& state)
{
    const std::vector<uint8_t> record = LargeRecord();
    AssetPackAssetInfo info;
    info.PackedSize = record.size();
    for (auto _ : state) {
        MemoryStreamReader reader(record);
        Ref<MeshSource> source = MeshSourcePack::Read(reader, info);
        benchmark::DoNotOptimize(source.Raw());
    }
    state.SetLabel("limit=3");
}
BENCHMARK(MeshSourcePackRead_Subject)->Name("MeshSourcePackRead/Subject")->Unit(benchmark::kMillisecond);
