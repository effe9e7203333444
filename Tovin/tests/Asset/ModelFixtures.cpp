/*
 * Builds model data for tests in two ways: Assimp scenes assembled in memory, and glTF documents
 * made of a JSON string and a binary buffer. Scene parts are allocated with new and handed upwards
 * until the aiScene owns them and frees them in its destructor, so a part may go into one scene
 * only. The glTF generators append arrays to a BinaryBuilder, quote the returned view numbers in
 * accessors and leave out the buffers entry. A writer then adds that entry, since it decides where
 * the bytes live.
 */
#include "Asset/ModelFixtures.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <unistd.h>

#include <assimp/Exporter.hpp>
#include <fmt/format.h>

#include "Tovin/Renderer/ImageFiles.h"

namespace Tovin::Testing {

// glm indexes by column first, while the Assimp constructor takes its values row by row, so the
// indices are swapped here. A translation of (0, 5, 0) keeps its 5 in m[3][1], which lands as the
// eighth argument, the last value of the second row.
aiMatrix4x4 ToAssimp(const glm::mat4& m)
{
    return aiMatrix4x4(m[0][0], m[1][0], m[2][0], m[3][0], m[0][1], m[1][1], m[2][1], m[3][1], m[0][2], m[1][2], m[2][2],
                       m[3][2], m[0][3], m[1][3], m[2][3], m[3][3]);
}

// The caller owns the result until a scene takes it. The arrays must come from new[], because the
// aiMesh destructor releases them with delete[].
aiMesh* MakeMesh(const MeshSpec& spec)
{
    auto* mesh = new aiMesh();
    mesh->mName = spec.Name;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mMaterialIndex = spec.Material;
    mesh->mNumVertices = unsigned(spec.Positions.size());
    mesh->mVertices = new aiVector3D[spec.Positions.size()];
    if (spec.Normals)
        mesh->mNormals = new aiVector3D[spec.Positions.size()];
    for (size_t i = 0; i < spec.Positions.size(); i++) {
        mesh->mVertices[i] = {spec.Positions[i].x, spec.Positions[i].y, spec.Positions[i].z};
        // A normal list shorter than the positions is accepted: with four positions and two
        // normals, vertices 2 and 3 get +Z. With Normals off, mNormals stays null and the mesh
        // counts as having none.
        if (spec.Normals && i < spec.NormalValues.size())
            mesh->mNormals[i] = {spec.NormalValues[i].x, spec.NormalValues[i].y, spec.NormalValues[i].z};
        else if (spec.Normals)
            mesh->mNormals[i] = {0.0f, 0.0f, 1.0f};
    }
    mesh->mNumFaces = unsigned(spec.Triangles.size());
    mesh->mFaces = new aiFace[spec.Triangles.size()];
    for (size_t f = 0; f < spec.Triangles.size(); f++) {
        mesh->mFaces[f].mNumIndices = 3;
        // Each face needs an index array of its own, since aiFace deletes it on destruction.
        mesh->mFaces[f].mIndices = new unsigned[3]{spec.Triangles[f][0], spec.Triangles[f][1], spec.Triangles[f][2]};
    }
    return mesh;
}

// Assimp keeps bones in a plain array, so adding one means building an array one slot longer and
// copying the old pointers over. The mesh owns the bone; the returned pointer lets the caller
// adjust it further, for instance its offset matrix.
aiBone* AddBone(aiMesh* mesh, const std::string& name, const std::vector<std::pair<unsigned, float>>& weights)
{
    auto* bone = new aiBone();
    bone->mName = name;
    bone->mNumWeights = unsigned(weights.size());
    bone->mWeights = new aiVertexWeight[weights.size()];
    for (size_t w = 0; w < weights.size(); w++)
        bone->mWeights[w] = aiVertexWeight(weights[w].first, weights[w].second);
    auto** bones = new aiBone*[mesh->mNumBones + 1];
    for (unsigned b = 0; b < mesh->mNumBones; b++)
        bones[b] = mesh->mBones[b];
    bones[mesh->mNumBones] = bone;
    // Frees only the old pointer array; the bones themselves live on in the new one. For the first
    // bone mBones is null, which delete[] accepts.
    delete[] mesh->mBones;
    mesh->mBones = bones;
    mesh->mNumBones++;
    return bone;
}

// The mesh numbers index the scene's mesh array, so they must match the order of the list given to
// MakeScene. A node without meshes keeps a zero count and a null pointer.
aiNode* MakeNode(const std::string& name, const glm::mat4& transform, std::vector<unsigned> meshes)
{
    auto* node = new aiNode(name);
    node->mTransformation = ToAssimp(transform);
    if (!meshes.empty()) {
        node->mNumMeshes = unsigned(meshes.size());
        node->mMeshes = new unsigned[meshes.size()];
        std::copy(meshes.begin(), meshes.end(), node->mMeshes);
    }
    return node;
}

void AddChildren(aiNode* parent, const std::vector<aiNode*>& children)
{
    // addChildren copies the pointers into the parent's own array and sets each child's mParent,
    // so the vector may go away afterwards. The cast is there only because its parameter is not
    // const.
    parent->addChildren(unsigned(children.size()), const_cast<aiNode**>(children.data()));
}

// The vectors are copies, but the pointers in them are not: the scene deletes what they point to,
// so the same pointer must not appear twice or be used in a second scene.
std::unique_ptr<aiScene> MakeScene(std::vector<aiMesh*> meshes, aiNode* root, std::vector<aiMaterial*> materials)
{
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = root;
    if (!meshes.empty()) {
        scene->mNumMeshes = unsigned(meshes.size());
        scene->mMeshes = new aiMesh*[meshes.size()];
        std::copy(meshes.begin(), meshes.end(), scene->mMeshes);
    }
    if (!materials.empty()) {
        scene->mNumMaterials = unsigned(materials.size());
        scene->mMaterials = new aiMaterial*[materials.size()];
        std::copy(materials.begin(), materials.end(), scene->mMaterials);
    }
    return scene;
}

aiMaterial* MakeMaterial(const std::string& name)
{
    auto* material = new aiMaterial();
    const aiString text(name);
    // AddProperty stores a copy of the string, so the local may go out of scope. The key macro
    // expands to the key's name plus its type and index arguments.
    material->AddProperty(&text, AI_MATKEY_NAME);
    return material;
}

// The node name ties the channel to a scene node, so it must equal the name given to MakeNode. An
// empty list leaves the position keys null with a count of zero.
aiNodeAnim* MakeChannel(const std::string& node, const std::vector<std::pair<double, glm::vec3>>& positions)
{
    auto* channel = new aiNodeAnim();
    channel->mNodeName = node;
    channel->mNumPositionKeys = unsigned(positions.size());
    channel->mPositionKeys = positions.empty() ? nullptr : new aiVectorKey[positions.size()];
    for (size_t k = 0; k < positions.size(); k++)
        channel->mPositionKeys[k] = aiVectorKey(positions[k].first, {positions[k].second.x, positions[k].second.y,
                                                                     positions[k].second.z});
    return channel;
}

// The duration is in ticks, not seconds: 1000 ticks at 1000 ticks per second play for one second.
// Channels pass into the clip's ownership.
aiAnimation* MakeAnimation(const std::string& name, double duration, double ticksPerSecond, std::vector<aiNodeAnim*> channels)
{
    auto* animation = new aiAnimation();
    animation->mName = name;
    animation->mDuration = duration;
    animation->mTicksPerSecond = ticksPerSecond;
    if (!channels.empty()) {
        animation->mNumChannels = unsigned(channels.size());
        animation->mChannels = new aiNodeAnim*[channels.size()];
        std::copy(channels.begin(), channels.end(), animation->mChannels);
    }
    return animation;
}

// The old clips are deleted before the new pointers are stored, so the list must not hold a clip
// that the scene already has. An empty list leaves the scene with a count of zero.
void SetAnimations(aiScene& scene, std::vector<aiAnimation*> animations)
{
    for (unsigned a = 0; a < scene.mNumAnimations; a++)
        delete scene.mAnimations[a];
    delete[] scene.mAnimations;
    scene.mNumAnimations = unsigned(animations.size());
    scene.mAnimations = new aiAnimation*[animations.size()];
    std::copy(animations.begin(), animations.end(), scene.mAnimations);
}

namespace {

std::string Base64(const std::vector<uint8_t>& bytes)
{
    static const char* Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Packs three bytes into 24 bits and reads them back as four groups of six, with missing
        // bytes taken as zero. The single byte 0x4D gives the groups 19 and 16, then two pads:
        // "TQ==".
        const uint32_t n = (uint32_t(bytes[i]) << 16) | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
        text += Alphabet[(n >> 18) & 63];
        text += Alphabet[(n >> 12) & 63];
        text += i + 1 < bytes.size() ? Alphabet[(n >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? Alphabet[n & 63] : '=';
    }
    return text;
}

// The JSON with its buffer entry, placed before the closing brace.
std::string WithBuffer(const std::string& json, const std::string& buffer)
{
    // The last brace closes the outermost object, so the entry becomes its final member. The comma
    // before it needs the object to have at least one member already, which the asset entry
    // provides.
    const size_t close = json.rfind('}');
    return json.substr(0, close) + ",\"buffers\":[" + buffer + "]}";
}

// Appends little-endian values and keeps the views' offsets.
class BinaryBuilder {
public:
    // Returns the index of the new buffer view, which accessors quote. T must be a plain number
    // type, as its memory is copied byte for byte in the host's order.
    template <typename T>
    size_t Add(const std::vector<T>& values)
    {
        // Pads so that each view starts on a multiple of four, as glTF alignment needs for floats.
        // Six bytes of indices at offset 72 end at 78, so the next view starts at 80; the two
        // padding bytes belong to no view.
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        const size_t offset = m_Bytes.size();
        const auto* data = reinterpret_cast<const uint8_t*>(values.data());
        m_Bytes.insert(m_Bytes.end(), data, data + values.size() * sizeof(T));
        m_Views.push_back(fmt::format("{{\"buffer\":0,\"byteOffset\":{},\"byteLength\":{}}}", offset, values.size() * sizeof(T)));
        return m_Views.size() - 1;
    }
    std::string Views() const { return "\"bufferViews\":[" + fmt::format("{}", fmt::join(m_Views, ",")) + "]"; }
    // Pads a copy, so the builder itself is unchanged and more values can still be added. The view
    // lengths do not include this padding.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes = m_Bytes;
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return bytes;
    }

private:
    std::vector<uint8_t> m_Bytes;
    // JSON text of each view; its position here is the number that Add returned.
    std::vector<std::string> m_Views;
};

const char* Asset = "\"asset\":{\"version\":\"2.0\"}";

// The extra text is pasted straight after the type, so it must start with a comma when it is not
// empty. It carries the min and max that glTF requires for positions and for animation times.
std::string Accessor(size_t view, int componentType, size_t count, const char* type, const std::string& extra = "")
{
    return fmt::format("{{\"bufferView\":{},\"componentType\":{},\"count\":{},\"type\":\"{}\"{}}}", view, componentType,
                       count, type, extra);
}

constexpr int Float = 5126, UnsignedShort = 5123, UnsignedByte = 5121;

} // namespace

void WriteGltf(const std::filesystem::path& path, const GltfFixture& gltf)
{
    // The length is that of the raw bytes, not of the longer base64 text. With the data inline,
    // the file stands on its own.
    const std::string buffer = fmt::format("{{\"byteLength\":{},\"uri\":\"data:application/octet-stream;base64,{}\"}}",
                                           gltf.Binary.size(), Base64(gltf.Binary));
    std::ofstream(path, std::ios::binary) << WithBuffer(gltf.Json, buffer);
}

// Writes the JSON only; the caller has to put the bytes where the uri points.
void WriteGltfWithBufferFile(const std::filesystem::path& path, const GltfFixture& gltf, const std::string& uri)
{
    const std::string buffer = fmt::format("{{\"byteLength\":{},\"uri\":\"{}\"}}", gltf.Binary.size(), uri);
    std::ofstream(path, std::ios::binary) << WithBuffer(gltf.Json, buffer);
}

void WriteGlb(const std::filesystem::path& path, const GltfFixture& gltf)
{
    // A buffer without a uri means the BIN chunk. Its length is taken before padding, as glTF lets
    // the chunk be up to three bytes longer than the buffer.
    std::string json = WithBuffer(gltf.Json, fmt::format("{{\"byteLength\":{}}}", gltf.Binary.size()));
    // Chunks must end on a multiple of four. The JSON is filled with spaces because they keep it
    // parseable, the binary with zeros.
    while (json.size() % 4 != 0)
        json += ' ';
    std::vector<uint8_t> binary = gltf.Binary;
    while (binary.size() % 4 != 0)
        binary.push_back(0);
    std::vector<uint8_t> bytes;
    // GLB numbers are little-endian, so the lowest byte goes first whatever the host's order.
    auto u32 = [&bytes](uint32_t v) {
        for (int i = 0; i < 4; i++)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    u32(0x46546C67); // "glTF"
    u32(2);
    // The total covers the 12-byte header, two 8-byte chunk headers and both padded chunks: 400
    // bytes of JSON and 100 of binary give 528.
    u32(uint32_t(12 + 8 + json.size() + 8 + binary.size()));
    u32(uint32_t(json.size()));
    u32(0x4E4F534A); // "JSON"
    bytes.insert(bytes.end(), json.begin(), json.end());
    u32(uint32_t(binary.size()));
    u32(0x004E4942); // "BIN"
    bytes.insert(bytes.end(), binary.begin(), binary.end());
    WriteBytes(path, bytes);
}

// The JSON names accessors 0 to 7 by fixed numbers, which hold only while the accessor list keeps
// its order. A new array should go at the end, or the numbers in the meshes, skins and animations
// must move with it.
GltfFixture SkinnedTriangleGltf(const glm::vec3& end)
{
    BinaryBuilder bin;
    const size_t positions = bin.Add(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
    const size_t normals = bin.Add(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1});
    const size_t indices = bin.Add(std::vector<uint16_t>{0, 1, 2});
    // Four joint slots per vertex, counted within the skin's joint list [1,2] and not among the
    // nodes. Vertex 0 follows Hips, vertex 1 Spine, and with the weights below vertex 2 is split
    // half and half.
    const size_t joints = bin.Add(std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0});
    const size_t weights = bin.Add(std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0});
    // Column-major matrices that undo each bone's rest position. Hips rests at y = 5 through Root,
    // hence -5; Spine is one higher, hence -6. At rest the two cancel out and the vertices stay
    // where they are.
    const size_t inverseBinds =
        bin.Add(std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -5, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -6, 0, 1});
    const size_t times = bin.Add(std::vector<float>{0, 1});
    const size_t moves = bin.Add(std::vector<float>{0, 0, 0, end.x, end.y, end.z});
    GltfFixture gltf;
    gltf.Json = fmt::format(
        "{{{},\"scene\":0,\"scenes\":[{{\"nodes\":[0]}}],"
        "\"nodes\":[{{\"name\":\"Root\",\"translation\":[0,5,0],\"children\":[1,3]}},{{\"name\":\"Hips\",\"children\":[2]}},"
        "{{\"name\":\"Spine\",\"translation\":[0,1,0]}},{{\"name\":\"Body\",\"mesh\":0,\"skin\":0}}],"
        "\"meshes\":[{{\"name\":\"Body\",\"primitives\":[{{\"attributes\":{{\"POSITION\":0,\"NORMAL\":1,\"JOINTS_0\":3,"
        "\"WEIGHTS_0\":4}},\"indices\":2}}]}}],"
        "\"skins\":[{{\"joints\":[1,2],\"inverseBindMatrices\":5}}],"
        "\"animations\":[{{\"name\":\"x|Walk\",\"channels\":[{{\"sampler\":0,\"target\":{{\"node\":1,\"path\":\"translation\"}}}}],"
        "\"samplers\":[{{\"input\":6,\"output\":7,\"interpolation\":\"LINEAR\"}}]}}],"
        "\"accessors\":[{},{},{},{},{},{},{},{}],{}}}",
        Asset, Accessor(positions, Float, 3, "VEC3", ",\"min\":[0,0,0],\"max\":[1,1,0]"), Accessor(normals, Float, 3, "VEC3"),
        Accessor(indices, UnsignedShort, 3, "SCALAR"), Accessor(joints, UnsignedByte, 3, "VEC4"),
        Accessor(weights, Float, 3, "VEC4"), Accessor(inverseBinds, Float, 2, "MAT4"),
        Accessor(times, Float, 2, "SCALAR", ",\"min\":[0],\"max\":[1]"), Accessor(moves, Float, 2, "VEC3"), bin.Views());
    gltf.Binary = bin.Bytes();
    return gltf;
}

