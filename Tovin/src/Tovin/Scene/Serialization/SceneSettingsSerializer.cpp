#include "Tovin/Scene/Serialization/SceneSerializer.h"

#include <iterator>

#include "Tovin/Core/Log.h"
#include "Tovin/Recording/FFmpegLocator.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin {

namespace {

const char* const s_PixelFormatNames[] = {"RGBA", "RGB24", "YUV420p"};
const char* const s_DataRecordModeNames[] = {"RobotArm", "MujocoFull", "Drone"};
const char* const s_DataWriteModeNames[] = {"Parquet", "CSV"};
const char* const s_VideoCodecNames[] = {"H264", "HEVC", "AV1"};
const char* const s_VideoMethodNames[] = {"FfmpegPipeNVENC", "FFmpegGeneric", "RawRGBA"};

template <size_t N>
const char* EnumName(const char* const (&names)[N], int32_t value)
{
    return value >= 0 && size_t(value) < N ? names[value] : "";
}

// Observer enumerations are read by name only; an unknown name gives the fallback without a message.
template <typename T, size_t N>
void ReadObserverEnum(YAML::Node config, const char* key, const char* const (&names)[N], T& field,
                      int32_t unknown, int32_t absent, const char* warning)
{
    YAML::Node node = config[key];
    if (!node.IsDefined()) {
        field = T(absent);
        TV_CORE_WARN_TAG("SceneSerializer", "{}", warning);
        return;
    }
    const std::string text = node.as<std::string>();
    field = T(unknown);
    for (size_t i = 0; i < N; i++) {
        if (text == names[i]) {
            field = T(int32_t(i));
            return;
        }
    }
}

template <typename T>
void ReadIfDefined(YAML::Node map, const char* key, T& field)
{
    if (YAML::Node node = map[key]; node.IsDefined())
        field = node.as<T>();
}

struct TaskKey {
    const char* Key;
    TimeTaskSettings SceneSettings::*Field;
};

// The eleven plain task maps, in file order.
const TaskKey s_TaskKeys[] = {
    {"OnPreUpdateSettings", &SceneSettings::OnPreUpdateSettings},
    {"OnUpdateSettings", &SceneSettings::OnUpdateSettings},
    {"OnPhysicsUpdateSettings", &SceneSettings::OnPhysicsUpdateSettings},
    {"OnLateUpdateSettings", &SceneSettings::OnLateUpdateSettings},
    {"OnPostUpdateSettings", &SceneSettings::OnPostUpdateSettings},
    {"UpdateRobotControllersSettings", &SceneSettings::UpdateRobotControllersSettings},
    {"UpdateAnimationSettings", &SceneSettings::UpdateAnimationSettings},
    {"UpdateAudioSceneSubsystemSettings", &SceneSettings::UpdateAudioSceneSubsystemSettings},
    {"UpdateExternalActionGateSettings", &SceneSettings::UpdateExternalActionGateSettings},
    {"Box2DSettings", &SceneSettings::Box2DSettings},
    {"JoltSettings", &SceneSettings::JoltSettings},
};

void SerializeObserverConfig(YAML::Emitter& out, const ObserverConfig& config, double dataHz, double videoFramerate)
{
    out << YAML::Key << "ObserverConfig" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "TotalEpisodes" << YAML::Value << config.TotalEpisodes;
    out << YAML::Key << "FilesPerChunk" << YAML::Value << config.FilesPerChunk;
    out << YAML::Key << "MaxDataFileSizeMB" << YAML::Value << config.MaxDataFileSizeMB;
    out << YAML::Key << "MaxVideoFileSizeMB" << YAML::Value << config.MaxVideoFileSizeMB;
    out << YAML::Key << "EpisodesPerFile" << YAML::Value << config.EpisodesPerFile;
    out << YAML::Key << "MaxEpisodeDurationSeconds" << YAML::Value << config.MaxEpisodeDurationSeconds;
    out << YAML::Key << "EnableDiscardFailedEpisodes" << YAML::Value << config.EnableDiscardFailedEpisodes;
    out << YAML::Key << "DataHz" << YAML::Value << dataHz;
    out << YAML::Key << "VideoFramerate" << YAML::Value << videoFramerate;
    out << YAML::Key << "PixelFormat" << YAML::Value << EnumName(s_PixelFormatNames, int32_t(config.PixelFormat));
    out << YAML::Key << "DataRecordMode" << YAML::Value
        << EnumName(s_DataRecordModeNames, int32_t(config.DataRecordMode));
    out << YAML::Key << "DataWriteMode" << YAML::Value
        << EnumName(s_DataWriteModeNames, int32_t(config.DataWriteMode));
    out << YAML::Key << "VideoCodec" << YAML::Value << EnumName(s_VideoCodecNames, int32_t(config.VideoCodec));
    out << YAML::Key << "VideoMethod" << YAML::Value << EnumName(s_VideoMethodNames, int32_t(config.VideoMethod));
    out << YAML::Key << "EnableRecordVideo" << YAML::Value << config.EnableRecordVideo;
    out << YAML::Key << "EnableRecordData" << YAML::Value << config.EnableRecordData;
    out << YAML::Key << "EnableRecordMasks" << YAML::Value << config.EnableRecordMasks;
    out << YAML::Key << "EnableMaskJitter" << YAML::Value << config.EnableMaskJitter;
    out << YAML::Key << "OutputDirectory" << YAML::Value << config.OutputDirectory.string();
    out << YAML::Key << "Cameras" << YAML::Value << YAML::BeginSeq;
    for (const RecordingCamera& camera : config.Cameras) {
        out << YAML::BeginMap;
        out << YAML::Key << "EntityID" << YAML::Value << camera.EntityID;
        out << YAML::Key << "CameraName" << YAML::Value << camera.CameraName;
        out << YAML::Key << "VideoWidth" << YAML::Value << camera.VideoWidth;
        out << YAML::Key << "VideoHeight" << YAML::Value << camera.VideoHeight;
        out << YAML::EndMap;
    }
    out << YAML::EndSeq;
    out << YAML::Key << "RegisteredTasks" << YAML::Value << YAML::BeginSeq;
    for (const RegisteredTask& task : config.RegisteredTasks) {
        out << YAML::BeginMap;
        out << YAML::Key << "Index" << YAML::Value << task.Index;
        out << YAML::Key << "Description" << YAML::Value << task.Description;
        out << YAML::EndMap;
    }
    out << YAML::EndSeq;
    out << YAML::EndMap;
}

void DeserializeObserverConfig(YAML::Node node, ObserverConfig& config)
{
    ReadIfDefined(node, "TotalEpisodes", config.TotalEpisodes);
    ReadIfDefined(node, "EpisodesPerFile", config.EpisodesPerFile);
    ReadIfDefined(node, "FilesPerChunk", config.FilesPerChunk);
    ReadIfDefined(node, "MaxDataFileSizeMB", config.MaxDataFileSizeMB);
    ReadIfDefined(node, "MaxVideoFileSizeMB", config.MaxVideoFileSizeMB);
    ReadIfDefined(node, "MaxEpisodeDurationSeconds", config.MaxEpisodeDurationSeconds);
    ReadIfDefined(node, "EnableDiscardFailedEpisodes", config.EnableDiscardFailedEpisodes);
    ReadIfDefined(node, "DataHz", config.DataHz);
    ReadIfDefined(node, "VideoFramerate", config.VideoFramerate);

    ReadObserverEnum(node, "PixelFormat", s_PixelFormatNames, config.PixelFormat, 0, 0,
                     "PixelFormat not specified in scene file, defaulting to RGBA. If you are using an older scene "
                     "file, consider updating it to explicitly specify PixelFormat.");
    ReadObserverEnum(node, "DataRecordMode", s_DataRecordModeNames, config.DataRecordMode, 0, 0,
                     "DataRecordMode not specified in scene file, defaulting to RobotArm. If you are using an older "
                     "scene file, consider updating it to explicitly specify DataRecordMode.");
    ReadObserverEnum(node, "DataWriteMode", s_DataWriteModeNames, config.DataWriteMode, 0, 0,
                     "DataWriteMode not specified in scene file, defaulting to Parquet. If you are using an older "
                     "scene file, consider updating it to explicitly specify DataWriteMode.");
    ReadObserverEnum(node, "VideoMethod", s_VideoMethodNames, config.VideoMethod, 1, 1,
                     "VideoMethod not specified in scene file, defaulting to FFmpegGeneric. If you are using an "
                     "older scene file, consider updating it to explicitly specify VideoMethod.");
    ReadObserverEnum(node, "VideoCodec", s_VideoCodecNames, config.VideoCodec, 0, 0,
                     "VideoCodec not specified in scene file, defaulting to H264. If you are using an older scene "
                     "file, consider updating it to explicitly specify VideoCodec.");

    ReadIfDefined(node, "EnableRecordVideo", config.EnableRecordVideo);
    if (config.EnableRecordVideo)
        FFmpegLocator::WarnIfMissing();
    ReadIfDefined(node, "EnableRecordData", config.EnableRecordData);
    ReadIfDefined(node, "EnableRecordMasks", config.EnableRecordMasks);
    ReadIfDefined(node, "EnableMaskJitter", config.EnableMaskJitter);
    // Only stored: the recorder that writes there confines the path.
    if (YAML::Node directory = node["OutputDirectory"]; directory.IsDefined())
        config.OutputDirectory = directory.as<std::string>();

    if (YAML::Node cameras = node["Cameras"]; cameras.IsDefined() && cameras.IsSequence()) {
        config.Cameras.clear();
        for (YAML::Node item : cameras) {
            RecordingCamera camera;
            camera.EntityID = item["EntityID"].as<uint64_t>();
            camera.CameraName = item["CameraName"].as<std::string>();
            camera.VideoWidth = item["VideoWidth"].as<uint32_t>();
            camera.VideoHeight = item["VideoHeight"].as<uint32_t>();
            config.Cameras.push_back(std::move(camera));
        }
    }
    if (YAML::Node tasks = node["RegisteredTasks"]; tasks.IsDefined() && tasks.IsSequence()) {
        config.RegisteredTasks.clear();
        for (YAML::Node item : tasks) {
            RegisteredTask task;
            task.Index = item["Index"].as<int32_t>();
            task.Description = item["Description"].as<std::string>();
            config.RegisteredTasks.push_back(std::move(task));
        }
    }
}

void SerializeMujocoSettings(YAML::Emitter& out, const MujocoTaskSettings& mujoco, const TimeTaskSettings& resolved)
{
    out << YAML::Key << "MujocoSettings" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "Enabled" << YAML::Value << mujoco.Enabled;
    out << YAML::Key << "Frequency" << YAML::Value << resolved.Task.Runner.Frequency;
    out << YAML::Key << "Priority" << YAML::Value << resolved.Task.Priority;
    out << YAML::Key << "Phase" << YAML::Value << resolved.Task.Phase;
    out << YAML::Key << "Substeps" << YAML::Value << mujoco.Substeps;
    out << YAML::Key << "Mode" << YAML::Value << mujoco.Mode;
    out << YAML::Key << "DefaultBackend" << YAML::Value << uint32_t(mujoco.DefaultBackend);
    out << YAML::Key << "ShowBakeDebugHUD" << YAML::Value << mujoco.ShowBakeDebugHUD;
    out << YAML::Key << "ShowPrefetchStatus" << YAML::Value << mujoco.ShowPrefetchStatus;
    out << YAML::Key << "ConcurrentBaking" << YAML::Value << mujoco.ConcurrentBaking;
    out << YAML::Key << "VHACDInternalThreading" << YAML::Value << mujoco.VHACDInternalThreading;
    out << YAML::Key << "VHACDMaxVerticesPerHull" << YAML::Value << mujoco.VHACDMaxVerticesPerHull;
    out << YAML::Key << "VolumeErrorPct" << YAML::Value << mujoco.VolumeErrorPct;
    out << YAML::Key << "MaxRecursionDepth" << YAML::Value << mujoco.MaxRecursionDepth;
    out << YAML::Key << "MaxVoxelResolution" << YAML::Value << mujoco.MaxVoxelResolution;
    out << YAML::Key << "MaxThreshold" << YAML::Value << mujoco.MaxThreshold;
    out << YAML::EndMap;
}

void DeserializeMujocoSettings(YAML::Node node, MujocoTaskSettings& mujoco)
{
    ReadIfDefined(node, "Enabled", mujoco.Enabled);
    ReadIfDefined(node, "Frequency", mujoco.Task.Runner.Frequency);
    ReadIfDefined(node, "Priority", mujoco.Task.Priority);
    ReadIfDefined(node, "Phase", mujoco.Task.Phase);
    ReadIfDefined(node, "Substeps", mujoco.Substeps);
    ReadIfDefined(node, "Mode", mujoco.Mode);
    if (YAML::Node backend = node["DefaultBackend"]; backend.IsDefined())
        mujoco.DefaultBackend = uint8_t(backend.as<uint32_t>());
    ReadIfDefined(node, "ShowBakeDebugHUD", mujoco.ShowBakeDebugHUD);
    ReadIfDefined(node, "ShowPrefetchStatus", mujoco.ShowPrefetchStatus);
    ReadIfDefined(node, "ConcurrentBaking", mujoco.ConcurrentBaking);
    ReadIfDefined(node, "VHACDInternalThreading", mujoco.VHACDInternalThreading);
    ReadIfDefined(node, "VHACDMaxVerticesPerHull", mujoco.VHACDMaxVerticesPerHull);
    ReadIfDefined(node, "VolumeErrorPct", mujoco.VolumeErrorPct);
    ReadIfDefined(node, "MaxRecursionDepth", mujoco.MaxRecursionDepth);
    if (node["MaxVoxelResolution"].IsDefined())
        ReadIfDefined(node, "MaxVoxelResolution", mujoco.MaxVoxelResolution);
    else
        ReadIfDefined(node, "DefaultVoxelResolution", mujoco.MaxVoxelResolution);
    if (node["MaxThreshold"].IsDefined())
        ReadIfDefined(node, "MaxThreshold", mujoco.MaxThreshold);
    else
        ReadIfDefined(node, "DefaultThreshold", mujoco.MaxThreshold);
}

} // namespace

