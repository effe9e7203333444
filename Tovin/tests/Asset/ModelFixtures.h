#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <assimp/scene.h>
#include <glm/glm.hpp>

namespace Tovin::Testing {

// Hand-built model scenes, for what the file readers' post-processing would hide (no normals, five weights,
// point meshes), and model files the tests write (glTF by hand, the other formats through the library's
// exporter). No model file is checked in.

struct MeshSpec {
    std::string Name;
    std::vector<glm::vec3> Positions;
    std::vector<std::array<unsigned, 3>> Triangles;
    bool Normals = true;                // +Z each, unless given below
    std::vector<glm::vec3> NormalValues; // one per position
    unsigned Material = 0;
};

aiMatrix4x4 ToAssimp(const glm::mat4& matrix);
aiMesh* MakeMesh(const MeshSpec& spec);
// A bone of the mesh with (vertex, weight) pairs and an identity offset matrix.
aiBone* AddBone(aiMesh* mesh, const std::string& name, const std::vector<std::pair<unsigned, float>>& weights);
aiNode* MakeNode(const std::string& name, const glm::mat4& transform = glm::mat4(1.0f), std::vector<unsigned> meshes = {});
void AddChildren(aiNode* parent, const std::vector<aiNode*>& children);
// The scene owns what it is given; without materials it gets none.
std::unique_ptr<aiScene> MakeScene(std::vector<aiMesh*> meshes, aiNode* root, std::vector<aiMaterial*> materials = {});
aiMaterial* MakeMaterial(const std::string& name);
// A channel with position keys (time in ticks, value); rotation and scale keys are added by the caller.
aiNodeAnim* MakeChannel(const std::string& node, const std::vector<std::pair<double, glm::vec3>>& positions);
aiAnimation* MakeAnimation(const std::string& name, double duration, double ticksPerSecond, std::vector<aiNodeAnim*> channels);
// Replaces the scene's clips.
void SetAnimations(aiScene& scene, std::vector<aiAnimation*> animations);

// A glTF document: its JSON names buffer 0, whose bytes are Binary (written as base64 into a ".gltf", as the
// BIN chunk of a ".glb").
struct GltfFixture {
    std::string Json; // without "buffers"; WriteGltf and WriteGlb add it
    std::vector<uint8_t> Binary;
};
void WriteGltf(const std::filesystem::path& path, const GltfFixture& gltf);
// The same document with buffer 0 read from the file `uri` names (relative to the document's folder).
void WriteGltfWithBufferFile(const std::filesystem::path& path, const GltfFixture& gltf, const std::string& uri);
void WriteGlb(const std::filesystem::path& path, const GltfFixture& gltf);

// One triangle skinned to the bones Hips and Spine (Spine at (0, 1, 0) under Hips) under a node "Root" at
// (0, 5, 0), and the clip "x|Walk" of 1 s (in milliseconds, as glTF clips import) moving Hips from (0, 0, 0)
// to `end`.
GltfFixture SkinnedTriangleGltf(const glm::vec3& end = {1.0f, 0.0f, 0.0f});
// The same with a skin that names no inverse bind matrices (glTF then means the identity).
GltfFixture UnboundSkinGltf();
// Three points with normals (primitive mode 0).
GltfFixture PointsGltf();
// A triangle whose material's base colour is the embedded PNG "*0".
GltfFixture TexturedTriangleGltf(const std::vector<uint8_t>& png);
// A flat grid of cells x cells quads (2 cells^2 triangles) with normals and texture coordinates.
GltfFixture GridGltf(uint32_t cells);
// A chain of bones Bone0 > Bone1 > ... under "Root", a triangle skinned to Bone0, and the clip "Swing" of
// `keys` rotation keys per bone over 10 s.
GltfFixture ChainGltf(uint32_t bones, uint32_t keys);
// A unit cube of 24 vertices and 12 triangles, one mesh under the root.
std::unique_ptr<aiScene> CubeScene();
// The scene exported by the model library in that format ("obj", "stl", "fbxa", "collada", "glb2").
void ExportScene(const aiScene& scene, const std::string& format, const std::filesystem::path& path);

// PNG bytes of 8-bit RGBA rows.
std::vector<uint8_t> PngBytes(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

} // namespace Tovin::Testing
