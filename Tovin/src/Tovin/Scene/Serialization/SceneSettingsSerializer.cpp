/*
 * Turns a scene's settings into the "SceneSettings" map of the document and back. The key tables
 * pair YAML keys with fields, and one table drives both directions, though a row of the observer
 * table must also be listed in a read-order array to be loaded. Saving settles on one runner list
 * first and resolves the tasks against it, so a task map names the listed runner it matches.
 * Loading fills the scene's settings in place, in nearly the order of the file, and touches the
 * time manager's runners and pacing only at the end, once the values they depend on are in.
 */
#include "Tovin/Scene/Serialization/SceneSerializer.h"

#include <iterator>

#include "Tovin/Core/Log.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/Serialization/KeyTable.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin {

namespace {

// In this array and the four below, a name's position is the numeric value of its enumerator,
// because NamedKey casts between the two. Reordering an array without its enumeration makes a
// saved name load as a different value.
const char* const s_PixelFormatNames[] = {"RGBA", "RGB24", "YUV420p"};
const char* const s_DataRecordModeNames[] = {"RobotArm", "MujocoFull", "Drone"};
const char* const s_DataWriteModeNames[] = {"Parquet", "CSV"};
const char* const s_VideoCodecNames[] = {"H264", "HEVC", "AV1"};
const char* const s_VideoMethodNames[] = {"FfmpegPipeNVENC", "FFmpegGeneric", "RawRGBA"};

// An observer enumeration, written and read by name only. An unknown name gives Unknown without a message;
// an absent key gives Absent with a warning.
template <typename E, size_t N>
struct NamedKey {
    const char* Name;
    E ObserverConfig::*Field;
    // Held as a reference to the array so that N stays known; it bounds the lookup in Write and
    // the search in Read.
    const char* const (&Names)[N];
    E Unknown;
    // Also indexes Names for the warning in Read, so its value must lie below N.
    E Absent;

    void Write(YAML::Emitter& out, const ObserverConfig& config) const
    {
        // A negative value turns into a huge size_t, so the one comparison below covers both ends
        // of the range. A value outside it is written as an empty string instead of indexing past
        // Names.
        const auto value = size_t(int32_t(config.*Field));
        out << YAML::Key << Name << YAML::Value << (value < N ? Names[value] : "");
    }

