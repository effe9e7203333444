#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/Core/TimeTypes.h"

namespace YAML {
class Emitter;
class Node;
} // namespace YAML

namespace Tovin {

class Entity;
class Scene;
class StreamReader;
class StreamWriter;
struct AssetPackSceneInfo;

// Progress of one scene load, for a caller that shows it; counters may be read from another thread.
struct SceneLoadProgress {
    std::atomic<int32_t> EntitiesLoaded = 0;
    std::atomic<int32_t> TotalEntities = 0;
    std::atomic<bool> WaitingForEntities = true; // cleared when the entity stage begins
    std::atomic<bool> IsComplete = false;
    std::atomic<bool> HasFailed = false;
    std::mutex Mutex;           // guards FailureMessage
    std::string FailureMessage;
};

// Reads and writes one scene as a YAML document, in a ".tscene" file or as a pack record. Works on the
// caller's thread and needs exclusive use of the scene meanwhile; it keeps no state between calls.
class SceneSerializer {
public:
    explicit SceneSerializer(const Ref<Scene>& scene);

    // Skips writing a ".auto" file whose text has not changed since the scene was last read or written.
    void Serialize(const std::filesystem::path& path);
    void SerializeToYAML(YAML::Emitter& out);
    // Appends the document as a string record at the writer's position and fills in where it lies.
    bool SerializeToAssetPack(StreamWriter& stream, AssetPackSceneInfo& info);

    // False, with an error naming the file, when it cannot be read, holds no "Scene" or fails to read.
    bool Deserialize(const std::filesystem::path& path, SceneLoadProgress* progress = nullptr);
    // False, changing nothing, when the text has no "Scene"; YAML errors reach the caller.
    bool DeserializeFromYAML(const std::string& text, SceneLoadProgress* progress = nullptr);
    // False, with an error naming the pack offset, when the record cannot be read.
    bool DeserializeFromAssetPack(StreamReader& stream, const AssetPackSceneInfo& info);

    static void SerializeEntity(YAML::Emitter& out, Entity entity, const Ref<Scene>& scene);
    // Creates the entities of an "Entities" sequence; YAML errors reach the caller, and what was created
    // before stays in the scene.
    static void DeserializeEntities(YAML::Node entities, const Ref<Scene>& scene, SceneLoadProgress* progress);

    // A copy of the task whose runner name, frequency and ID agree with the runner list: by ID first,
    // then by name and frequency; unchanged when neither matches.
    static TimeTaskSettings ResolveTaskRunner(const std::vector<TimeRunnerSettings>& runners,
                                              const TimeTaskSettings& task);

private:
    void SerializeSceneSettings(YAML::Emitter& out);
    void DeserializeSceneSettings(YAML::Node settings);
    static void SerializeTaskSettings(YAML::Emitter& out, const char* key, const TimeTaskSettings& task,
                                      const std::vector<TimeRunnerSettings>& runners);
    static void DeserializeTaskSettings(YAML::Node section, const char* key, TimeTaskSettings& task);

    Ref<Scene> m_Scene;
};

// 64-bit FNV-1a of the bytes; the saved-content hash of scene texts and the hash of text components.
uint64_t HashSceneText(std::string_view text);

} // namespace Tovin