TimeTaskSettings SceneSerializer::ResolveTaskRunner(const std::vector<TimeRunnerSettings>& runners,
                                                    const TimeTaskSettings& task)
{
    TimeTaskSettings resolved = task;
    TimeRunnerSettings& runner = resolved.Task.Runner;
    for (const TimeRunnerSettings& candidate : runners) {
        if (candidate.ID == runner.ID) {
            runner.Name = candidate.Name;
            runner.Frequency = candidate.Frequency;
            return resolved;
        }
    }
    for (const TimeRunnerSettings& candidate : runners) {
        if (candidate.Name == runner.Name && candidate.Frequency == runner.Frequency) {
            runner.ID = candidate.ID;
            return resolved;
        }
    }
    return resolved;
}

void SceneSerializer::SerializeTaskSettings(YAML::Emitter& out, const char* key, const TimeTaskSettings& task,
                                            const std::vector<TimeRunnerSettings>& runners)
{
    const TimeTaskSettings resolved = ResolveTaskRunner(runners, task);
    out << YAML::Key << key << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "Enabled" << YAML::Value << task.Enabled;
    out << YAML::Key << "RunnerID" << YAML::Value << uint32_t(resolved.Task.Runner.ID);
    out << YAML::Key << "RunnerName" << YAML::Value << resolved.Task.Runner.Name;
    out << YAML::Key << "Frequency" << YAML::Value << resolved.Task.Runner.Frequency;
    out << YAML::Key << "Priority" << YAML::Value << resolved.Task.Priority;
    out << YAML::Key << "Phase" << YAML::Value << resolved.Task.Phase;
    out << YAML::EndMap;
}

