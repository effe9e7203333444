/*
 * Measures recording at two levels: the cost that an active recorder adds to a simulation step,
 * and the cost of the data writer over calling the Parquet library directly. The step pair runs
 * one function with recording off or on, over a small arm model written to a temporary directory.
 * The worker pair pushes the same prepared batches into Parquet files, once on the calling thread
 * and once through the writer's pool and worker. Output goes to directories emptied at the start
 * of each run.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Parquet/FileWriter.h"
#include "Tovin/Physics/Mujoco/MujocoSceneAsset.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Recording/DatasetSchema.h"
#include "Tovin/Recording/Observer.h"
#include "Tovin/Recording/SceneRecording.h"
#include "Tovin/Recording/Writers/ParquetWriter.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"

using namespace Tovin;

namespace {

// Deletes whatever an earlier run left under this name and returns an empty directory. A second
// call with the same name removes the first one's files, so each user has a name of its own.
std::filesystem::path BenchDirectory(const char* name)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "tovin-bench-recording" / name;
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// The sample's two-link arm.
const std::filesystem::path& SampleArm()
{
    static const std::filesystem::path s_Path = [] {
        const std::filesystem::path path = BenchDirectory("arm") / "TwoLinkArm.xml";
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before its path is returned.
        std::ofstream(path) << R"(<mujoco><compiler angle="radian"/><option timestep="0.002"/><worldbody>
            <body name="upper" pos="0 0 1"><joint name="shoulder" type="hinge" axis="0 1 0" range="-3 3" damping="5"/>
            <geom type="capsule" fromto="0 0 0 0.4 0 0" size="0.04" mass="1"/>
            <body name="lower" pos="0.4 0 0"><joint name="elbow" type="hinge" axis="0 1 0" range="-3 3" damping="5"/>
            <geom type="capsule" fromto="0 0 0 0.4 0 0" size="0.035" mass="0.5"/></body></body></worldbody>
            <actuator><position name="shoulder_servo" joint="shoulder" kp="200" ctrlrange="-3 3"/>
            <position name="elbow_servo" joint="elbow" kp="200" ctrlrange="-3 3"/></actuator></mujoco>)";
        return path;
    }();
    return s_Path;
}

// Frames of the sample's arm scene (10 substeps at 50 Hz) with the scene's data-recorder step after each:
// idle for the baseline, recording a state-only session, its worker writing, for the subject.
void RecordingStep(benchmark::State& state, bool recording)
{
    if (recording)
        state.SetLabel("limit=1.15");
    Ref<RuntimeAssetManager> manager = Ref<RuntimeAssetManager>::Create();
    // Has to come before AddMemoryOnlyAsset, which is a static call and gets no manager passed to
    // it.
    Project::SetActiveAssetManager(manager);
    {
        // The inner scope releases the scene and the local instance before the manager is
        // deactivated and shut down.
        Ref<Scene> scene = Ref<Scene>::Create("Bench");
        SceneSettings& settings = scene->GetSettings();
        settings.UpdateDataRecorderSettings.Enabled = true;
        ObserverConfig& config = settings.ObserverConfig;
        config.OutputDirectory = BenchDirectory(recording ? "step-subject" : "step-baseline");
        config.EnableRecordVideo = false;
        config.TotalEpisodes = 0;
        config.DataHz = 50.0;
        // At 50 Hz this allows 5,000,000 frames, so the episode limit is far away during a run.
        config.MaxEpisodeDurationSeconds = 100000;
        const AssetHandle asset = AssetManager::AddMemoryOnlyAsset(Ref<MujocoSceneAsset>::Create(SampleArm()));
        Entity root = scene->CreateEntity("RecordArm");
        Ref<MujocoSceneInstance> instance =
            Ref<MujocoSceneInstance>::Create(asset, scene.Raw(), glm::mat4(1.0f), nullptr, root.GetUUID());
        root.AddComponent<MujocoSceneComponent>().Instance = instance;
        Observer& observer = SceneRecording::GetObserver(*scene);
        if (recording)
            observer.StartRecording();
        StepContext context{};
        // 20 ms, one frame at the 50 Hz set above. The ten substeps of the model's 0.002 s
        // timestep add up to the same 0.02 s.
        context.StepNanoseconds = 20'000'000;
        const glm::mat4 rootTransform(1.0f);
        for (auto _ : state) {
            instance->UpdateRootOffset(rootTransform);
            instance->SyncFromEntities(scene.Raw());
            instance->SimulateWithSubsteps(context, 10);
            // Called in both variants; only StartRecording above makes the difference.
            observer.OnUpdate(context);
        }
        // Outside the loop, so finishing the session is not timed, and inside the scope, while the
        // scene still exists.
        observer.StopRecording();
    }
    Project::SetActiveAssetManager(nullptr);
    manager->Shutdown();
}

// 1,000 batches of 50 rows (action width 7, observation width 12), as a recorder fills them.
struct Batches {
    static constexpr size_t Count = 1000, Rows = 50;
    static constexpr int32_t ActionWidth = 7, ObservationWidth = 12;
    std::vector<Data::TimeSliceBuffer> Items;

    Batches()
    {
        // Counts on across batches and is not reset: the second batch starts at frame 50 with
        // timestamp 1.0.
        int64_t index = 0;
        for (size_t b = 0; b < Count; ++b) {
            Data::TimeSliceBuffer batch;
            for (size_t r = 0; r < Rows; ++r, ++index) {
                batch.EntityIDs.push_back(3002);
                batch.EpisodeIndices.push_back(0);
                batch.FrameIndices.push_back(index);
                batch.Timestamps.push_back(double(index) * 0.02);
                batch.TaskIndices.push_back(0);
                // Values depend on row and column, so they vary through the file: row 100, column
                // 3 gives 50 + 0.03 = 50.03.
                for (int32_t k = 0; k < ActionWidth; ++k)
                    batch.Actions.push_back(double(index) * 0.5 + k * 0.01);
                // The offset added is the end of the row just written: 7, 14 and so on up to 350
                // in each batch. Observations do the same in steps of 12, up to 600.
                batch.ActionOffsets.push_back(int32_t(batch.Actions.size()));
                for (int32_t k = 0; k < ObservationWidth; ++k)
                    batch.Observations.push_back(double(index) * 0.25 - k * 0.02);
                batch.ObservationOffsets.push_back(int32_t(batch.Observations.size()));
            }
            Items.push_back(std::move(batch));
        }
    }
    static const Batches& Get()
    {
        // Built once and shared by both worker benchmarks, which copy from it and never change it.
        static const Batches s_Batches;
        return s_Batches;
    }
};

// The library writing the batches as row groups of one file, each copied into a reused buffer first.
void RecordingWorker_Baseline(benchmark::State& state)
{
    const Batches& batches = Batches::Get();
    const std::filesystem::path directory = BenchDirectory("worker-baseline");
    Data::TimeSliceBuffer buffer;
    std::vector<int64_t> index(Batches::Rows);
    for (auto _ : state) {
        Parquet::FileWriter writer;
        writer.Open(directory / "file-000.parquet", Data::DataFileSchema("robot_id", 7, 12), {Parquet::Codec::Zstd, 1});
        int64_t next = 0;
        for (const Data::TimeSliceBuffer& batch : batches.Items) {
            buffer = batch;
            // Row numbers run through the whole file, so the third batch holds 100 to 149.
            for (int64_t& value : index)
                value = next++;
            // Columns are passed by position without names, so their order and list widths must
            // agree with the schema given to Open.
            const Parquet::ColumnView columns[] = {
                Parquet::ColumnView::Int64(index),
                Parquet::ColumnView::Int64(buffer.EntityIDs),
                Parquet::ColumnView::Double(buffer.Timestamps),
                Parquet::ColumnView::Int64(buffer.EpisodeIndices),
                Parquet::ColumnView::Int64(buffer.FrameIndices),
                Parquet::ColumnView::Int64(buffer.TaskIndices),
                Parquet::ColumnView::DoubleList(buffer.Actions, Batches::ActionWidth),
                Parquet::ColumnView::DoubleList(buffer.Observations, Batches::ObservationWidth)};
            writer.WriteRowGroup(columns);
        }
        writer.Close();
    }
}

// The same batches through the data writer: taken from its pool, filled, submitted, written by its worker,
// until the stop has drained them and written the meta files.
void RecordingWorker_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.2");
    const Batches& batches = Batches::Get();
    const std::filesystem::path directory = BenchDirectory("worker-subject");
    ObserverConfig config;
    config.EnableDiscardFailedEpisodes = true; // a pool of whole episodes: the stream never waits for a batch
    // 2000 s at 30 Hz is 60,000 rows, more than the 50,000 that one session here submits.
    config.MaxEpisodeDurationSeconds = 2000;
    config.DataHz = 30.0;
    // The writer is given its address, so it is declared outside the loop and outlives every
    // writer.
    DataState recordState;
    recordState.SessionDirectory = directory;
    // One name per value: the counts must equal the action and observation widths of the batches.
    recordState.ActionNames.assign(7, "a");
    recordState.ObservationNames.assign(12, "o");
    for (auto _ : state) {
        state.PauseTiming(); // the pool is filled once per session, before recording, and freed after it
        auto writer = std::make_unique<Data::ParquetWriter>();
        writer->Initialize(&recordState, config);
        writer->StartSession();
        state.ResumeTiming();
        writer->BeginEpisode(0);
        for (const Data::TimeSliceBuffer& batch : batches.Items) {
            // The assignment replaces the whole contents, so what a pooled buffer held before does
            // not matter. Ownership then moves to the writer, and the buffer is not touched here
            // again.
            std::shared_ptr<Data::TimeSliceBuffer> buffer = writer->AcquireBuffer();
            *buffer = batch;
            writer->SubmitBuffer(std::move(buffer));
        }
        writer->EndEpisode(true, {});
        writer->StopSession();
        state.PauseTiming();
        writer.reset();
        state.ResumeTiming();
    }
}

} // namespace

// The captured flag becomes the function's second argument, so both variants run the same code.
BENCHMARK_CAPTURE(RecordingStep, Baseline, false)->Name("RecordingStep/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(RecordingStep, Subject, true)->Name("RecordingStep/Subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(RecordingWorker_Baseline)->Name("RecordingWorker/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(RecordingWorker_Subject)->Name("RecordingWorker/Subject")->Unit(benchmark::kMillisecond);
