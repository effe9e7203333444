#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Kav {

// The client of the outside 3D-model generation service, made for one generateModel call. It blocks the
// calling thread until the generation finished or failed and reports in text ("SUCCESS: ..." or
// "ERROR: ..."); entities are made and removed only through the three functions, which have the signatures
// of the host's hooks.
class TripoClient {
public:
    using SpawnPointCloud = std::function<std::string(const std::string& modelPath, const std::string& label, float x,
                                                      float y, float z, float heightMeters, int32_t count)>;
    using RemovePointCloud = std::function<std::string(const std::string& entityUUID)>;
    using SpawnModel = std::function<std::string(const std::string& modelPath, const std::string& name, float x, float y,
                                                 float z, float heightMeters)>;

    std::string generateModelFromText(const std::string& prompt, const std::string& outputDirectory, float x, float y,
                                      float z, float heightMeters, const SpawnPointCloud& spawnPointCloud,
                                      const RemovePointCloud& removePointCloud, const SpawnModel& spawnModel);
    std::string generateModelFromImage(const std::string& imagePath, const std::string& outputDirectory, float x, float y,
                                       float z, float heightMeters, const SpawnPointCloud& spawnPointCloud,
                                       const RemovePointCloud& removePointCloud, const SpawnModel& spawnModel);
};

} // namespace Kav