GltfFixture UnboundSkinGltf()
{
    // Edits the finished JSON, so the key must match the text in SkinnedTriangleGltf exactly. If
    // it is not found, erase throws std::out_of_range instead of returning an unchanged fixture.
    // The matrix accessor stays in the document, but no skin refers to it.
    GltfFixture gltf = SkinnedTriangleGltf();
    const std::string key = ",\"inverseBindMatrices\":5";
    gltf.Json.erase(gltf.Json.find(key), key.size());
    return gltf;
}

// No index accessor is given, so the vertices are drawn in stored order.
GltfFixture PointsGltf()
{
    BinaryBuilder bin;
    const size_t positions = bin.Add(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
    const size_t normals = bin.Add(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1});
    GltfFixture gltf;
    gltf.Json = fmt::format("{{{},\"scene\":0,\"scenes\":[{{\"nodes\":[0]}}],\"nodes\":[{{\"name\":\"Cloud\",\"mesh\":0}}],"
                            "\"meshes\":[{{\"name\":\"Cloud\",\"primitives\":[{{\"attributes\":{{\"POSITION\":0,\"NORMAL\":1}},"
                            "\"mode\":0}}]}}],\"accessors\":[{},{}],{}}}",
                            Asset, Accessor(positions, Float, 3, "VEC3", ",\"min\":[0,0,0],\"max\":[1,1,0]"),
                            Accessor(normals, Float, 3, "VEC3"), bin.Views());
    gltf.Binary = bin.Bytes();
    return gltf;
}

