#pragma once

// The model library's side of the importers: included by the importer sources only, so its headers stay out
// of the engine's public headers.

#include <filesystem>

#include <assimp/Importer.hpp>
#include <assimp/matrix4x4.h>
#include <assimp/scene.h>
#include <glm/glm.hpp>

namespace Tovin {

// CalcTangentSpace | JoinIdenticalVertices | Triangulate | GenNormals | LimitBoneWeights |
// ValidateDataStructure | SortByPType | GenUVCoords | OptimizeMeshes | GlobalScale.
constexpr unsigned ModelImportFlags = 0x0824862B;

// The same mathematical matrix: the model library stores rows, the engine columns.
glm::mat4 Mat4FromAssimpMatrix(const aiMatrix4x4& matrix);

// Reads a model file with the import settings every read uses; null when the library cannot read it. A
// ".vrm" file (a binary glTF under another name) is read whole and handed over from memory.
const aiScene* ReadModelFile(Assimp::Importer& importer, const std::filesystem::path& path);
// The same settings for bytes in memory; `hint` is the format's extension ("glb").
const aiScene* ReadModelMemory(Assimp::Importer& importer, const void* data, size_t size, const char* hint);

// Installs the engine log stream on the library's default logger, once per process.
void InstallAssimpLogStream();

} // namespace Tovin