    void Read(const Keys::MapKeys& map, ObserverConfig& config) const
    {
        const YAML::Node* found = map.Find(Name);
        if (!found) {
            config.*Field = Absent;
            TV_CORE_WARN_TAG("SceneSerializer", "{} not specified in scene file, defaulting to {}. If you are using an "
                             "older scene file, consider updating it to explicitly specify {}.", Name,
                             Names[size_t(Absent)], Name);
            return;
        }
        // A sequence or a map under the key raises here, before the field has been changed.
        const std::string text = found->as<std::string>();
        // Set before the search, so a text that matches nothing leaves the loop with the fallback
        // in place. The match is exact, case included: for DataRecordMode "Drone" gives value 2,
        // while "drone" gives RobotArm.
        config.*Field = Unknown;
        for (size_t i = 0; i < N; i++) {
            if (text == Names[i]) {
                config.*Field = E(int32_t(i));
                return;
            }
        }
    }
};

// Deduces the enumeration and the number of names from the arguments, so a table row need not
// spell out either.
template <typename E, size_t N>
NamedKey<E, N> Named(const char* name, E ObserverConfig::*field, const char* const (&names)[N], E unknown, E absent)
{
    return {name, field, names, unknown, absent};
}

// Ties the key of a task map to its settings member, so that saving and loading walk the same list
// and cannot disagree on a key.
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

// Settings keys before the runner list; SceneTimeMode, first of all, is written by name.
const char* const s_TimeModeKey = "SceneTimeMode";
const auto s_SettingsKeys = std::make_tuple(
    Keys::Member<&SceneSettings::DisableViewportInHighPerformanceMode>("DisableViewportInHighPerformanceMode"),
    Keys::Member<&SceneSettings::StrictUIResponsiveness>("StrictUIResponsiveness"),
    Keys::Member<&SceneSettings::StrictUIHz>("StrictUIHz"),
    Keys::Member<&SceneSettings::AutoDisableResponsiveness>("AutoDisableResponsiveness"),
    Keys::Member<&SceneSettings::FreeStepEnabled>("FreeStepEnabled"));

const auto s_RunnerKeys = std::make_tuple(
    Keys::Member<&TimeRunnerSettings::ID>("ID").Required().As<int32_t>(),
    Keys::Member<&TimeRunnerSettings::Name>("Name").Required(),
    Keys::Member<&TimeRunnerSettings::Frequency>("Frequency").Required(),
    Keys::Member<&TimeRunnerSettings::Locked>("Locked"));

// A task map is written with its runner resolved against the scene's runners.
const auto s_TaskSettingsKeys = std::make_tuple(
    Keys::Member<&TimeTaskSettings::Enabled>("Enabled"),
    Keys::Member<&TimeTaskSettings::Task, &TimeTask::Runner, &TimeRunnerSettings::ID>("RunnerID").As<int32_t>(),
    Keys::Member<&TimeTaskSettings::Task, &TimeTask::Runner, &TimeRunnerSettings::Name>("RunnerName"),
    Keys::Member<&TimeTaskSettings::Task, &TimeTask::Runner, &TimeRunnerSettings::Frequency>("Frequency"),
    Keys::Member<&TimeTaskSettings::Task, &TimeTask::Priority>("Priority"),
    Keys::Member<&TimeTaskSettings::Task, &TimeTask::Phase>("Phase"));

using Mujoco = MujocoTaskSettings;
// The MemberOf rows reach fields of the TimeTaskSettings base through the derived type. Unlike
// s_TaskSettingsKeys, this table has no RunnerID or RunnerName: the file carries only the runner's
// frequency, and loading leaves the runner's ID and name as the settings held them.
const auto s_MujocoKeys = std::make_tuple(
    Keys::MemberOf<Mujoco, &TimeTaskSettings::Enabled>("Enabled"),
    Keys::MemberOf<Mujoco, &TimeTaskSettings::Task, &TimeTask::Runner, &TimeRunnerSettings::Frequency>("Frequency"),
    Keys::MemberOf<Mujoco, &TimeTaskSettings::Task, &TimeTask::Priority>("Priority"),
    Keys::MemberOf<Mujoco, &TimeTaskSettings::Task, &TimeTask::Phase>("Phase"),
    Keys::Member<&Mujoco::Substeps>("Substeps"),
    Keys::Member<&Mujoco::Mode>("Mode"),
    Keys::Member<&Mujoco::DefaultBackend>("DefaultBackend").As<uint32_t>(),
    Keys::Member<&Mujoco::ShowBakeDebugHUD>("ShowBakeDebugHUD"),
    Keys::Member<&Mujoco::ShowPrefetchStatus>("ShowPrefetchStatus"),
    Keys::Member<&Mujoco::ConcurrentBaking>("ConcurrentBaking"),
    Keys::Member<&Mujoco::VHACDInternalThreading>("VHACDInternalThreading"),
    Keys::Member<&Mujoco::VHACDMaxVerticesPerHull>("VHACDMaxVerticesPerHull"),
    Keys::Member<&Mujoco::VolumeErrorPct>("VolumeErrorPct"),
    Keys::Member<&Mujoco::MaxRecursionDepth>("MaxRecursionDepth"),
    Keys::Member<&Mujoco::MaxVoxelResolution>("MaxVoxelResolution").Formerly("DefaultVoxelResolution"),
    Keys::Member<&Mujoco::MaxThreshold>("MaxThreshold").Formerly("DefaultThreshold"),
    // Not a key of the block: a scene that turns the overlay off carries it, every other scene is written
    // without it.
    Keys::Member<&Mujoco::IKOverlay>("IKOverlay").OmittedAt(true));

using Observer = ObserverConfig;
// DataHz and VideoFramerate are written from the recorder tasks' runners.
const auto s_ObserverKeys = std::make_tuple(
    Keys::Member<&Observer::TotalEpisodes>("TotalEpisodes"),
    Keys::Member<&Observer::FilesPerChunk>("FilesPerChunk"),
    Keys::Member<&Observer::MaxDataFileSizeMB>("MaxDataFileSizeMB"),
    Keys::Member<&Observer::MaxVideoFileSizeMB>("MaxVideoFileSizeMB"),
    Keys::Member<&Observer::EpisodesPerFile>("EpisodesPerFile"),
    Keys::Member<&Observer::MaxEpisodeDurationSeconds>("MaxEpisodeDurationSeconds"),
    Keys::Member<&Observer::EnableDiscardFailedEpisodes>("EnableDiscardFailedEpisodes"),
    Keys::Member<&Observer::DataHz>("DataHz"),
    Keys::Member<&Observer::VideoFramerate>("VideoFramerate"),
    Named("PixelFormat", &Observer::PixelFormat, s_PixelFormatNames, PixelFormat::RGBA, PixelFormat::RGBA),
    Named("DataRecordMode", &Observer::DataRecordMode, s_DataRecordModeNames, DataRecordMode::RobotArm,
          DataRecordMode::RobotArm),
    Named("DataWriteMode", &Observer::DataWriteMode, s_DataWriteModeNames, DataWriteMode::Parquet,
          DataWriteMode::Parquet),
    Named("VideoCodec", &Observer::VideoCodec, s_VideoCodecNames, VideoCodec::H264, VideoCodec::H264),
    Named("VideoMethod", &Observer::VideoMethod, s_VideoMethodNames, VideoMethod::FFmpegGeneric,
          VideoMethod::FFmpegGeneric),
    Keys::Member<&Observer::EnableRecordVideo>("EnableRecordVideo"),
    Keys::Member<&Observer::EnableRecordData>("EnableRecordData"),
    Keys::Member<&Observer::EnableRecordMasks>("EnableRecordMasks"),
    Keys::Member<&Observer::EnableMaskJitter>("EnableMaskJitter"),
    // Only stored: the recorder that writes there confines the path.
    Keys::Member<&Observer::OutputDirectory>("OutputDirectory").As<std::string>());
// TotalEpisodes, EpisodesPerFile, FilesPerChunk, the two file sizes, and the rest in table order but
// VideoMethod before VideoCodec. The video warning follows EnableRecordVideo (index 14).
const uint8_t s_ObserverReadOrder[] = {0, 4, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 13, 12, 14};
// The numbers in both arrays are positions in s_ObserverKeys, counted from 0. Inserting or moving
// a row there means renumbering here, and a row listed in neither array is written but not read.
// Together they now cover positions 0 to 18, each once.
const uint8_t s_ObserverReadOrderAfterVideo[] = {15, 16, 17, 18};

const auto s_RecordingCameraKeys = std::make_tuple(
    Keys::Member<&RecordingCamera::EntityID>("EntityID").Required(),
    Keys::Member<&RecordingCamera::CameraName>("CameraName").Required(),
    Keys::Member<&RecordingCamera::VideoWidth>("VideoWidth").Required(),
    Keys::Member<&RecordingCamera::VideoHeight>("VideoHeight").Required());

const auto s_RegisteredTaskKeys = std::make_tuple(Keys::Member<&RegisteredTask::Index>("Index").Required(),
                                                  Keys::Member<&RegisteredTask::Description>("Description").Required());

const auto s_EditorCameraKeys = std::make_tuple(
    Keys::Member<&EditorCameraSettings::Position>("Position"),
    Keys::Member<&EditorCameraSettings::FocalPoint>("FocalPoint"),
    Keys::Member<&EditorCameraSettings::Distance>("Distance"),
    Keys::Member<&EditorCameraSettings::Pitch>("Pitch"),
    Keys::Member<&EditorCameraSettings::Yaw>("Yaw"));

// A sequence of maps of one table.
template <typename T, typename Table>
void WriteList(YAML::Emitter& out, const char* key, const std::vector<T>& items, const Table& table)
{
    // An empty list is still written, as an empty sequence. ReadList clears its list on that,
    // whereas a missing key would leave the old items standing.
    out << YAML::Key << key << YAML::Value << YAML::BeginSeq;
    for (const T& item : items) {
        out << YAML::BeginMap;
        Keys::Write(out, item, table);
        out << YAML::EndMap;
    }
    out << YAML::EndSeq;
}

// A sequence replaces the list; anything else keeps it.
template <typename T, typename Table>
void ReadList(YAML::Node map, const char* key, std::vector<T>& items, const Table& table)
{
    YAML::Node list = map[key];
    if (!list.IsDefined() || !list.IsSequence())
        return;
    // The old items go before the new ones are read, so if an item raises, the list is left
    // holding just the items ahead of it.
    items.clear();
    for (YAML::Node node : list) {
        // Built afresh for each node, so nothing carries over from the item before.
        T item;
        Keys::Read(node, item, table);
        items.push_back(std::move(item));
    }
}

void SerializeObserverConfig(YAML::Emitter& out, const ObserverConfig& config, double dataHz, double videoFramerate)
{
    // The two rates are put into a copy, which leaves the scene's own config as it was. The lists
    // below can come from the original because the copy differs only in those rates.
    ObserverConfig written = config;
    written.DataHz = dataHz;
    written.VideoFramerate = videoFramerate;
    out << YAML::Key << "ObserverConfig" << YAML::Value << YAML::BeginMap;
    Keys::Write(out, written, s_ObserverKeys);
    WriteList(out, "Cameras", config.Cameras, s_RecordingCameraKeys);
    WriteList(out, "RegisteredTasks", config.RegisteredTasks, s_RegisteredTaskKeys);
    out << YAML::EndMap;
}

// Reads in two passes with the registered hooks between them. When a hook runs, the config already
// has the values up to EnableRecordVideo, but the other record flags, the output directory, the
// cameras and the registered tasks are still those from before the load. Moving a key across the
// hook call changes what hooks see.
void DeserializeObserverConfig(YAML::Node node, ObserverConfig& config)
{
    Keys::Read(node, config, s_ObserverKeys, s_ObserverReadOrder);
    for (SceneHooks::ObserverConfigReadFn read : SceneHooks::GetObserverConfigRead())
        read(config);
    Keys::Read(node, config, s_ObserverKeys, s_ObserverReadOrderAfterVideo);
    ReadList(node, "Cameras", config.Cameras, s_RecordingCameraKeys);
    ReadList(node, "RegisteredTasks", config.RegisteredTasks, s_RegisteredTaskKeys);
}

void SerializeMujocoSettings(YAML::Emitter& out, const MujocoTaskSettings& mujoco, const TimeTaskSettings& resolved)
{
    MujocoTaskSettings written = mujoco;
    // Assigning through the base reference replaces just the task part, with its resolved runner;
    // the fields that MujocoTaskSettings adds keep the values copied above.
    static_cast<TimeTaskSettings&>(written) = resolved;
    out << YAML::Key << "MujocoSettings" << YAML::Value << YAML::BeginMap;
    Keys::Write(out, written, s_MujocoKeys);
    out << YAML::EndMap;
}

} // namespace