GltfFixture TexturedTriangleGltf(const std::vector<uint8_t>& png)
{
    BinaryBuilder bin;
    const size_t positions = bin.Add(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
    const size_t normals = bin.Add(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1});
    const size_t uvs = bin.Add(std::vector<float>{0, 0, 1, 0, 0, 1});
    // The image is addressed by its buffer view and gets no accessor. Its length may be any number
    // of bytes, which the padding in Bytes evens out.
    const size_t image = bin.Add(png);
    GltfFixture gltf;
    gltf.Json = fmt::format(
        "{{{},\"scene\":0,\"scenes\":[{{\"nodes\":[0]}}],\"nodes\":[{{\"name\":\"Tile\",\"mesh\":0}}],"
        "\"meshes\":[{{\"name\":\"Tile\",\"primitives\":[{{\"attributes\":{{\"POSITION\":0,\"NORMAL\":1,\"TEXCOORD_0\":2}},"
        "\"material\":0}}]}}],\"materials\":[{{\"name\":\"Painted\",\"pbrMetallicRoughness\":{{\"baseColorTexture\":"
        "{{\"index\":0}}}}}}],\"textures\":[{{\"source\":0}}],\"images\":[{{\"bufferView\":{},\"mimeType\":\"image/png\"}}],"
        "\"accessors\":[{},{},{}],{}}}",
        Asset, image, Accessor(positions, Float, 3, "VEC3", ",\"min\":[0,0,0],\"max\":[1,1,0]"),
        Accessor(normals, Float, 3, "VEC3"), Accessor(uvs, Float, 3, "VEC2"), bin.Views());
    gltf.Binary = bin.Bytes();
    return gltf;
}

