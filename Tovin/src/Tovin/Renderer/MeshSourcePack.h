#pragma once

#include <string>

#include <glm/glm.hpp>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

struct AssetPackAssetInfo;
struct AssetSerializationInfo;
class MeshSource;
class Skeleton;
class StreamReader;
class StreamWriter;

// The pack record of a mesh source (little-endian, offsets from the record's first byte):
//   "TVMS", u32 version 1, u32 flags (1 materials, 2 a clip, 4 skeleton and bone data), 6 x f32 bounding box
//   (0, not read), u32 reserved 0, then u64 offset and u64 size of the sections nodes, submeshes, materials,
//   vertices, indices and animation (materials 0/0 without materials, animation 0/0 without clips and
//   skeleton), followed by the sections in that order. Strings are a u64 length and the bytes.
//   nodes: u32 count; per node u32 parent, u32 count + u32 children, u32 count + u32 submeshes, name, mat4
//   submeshes: u32 count; per submesh five u32 (base vertex, base index, material, index count, vertex count),
//     mat4 transform, mat4 local transform, 6 x f32 bounds, node name, mesh name, u8 rigged
//   materials: u32 count; per material a MaterialRecord
//   vertices: u32 count, 56-byte Vertex each; indices: u32 triangle count, 12-byte Index each
//   animation: with flag 4 u32 count + 32-byte BoneInfluence each, u32 count + 68-byte BoneInfo each and the
//     skeleton (WriteSkeleton); then u32 clip count, per clip u64 key, f32 duration, u32 track count, u32
//     byte size and the compressed buffer
struct MaterialRecord {
    std::string Name;
    std::string ShaderName;
    glm::vec3 AlbedoColor = {1.0f, 1.0f, 1.0f};
    float Emission = 0.0f;
    float Metalness = 0.0f;
    float Roughness = 0.0f;
    bool UseNormalMap = false;
    AssetHandle AlbedoMap = 0;
    AssetHandle NormalMap = 0;
    AssetHandle MetalnessMap = 0;
    AssetHandle RoughnessMap = 0;
};

class MeshSourcePack {
public:
    // Appends the record of the loaded mesh source at the writer's position and reports its extent. False,
    // with an error, when the handle names no loaded mesh source. A material handle that names no material
    // asset is written as a default "Tovin-Default" record, with a warning.
    static bool Write(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info);
    // Reads only inside the entry. Null without a message for another magic; null with
    // "Mesh source record at <offset> is damaged: <what>" for a record whose counts, offsets, sizes, ranges,
    // hierarchy or skeleton do not hold. A clip buffer that cannot be used is reported and left empty, and
    // reading goes on. The source's materials become memory-only assets; an unknown shader takes
    // "TovinPBR_Static" with a warning.
    static Ref<MeshSource> Read(StreamReader& stream, const AssetPackAssetInfo& info);

    // Five counted lists: names, parents, translations, rotations (x, y, z, w), uniform scales.
    static void WriteSkeleton(StreamWriter& stream, const Skeleton& skeleton);
    // False with `error` set when a list does not fit the bytes left or the skeleton fails its validation.
    static bool ReadSkeleton(StreamReader& stream, Skeleton& skeleton, std::string& error);
};

} // namespace Tovin