// Works on a copy and changes only the runner inside it. With runners (1, "Main", 60) and (2,
// "Physics", 240), a task holding (2, "Old", 100) becomes (2, "Physics", 240), one holding (7,
// "Main", 60) becomes (1, "Main", 60), and one holding (7, "Main", 30) stays as it is. If several
// runners match, the first in the list wins.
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
    // A second loop rather than a second test in the first one: an ID match late in the list has
    // to beat a name match early in it. Frequencies are compared for exact equality, so a nearly
    // equal one does not match.
    for (const TimeRunnerSettings& candidate : runners) {
        if (candidate.Name == runner.Name && candidate.Frequency == runner.Frequency) {
            runner.ID = candidate.ID;
            return resolved;
        }
    }
    return resolved;
}

// The caller passes the runner list in, so that all task maps of one save are resolved against the
// same runners that are written under "TimeRunners".
void SceneSerializer::SerializeTaskSettings(YAML::Emitter& out, const char* key, const TimeTaskSettings& task,
                                            const std::vector<TimeRunnerSettings>& runners)
{
    out << YAML::Key << key << YAML::Value << YAML::BeginMap;
    Keys::Write(out, ResolveTaskRunner(runners, task), s_TaskSettingsKeys);
    out << YAML::EndMap;
}