// Needs at least one cell, since the texture coordinates divide by the cell count. They run from 0
// to 1 over the whole grid, while positions use one unit per cell.
GltfFixture GridGltf(uint32_t cells)
{
    std::vector<float> positions, normals, uvs;
    // 32-bit indices, unlike the other fixtures, so that large grids can exceed 65536 vertices.
    std::vector<uint32_t> indices;
    const uint32_t side = cells + 1;
    for (uint32_t z = 0; z < side; z++) {
        for (uint32_t x = 0; x < side; x++) {
            positions.insert(positions.end(), {float(x), 0.0f, float(z)});
            normals.insert(normals.end(), {0.0f, 1.0f, 0.0f});
            uvs.insert(uvs.end(), {float(x) / float(cells), float(z) / float(cells)});
        }
    }
    for (uint32_t z = 0; z < cells; z++) {
        for (uint32_t x = 0; x < cells; x++) {
            // Corners of one quad: a and b on this row, c and d on the next. For two cells, side
            // is 3 and the quad at x = 1, z = 0 has corners 1, 2, 4 and 5, giving triangles (1, 4,
            // 2) and (2, 4, 5). This order makes both face +Y, like the normals.
            const uint32_t a = z * side + x, b = a + 1, c = a + side, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    BinaryBuilder bin;
    const size_t p = bin.Add(positions), n = bin.Add(normals), t = bin.Add(uvs), i = bin.Add(indices);
    const uint32_t vertices = side * side;
    GltfFixture gltf;
    gltf.Json = fmt::format(
        "{{{},\"scene\":0,\"scenes\":[{{\"nodes\":[0]}}],\"nodes\":[{{\"name\":\"Grid\",\"mesh\":0}}],"
        "\"meshes\":[{{\"name\":\"Grid\",\"primitives\":[{{\"attributes\":{{\"POSITION\":0,\"NORMAL\":1,"
        "\"TEXCOORD_0\":2}},\"indices\":3}}]}}],\"accessors\":[{},{},{},{}],{}}}",
        Asset, Accessor(p, Float, vertices, "VEC3", fmt::format(",\"min\":[0,0,0],\"max\":[{0},0,{0}]", cells)),
        Accessor(n, Float, vertices, "VEC3"), Accessor(t, Float, vertices, "VEC2"),
        Accessor(i, 5125, indices.size(), "SCALAR"), bin.Views());
    gltf.Binary = bin.Bytes();
    return gltf;
}

// Nodes are numbered Root 0, then bone b at b + 1, then Body at bones + 1, and the JSON relies on
// that order. Needs at least one bone, and at least two keys because the key times divide by keys
// - 1.
GltfFixture ChainGltf(uint32_t bones, uint32_t keys)
{
    BinaryBuilder bin;
    const size_t positions = bin.Add(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
    const size_t normals = bin.Add(std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1});
    const size_t indices = bin.Add(std::vector<uint16_t>{0, 1, 2});
    const size_t joints = bin.Add(std::vector<uint8_t>(12, 0));
    const size_t weights = bin.Add(std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    std::vector<float> inverseBinds;
    for (uint32_t b = 0; b < bones; b++)
        inverseBinds.insert(inverseBinds.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -0.1f * float(b), 0, 1});
    const size_t binds = bin.Add(inverseBinds);
    std::vector<float> times;
    // Spreads the keys evenly with both ends included: with 11 keys, key 5 falls at 5 seconds and
    // key 10 at 10.
    for (uint32_t k = 0; k < keys; k++)
        times.push_back(10.0f * float(k) / float(keys - 1));
    const size_t timeView = bin.Add(times);
    std::vector<std::string> nodes{fmt::format("{{\"name\":\"Root\",\"children\":[1,{}]}}", bones + 1)};
    std::vector<std::string> accessors{Accessor(positions, Float, 3, "VEC3", ",\"min\":[0,0,0],\"max\":[1,1,0]"),
                                       Accessor(normals, Float, 3, "VEC3"), Accessor(indices, UnsignedShort, 3, "SCALAR"),
                                       Accessor(joints, UnsignedByte, 3, "VEC4"), Accessor(weights, Float, 3, "VEC4"),
                                       Accessor(binds, Float, bones, "MAT4"),
                                       Accessor(timeView, Float, keys, "SCALAR", fmt::format(",\"min\":[0],\"max\":[10]"))};
    std::vector<std::string> jointList, channels, samplers;
    for (uint32_t b = 0; b < bones; b++) {
        // Bone b is node b + 1, so its child is node b + 2. The last bone lists no child, as the
        // next node is Body.
        nodes.push_back(b + 1 < bones ? fmt::format("{{\"name\":\"Bone{}\",\"translation\":[0,0.1,0],\"children\":[{}]}}", b, b + 2)
                                      : fmt::format("{{\"name\":\"Bone{}\",\"translation\":[0,0.1,0]}}", b));
        jointList.push_back(std::to_string(b + 1));
        std::vector<float> rotations;
        for (uint32_t k = 0; k < keys; k++) {
            // Each bone swings by up to half a radian either way, 0.3 out of phase with its
            // parent, so the bones do not share the same keys.
            const float angle = 0.5f * std::sin(float(k) * 0.05f + float(b) * 0.3f);
            // A quaternion about the X axis in glTF order x, y, z, w, which is why the half angle
            // is used.
            rotations.insert(rotations.end(), {std::sin(angle / 2), 0.0f, 0.0f, std::cos(angle / 2)});
        }
        accessors.push_back(Accessor(bin.Add(rotations), Float, keys, "VEC4"));
        // Seven accessors come first, so bone b's rotations are accessor 7 + b: bone 2 uses
        // accessor 9, sampler 2 and node 3. Input 6 is the time accessor shared by all bones.
        samplers.push_back(fmt::format("{{\"input\":6,\"output\":{},\"interpolation\":\"LINEAR\"}}", accessors.size() - 1));
        channels.push_back(fmt::format("{{\"sampler\":{},\"target\":{{\"node\":{},\"path\":\"rotation\"}}}}", b, b + 1));
    }
    // Pushed after the bones so that its index is the bones + 1 that Root names as its second
    // child.
    nodes.push_back("{\"name\":\"Body\",\"mesh\":0,\"skin\":0}");
    GltfFixture gltf;
    gltf.Json = fmt::format(
        "{{{},\"scene\":0,\"scenes\":[{{\"nodes\":[0]}}],\"nodes\":[{}],"
        "\"meshes\":[{{\"name\":\"Body\",\"primitives\":[{{\"attributes\":{{\"POSITION\":0,\"NORMAL\":1,\"JOINTS_0\":3,"
        "\"WEIGHTS_0\":4}},\"indices\":2}}]}}],\"skins\":[{{\"joints\":[{}],\"inverseBindMatrices\":5}}],"
        "\"animations\":[{{\"name\":\"Swing\",\"channels\":[{}],\"samplers\":[{}]}}],\"accessors\":[{}],{}}}",
        Asset, fmt::join(nodes, ","), fmt::join(jointList, ","), fmt::join(channels, ","), fmt::join(samplers, ","),
        fmt::join(accessors, ","), bin.Views());
    gltf.Binary = bin.Bytes();
    return gltf;
}

// Each of the six sides gets four vertices of its own instead of sharing the cube's eight corners,
// since a shared vertex could not hold three different normals.
std::unique_ptr<aiScene> CubeScene()
{
    MeshSpec cube{"Cube", {}, {}};
    for (int axis = 0; axis < 3; axis++) {
        for (float side : {-0.5f, 0.5f}) {
            const unsigned base = unsigned(cube.Positions.size());
            for (int corner = 0; corner < 4; corner++) {
                glm::vec3 p(0.0f);
                p[axis] = side;
                // The corner's two bits choose the signs on the other two axes. For axis 0 at side
                // 0.5, corner 1 is (0.5, 0.5, -0.5) and corner 2 is (0.5, -0.5, 0.5).
                p[(axis + 1) % 3] = (corner & 1) ? 0.5f : -0.5f;
                p[(axis + 2) % 3] = (corner & 2) ? 0.5f : -0.5f;
                cube.Positions.push_back(p);
                glm::vec3 normal(0.0f);
                normal[axis] = side * 2.0f;
                cube.NormalValues.push_back(normal);
            }
            // Both triangles share the diagonal between corners 0 and 3. The second side starts at
            // base 4 and gives (4, 5, 7) and (4, 7, 6).
            cube.Triangles.push_back({base, base + 1, base + 3});
            cube.Triangles.push_back({base, base + 3, base + 2});
        }
    }
    std::unique_ptr<aiScene> scene = MakeScene({MakeMesh(cube)}, MakeNode("Cube", glm::mat4(1.0f), {0}), {MakeMaterial("Crate")});
    return scene;
}

// The format is an Assimp exporter id. A failed export throws with the exporter's message, so a
// test stops here and not later on an absent file.
void ExportScene(const aiScene& scene, const std::string& format, const std::filesystem::path& path)
{
    Assimp::Exporter exporter;
    if (exporter.Export(&scene, format, path.string()) != AI_SUCCESS)
        throw std::runtime_error("export to " + format + " failed: " + exporter.GetErrorString());
}

// Goes through a temporary file, because the image writer takes a path. The process id in the name
// keeps test processes running side by side apart; threads of one process would share the file.
std::vector<uint8_t> PngBytes(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tovin-model-fixture-" + std::to_string(::getpid()) + ".png");
    ImageFiles::WritePng(path, width, height, rgba.data(), width * 4);
    std::vector<uint8_t> bytes;
    {
        // The inner block closes the file before it is removed. The stream buffer iterators copy
        // raw bytes and do not skip whitespace as formatted reads would.
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::filesystem::remove(path);
    return bytes;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // Replaces an existing file. The temporary stream is closed at the end of this statement, so
    // the bytes can be read back as soon as the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace Tovin::Testing
