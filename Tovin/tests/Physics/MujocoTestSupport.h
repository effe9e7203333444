#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Scene/SceneTestSupport.h"
#include "Support/TestSupport.h"
#include "Tovin/Physics/Mujoco/MujocoVFS.h"

namespace Tovin::Testing {

inline std::filesystem::path MujocoData(const std::string& name) { return std::filesystem::path(TV_TEST_DATA_DIR) / name; }

// A binary STL of the given triangles (three corners each).
void WriteBinaryStl(const std::filesystem::path& path, const std::vector<glm::vec3>& corners);
// A tetrahedron with corners at the origin and on the three axes.
void WriteTetrahedronStl(const std::filesystem::path& path, float size = 1.0f);

// Files packed as the pack record holds them: entries in order, contiguous in one blob.
struct PackedScene {
    std::vector<MujocoPackedFile> Files;
    Buffer Blob; // owned by whoever takes it
    void Add(const std::string& name, const std::string& bytes);
};

} // namespace Tovin::Testing