// A missing map leaves the task untouched. The runner is stored just as the file gives it; it is
// not resolved against the runner list here, only when the settings are saved.
void SceneSerializer::DeserializeTaskSettings(YAML::Node section, const char* key, TimeTaskSettings& task)
{
    if (YAML::Node node = section[key]; node.IsDefined())
        Keys::Read(node, task, s_TaskSettingsKeys);
}

void SceneSerializer::SerializeSceneSettings(YAML::Emitter& out)
{
    const SceneSettings& settings = m_Scene->GetSettings();
    // Settings without runners of their own are saved with the time manager's. This is a local
    // copy: the save does not store the list in the settings, and the tasks below resolve against
    // it as well.
    const std::vector<TimeRunnerSettings> runners =
        settings.TimeRunners.empty() ? m_Scene->GetTimeManager().GetRunners() : settings.TimeRunners;

    out << YAML::Key << "SceneSettings" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << s_TimeModeKey << YAML::Value << SceneTimeModeToString(settings.TimeMode);
    Keys::Write(out, settings, s_SettingsKeys);
    WriteList(out, "TimeRunners", runners, s_RunnerKeys);

    for (const TaskKey& task : s_TaskKeys)
        SerializeTaskSettings(out, task.Key, settings.*task.Field, runners);
    SerializeMujocoSettings(out, settings.MujocoSettings, ResolveTaskRunner(runners, settings.MujocoSettings));
    SerializeTaskSettings(out, "UpdateDataRecorderSettings", settings.UpdateDataRecorderSettings, runners);
    SerializeTaskSettings(out, "UpdateDataCameraRecorderSettings", settings.UpdateDataCameraRecorderSettings,
                          runners);

    // The rates in the file follow the recorder tasks, not the config's own DataHz and
    // VideoFramerate. If the data recorder's task resolves to a 50 Hz runner, DataHz is written as
    // 50 even when the config holds 30.
    const double dataHz = ResolveTaskRunner(runners, settings.UpdateDataRecorderSettings).Task.Runner.Frequency;
    const double videoFramerate =
        ResolveTaskRunner(runners, settings.UpdateDataCameraRecorderSettings).Task.Runner.Frequency;
    SerializeObserverConfig(out, settings.ObserverConfig, dataHz, videoFramerate);

    out << YAML::Key << "EditorCamera" << YAML::Value << YAML::BeginMap;
    Keys::Write(out, settings.EditorCamera, s_EditorCameraKeys);
    out << YAML::EndMap;

    out << YAML::EndMap;
}