void SceneSerializer::DeserializeTaskSettings(YAML::Node section, const char* key, TimeTaskSettings& task)
{
    YAML::Node node = section[key];
    if (!node.IsDefined())
        return;
    ReadIfDefined(node, "Enabled", task.Enabled);
    if (YAML::Node id = node["RunnerID"]; id.IsDefined())
        task.Task.Runner.ID = uint8_t(id.as<int32_t>());
    ReadIfDefined(node, "RunnerName", task.Task.Runner.Name);
    ReadIfDefined(node, "Frequency", task.Task.Runner.Frequency);
    ReadIfDefined(node, "Priority", task.Task.Priority);
    ReadIfDefined(node, "Phase", task.Task.Phase);
}

void SceneSerializer::SerializeSceneSettings(YAML::Emitter& out)
{
    const SceneSettings& settings = m_Scene->GetSettings();
    const std::vector<TimeRunnerSettings> runners =
        settings.TimeRunners.empty() ? m_Scene->GetTimeManager().GetRunners() : settings.TimeRunners;

    out << YAML::Key << "SceneSettings" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "SceneTimeMode" << YAML::Value << SceneTimeModeToString(settings.TimeMode);
    out << YAML::Key << "DisableViewportInHighPerformanceMode" << YAML::Value
        << settings.DisableViewportInHighPerformanceMode;
    out << YAML::Key << "StrictUIResponsiveness" << YAML::Value << settings.StrictUIResponsiveness;
    out << YAML::Key << "StrictUIHz" << YAML::Value << settings.StrictUIHz;
    out << YAML::Key << "AutoDisableResponsiveness" << YAML::Value << settings.AutoDisableResponsiveness;
    out << YAML::Key << "FreeStepEnabled" << YAML::Value << settings.FreeStepEnabled;

    out << YAML::Key << "TimeRunners" << YAML::Value << YAML::BeginSeq;
    for (const TimeRunnerSettings& runner : runners) {
        out << YAML::BeginMap;
        out << YAML::Key << "ID" << YAML::Value << uint32_t(runner.ID);
        out << YAML::Key << "Name" << YAML::Value << runner.Name;
        out << YAML::Key << "Frequency" << YAML::Value << runner.Frequency;
        out << YAML::Key << "Locked" << YAML::Value << runner.Locked;
        out << YAML::EndMap;
    }
    out << YAML::EndSeq;

    for (const TaskKey& task : s_TaskKeys)
        SerializeTaskSettings(out, task.Key, settings.*task.Field, runners);
    SerializeMujocoSettings(out, settings.MujocoSettings, ResolveTaskRunner(runners, settings.MujocoSettings));
    SerializeTaskSettings(out, "UpdateDataRecorderSettings", settings.UpdateDataRecorderSettings, runners);
    SerializeTaskSettings(out, "UpdateDataCameraRecorderSettings", settings.UpdateDataCameraRecorderSettings,
                          runners);

    const double dataHz = ResolveTaskRunner(runners, settings.UpdateDataRecorderSettings).Task.Runner.Frequency;
    const double videoFramerate =
        ResolveTaskRunner(runners, settings.UpdateDataCameraRecorderSettings).Task.Runner.Frequency;
    SerializeObserverConfig(out, settings.ObserverConfig, dataHz, videoFramerate);

    const EditorCameraSettings& camera = settings.EditorCamera;
    out << YAML::Key << "EditorCamera" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "Position" << YAML::Value << camera.Position;
    out << YAML::Key << "FocalPoint" << YAML::Value << camera.FocalPoint;
    out << YAML::Key << "Distance" << YAML::Value << camera.Distance;
    out << YAML::Key << "Pitch" << YAML::Value << camera.Pitch;
    out << YAML::Key << "Yaw" << YAML::Value << camera.Yaw;
    out << YAML::EndMap;

    out << YAML::EndMap;
}