// Changes the live settings as it goes, without a rollback: if a value raises, the ones read
// before it stay changed, while the SetRunners and ApplyPacing calls at the end are not reached.
void SceneSerializer::DeserializeSceneSettings(YAML::Node node)
{
    SceneSettings& settings = m_Scene->GetSettings();
    // The current mode goes in as the fallback, so a missing key or an unknown name keeps it.
    settings.TimeMode = DeserializeEnum<SceneTimeMode>(node[s_TimeModeKey], settings.TimeMode);
    Keys::Read(node, settings, s_SettingsKeys);

    bool runnersFromFile = false;
    // ReadList does not fit here because it would accept an empty sequence and leave the scene
    // with no runners. A missing, empty or malformed list takes the other branch instead.
    if (YAML::Node runners = node["TimeRunners"]; runners.IsSequence() && runners.size() > 0) {
        settings.TimeRunners.clear();
        for (YAML::Node item : runners) {
            TimeRunnerSettings runner;
            Keys::Read(item, runner, s_RunnerKeys);
            settings.TimeRunners.push_back(std::move(runner));
        }
        runnersFromFile = true;
    } else {
        // Replaces whatever runners the settings held, so they mirror the manager when the file
        // brings none.
        settings.TimeRunners = m_Scene->GetTimeManager().GetRunners();
    }

    for (const TaskKey& task : s_TaskKeys)
        DeserializeTaskSettings(node, task.Key, settings.*task.Field);
    if (YAML::Node mujoco = node["MujocoSettings"]; mujoco.IsDefined())
        Keys::Read(mujoco, settings.MujocoSettings, s_MujocoKeys);
    DeserializeTaskSettings(node, "UpdateDataRecorderSettings", settings.UpdateDataRecorderSettings);
    DeserializeTaskSettings(node, "UpdateDataCameraRecorderSettings", settings.UpdateDataCameraRecorderSettings);

    // Rates read here go into the config alone and leave the recorder tasks' runners unchanged;
    // the next save derives the written rates from those runners again.
    if (YAML::Node observer = node["ObserverConfig"]; observer.IsDefined())
        DeserializeObserverConfig(observer, settings.ObserverConfig);

    if (YAML::Node camera = node["EditorCamera"]; camera.IsDefined())
        Keys::Read(camera, settings.EditorCamera, s_EditorCameraKeys);

    // Without runners from the file the list was just copied from the manager, so there is nothing
    // to hand back.
    if (runnersFromFile)
        m_Scene->GetTimeManager().SetRunners(settings.TimeRunners);
    // Comes last because it works from the finished settings, and on a manager that already has
    // the file's runners.
    settings.ApplyPacing(m_Scene->GetTimeManager());
}

} // namespace Tovin