void SceneSerializer::DeserializeSceneSettings(YAML::Node node)
{
    SceneSettings& settings = m_Scene->GetSettings();
    settings.TimeMode = DeserializeEnum<SceneTimeMode>(node["SceneTimeMode"], settings.TimeMode);
    ReadIfDefined(node, "DisableViewportInHighPerformanceMode", settings.DisableViewportInHighPerformanceMode);
    ReadIfDefined(node, "StrictUIResponsiveness", settings.StrictUIResponsiveness);
    if (YAML::Node hz = node["StrictUIHz"]; hz.IsDefined())
        settings.StrictUIHz = hz.as<int64_t>();
    ReadIfDefined(node, "AutoDisableResponsiveness", settings.AutoDisableResponsiveness);
    ReadIfDefined(node, "FreeStepEnabled", settings.FreeStepEnabled);

    bool runnersFromFile = false;
    if (YAML::Node runners = node["TimeRunners"]; runners.IsSequence() && runners.size() > 0) {
        settings.TimeRunners.clear();
        for (YAML::Node item : runners) {
            TimeRunnerSettings runner;
            runner.ID = uint8_t(item["ID"].as<int32_t>());
            runner.Name = item["Name"].as<std::string>();
            runner.Frequency = item["Frequency"].as<double>();
            ReadIfDefined(item, "Locked", runner.Locked);
            settings.TimeRunners.push_back(std::move(runner));
        }
        runnersFromFile = true;
    } else {
        settings.TimeRunners = m_Scene->GetTimeManager().GetRunners();
    }

    for (const TaskKey& task : s_TaskKeys)
        DeserializeTaskSettings(node, task.Key, settings.*task.Field);
    if (YAML::Node mujoco = node["MujocoSettings"]; mujoco.IsDefined())
        DeserializeMujocoSettings(mujoco, settings.MujocoSettings);
    DeserializeTaskSettings(node, "UpdateDataRecorderSettings", settings.UpdateDataRecorderSettings);
    DeserializeTaskSettings(node, "UpdateDataCameraRecorderSettings", settings.UpdateDataCameraRecorderSettings);

    if (YAML::Node observer = node["ObserverConfig"]; observer.IsDefined())
        DeserializeObserverConfig(observer, settings.ObserverConfig);

    if (YAML::Node camera = node["EditorCamera"]; camera.IsDefined()) {
        ReadIfDefined(camera, "Position", settings.EditorCamera.Position);
        ReadIfDefined(camera, "FocalPoint", settings.EditorCamera.FocalPoint);
        ReadIfDefined(camera, "Distance", settings.EditorCamera.Distance);
        ReadIfDefined(camera, "Pitch", settings.EditorCamera.Pitch);
        ReadIfDefined(camera, "Yaw", settings.EditorCamera.Yaw);
    }

    if (runnersFromFile)
        m_Scene->GetTimeManager().SetRunners(settings.TimeRunners);
    settings.ApplyPacing(m_Scene->GetTimeManager());
}

} // namespace Tovin
