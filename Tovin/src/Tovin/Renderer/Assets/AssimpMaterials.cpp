/*
 * Turns the scene's materials into material assets and loads the textures they name.
 * ImportMaterials goes through the materials in scene order and gets textures from
 * LoadMaterialTexture or LoadRoughnessTexture, which look for an embedded texture first and a file
 * second. Texture handles are hashed from the model's handle and the texture path, and m_Imported
 * lists those already made, so that materials naming the same texture can share it. Textures and
 * materials are registered as memory-only assets.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <assimp/material.h>
#include <fmt/format.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Assets/AssimpMeshImporter.h"
#include "Tovin/Renderer/Assets/AssimpSceneReading.h"
#include "Tovin/Core/Hash.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureImporter.h"

namespace Tovin {

namespace {

// The model's colours are linear; the albedo colour is stored display-encoded.
float EncodeColor(float c) { return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.0f / 2.2f) - 0.055f; }

// The part after the last slash or backslash.
std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "*<index>" names an embedded texture by index; any other path the embedded texture of the same file name.
const aiTexture* FindEmbeddedTexture(const aiScene& scene, const std::string& path)
{
    if (!scene.mTextures || scene.mNumTextures == 0)
        return nullptr;
    if (!path.empty() && path[0] == '*') {
        char* end = nullptr;
        // The end test refuses a star without digits after it. "*3" needs at least four embedded
        // textures.
        const long index = std::strtol(path.c_str() + 1, &end, 10);
        if (end != path.c_str() + 1 && index >= 0 && index < long(scene.mNumTextures))
            return scene.mTextures[index];
        return nullptr;
    }
    // Directories are ignored on both sides: "textures/wood.png" matches an embedded
    // "C:\art\wood.png".
    const std::string name = FileNameOf(path);
    for (unsigned i = 0; i < scene.mNumTextures; i++)
        if (scene.mTextures[i] && FileNameOf(scene.mTextures[i]->mFilename.C_Str()) == name)
            return scene.mTextures[i];
    return nullptr;
}

bool IsEncodedHint(const aiTexture& texture)
{
    // Four characters are compared, the terminator included, so the hint has to be the whole word.
    return std::strncmp(texture.achFormatHint, "png", 4) == 0 || std::strncmp(texture.achFormatHint, "jpg", 4) == 0;
}

// For an encoded embedded texture the library sets the height to 0 and keeps the size in bytes in
// mWidth.
Buffer EncodedBytes(const aiTexture& texture) { return Buffer(texture.pcData, texture.mWidth); }

// A texture whose pixels could not be had: the renderer's error texture.
Ref<Texture2D> ErrorTexture(TextureSpecification spec)
{
    spec.Height = 0;
    return Ref<Texture2D>::Create(spec, Buffer());
}

// Raw embedded texels are stored blue, green, red, alpha; the copy is RGBA. Empty when the size is unusable.
Buffer RawTexels(const aiTexture& texture)
{
    if (!texture.pcData || texture.mWidth == 0 || texture.mWidth > 65535 || texture.mHeight > 65535)
        return {};
    // 65535 x 65535 texels of four bytes need about 17 GB, which a 32-bit size cannot hold.
    const uint64_t texels = uint64_t(texture.mWidth) * texture.mHeight;
    Buffer pixels;
    pixels.Allocate(texels * 4);
    auto* out = static_cast<uint8_t*>(pixels.Data);
    for (uint64_t i = 0; i < texels; i++) {
        const aiTexel& texel = texture.pcData[i];
        out[i * 4 + 0] = texel.r;
        out[i * 4 + 1] = texel.g;
        out[i * 4 + 2] = texel.b;
        out[i * 4 + 3] = texel.a;
    }
    return pixels;
}

// Shininess maps hold smoothness: the colour bytes of each four-byte texel are complemented, alpha kept.
void Invert(Buffer& pixels, const TextureSpecification& spec)
{
    // Other formats are left as they are, since the loop below steps in texels of four bytes.
    if (spec.Format != ImageFormat::RGBA && spec.Format != ImageFormat::SRGBA)
        return;
    auto* bytes = static_cast<uint8_t*>(pixels.Data);
    // Bounded by the buffer as well, should it hold fewer bytes than the size in the spec implies.
    // A smoothness of 200 becomes a roughness of 55.
    const uint64_t texels = std::min<uint64_t>(uint64_t(spec.Width) * spec.Height, pixels.Size / 4);
    for (uint64_t i = 0; i < texels; i++)
        for (int c = 0; c < 3; c++)
            bytes[i * 4 + c] = uint8_t(255 - bytes[i * 4 + c]);
}

// Takes the pixels over. A decoded image larger than a texture may be gives the error texture.
Ref<Texture2D> TextureFromPixels(const TextureSpecification& spec, Buffer pixels)
{
    if (spec.Width == 0 || spec.Width > 65535 || spec.Height == 0 || spec.Height > 65535) {
        pixels.Release();
        return ErrorTexture(spec);
    }
    // The pixels are released only once the texture has been created from them; callers must not
    // touch their Buffer afterwards.
    Ref<Texture2D> texture = Ref<Texture2D>::Create(spec, pixels);
    pixels.Release();
    return texture;
}

// Raw embedded texels (a height other than 0), inverted for a smoothness map.
Ref<Texture2D> RawTexture(const aiTexture& embedded, TextureSpecification spec, bool invert)
{
    Buffer pixels = RawTexels(embedded);
    if (!pixels.Data)
        return ErrorTexture(spec);
    spec.Width = embedded.mWidth;
    spec.Height = embedded.mHeight;
    if (invert)
        Invert(pixels, spec);
    return TextureFromPixels(spec, pixels);
}

// Handles three forms: raw texels when the height is not 0, PNG or JPEG bytes decoded here, and
// other encoded bytes handed to the texture with height 0 and the byte count as width.
Ref<Texture2D> EmbeddedTexture(const aiTexture& embedded, TextureSpecification spec)
{
    if (embedded.mHeight != 0)
        return RawTexture(embedded, spec, false);
    if (IsEncodedHint(embedded)) {
        Buffer pixels = TextureImporter::ToBufferFromMemory(EncodedBytes(embedded), spec.Format, spec.Width, spec.Height);
        if (!pixels.Data)
            return ErrorTexture(spec);
        return TextureFromPixels(spec, pixels);
    }
    // Another compressed format: the texture decodes it.
    spec.Width = embedded.mWidth;
    spec.Height = 0;
    return Ref<Texture2D>::Create(spec, EncodedBytes(embedded));
}

// Unlike in EmbeddedTexture, an encoded plain map goes to the texture undecoded whatever its hint;
// only a map to be inverted is decoded here, because Invert needs its texels.
Ref<Texture2D> EmbeddedRoughness(const aiTexture& embedded, TextureSpecification spec, bool invert)
{
    if (embedded.mHeight != 0)
        return RawTexture(embedded, spec, invert);
    if (invert) {
        Buffer pixels = TextureImporter::ToBufferFromMemory(EncodedBytes(embedded), spec.Format, spec.Width, spec.Height);
        if (pixels.Data) {
            Invert(pixels, spec);
            return TextureFromPixels(spec, pixels);
        }
        spec.Format = ImageFormat::RGBA;
    }
    spec.Width = embedded.mWidth;
    spec.Height = 0;
    return Ref<Texture2D>::Create(spec, EncodedBytes(embedded));
}

bool GetTexturePath(const aiMaterial& material, aiTextureType type, aiString& path)
{
    return material.GetTexture(type, 0, &path) == AI_SUCCESS;
}

// Whether the lexically normal path lies inside the root.
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& path)
{
    // For the root /p/assets, /p/assets/a/../b.png gives b.png and is inside; /p/c.png gives
    // ../c.png and is not. The disk is not consulted, so links are not followed here.
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(root.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

} // namespace

// With a model in assets/models/tree, "../shared/bark.png" stays in the assets and is used when it
// exists, while "../../../bark.png" leaves them and becomes assets/models/tree/bark.png. The
// returned file need not exist.
std::filesystem::path AssimpMeshImporter::ResolveTextureFile(const std::string& texturePath) const
{
    const std::filesystem::path modelDirectory = m_Path.parent_path();
    const std::filesystem::path named(texturePath);
    const std::filesystem::path besideModel = modelDirectory / FileNameOf(texturePath);
    // Textures are looked for in the project's assets, or without a project beside the model only.
    std::error_code error;
    const std::filesystem::path model = std::filesystem::weakly_canonical(m_Path, error);
    std::filesystem::path root;
    if (!Project::GetAssetDirectory().empty())
        root = std::filesystem::weakly_canonical(Project::GetAssetDirectory(), error);
    // A model outside the asset directory has its textures confined to its own directory.
    if (root.empty() || !IsInside(root, model))
        root = model.parent_path();
    const std::filesystem::path candidate = modelDirectory / named;
    // An absolute path is turned down even when it points into the root.
    if (named.is_absolute() || !IsInside(root, model.parent_path() / named)) {
        TV_CORE_WARN_TAG("Mesh", "Texture '{0}' lies outside the project; looking for '{1}' beside the model",
                         texturePath, FileNameOf(texturePath));
        return besideModel;
    }
    if (std::filesystem::exists(candidate, error))
        return candidate;
    return besideModel;
}

// Hashes "<model>:<key>", so importing the same model again gives its textures the same handles.
// Without a model handle the result is 0, which FindImported never finds: each use then loads the
// texture anew.
AssetHandle AssimpMeshImporter::TextureHandle(const std::string& key) const
{
    if (m_Model == 0)
        return 0;
    const std::string text = fmt::format("{}:{}", uint64_t(m_Model), key);
    return AssetHandle(Hash::FNV1a64(text.data(), text.size()));
}

AssetHandle AssimpMeshImporter::FindImported(AssetHandle handle) const
{
    return handle != 0 && std::find(m_Imported.begin(), m_Imported.end(), handle) != m_Imported.end() ? handle : AssetHandle(0);
}

AssetHandle AssimpMeshImporter::LoadMaterialTexture(const aiScene& scene, const aiString& texturePath)
{
    const AssetHandle handle = TextureHandle(texturePath.C_Str());
    if (FindImported(handle))
        return handle;
    TextureSpecification spec;
    spec.DebugName = texturePath.C_Str();
    Ref<Texture2D> texture;
    if (const aiTexture* embedded = FindEmbeddedTexture(scene, texturePath.C_Str()))
        texture = EmbeddedTexture(*embedded, spec);
    else
        texture = Ref<Texture2D>::Create(spec, ResolveTextureFile(texturePath.C_Str()));
    texture->Handle = handle;
    m_Imported.push_back(AssetManager::AddMemoryOnlyAsset(texture));
    return m_Imported.back();
}

// A plain map uses the same key as LoadMaterialTexture, so a path already loaded there is reused.
// Files are decoded here, not by the texture, so that a smoothness map can be inverted first.
AssetHandle AssimpMeshImporter::LoadRoughnessTexture(const aiScene& scene, const aiString& texturePath, bool invert)
{
    // An inverted smoothness map holds other texels than the same file as a plain map.
    const AssetHandle handle = TextureHandle(invert ? std::string(texturePath.C_Str()) + ":inverted" : texturePath.C_Str());
    if (FindImported(handle))
        return handle;
    TextureSpecification spec;
    spec.DebugName = texturePath.C_Str();
    Ref<Texture2D> texture;
    if (const aiTexture* embedded = FindEmbeddedTexture(scene, texturePath.C_Str())) {
        texture = EmbeddedRoughness(*embedded, spec, invert);
    } else {
        Buffer pixels = TextureImporter::ToBufferFromFile(ResolveTextureFile(texturePath.C_Str()), spec.Format,
                                                          spec.Width, spec.Height);
        if (pixels.Data) {
            if (invert)
                Invert(pixels, spec);
            texture = TextureFromPixels(spec, pixels);
        } else {
            spec.Format = ImageFormat::RGBA;
            spec.Width = spec.Height = 1; // a 1 x 1 texture of zero bytes
            texture = Ref<Texture2D>::Create(spec, Buffer());
        }
    }
    texture->Handle = handle;
    m_Imported.push_back(AssetManager::AddMemoryOnlyAsset(texture));
    return m_Imported.back();
}

// Entry i of the source's list belongs to scene material i, matching the MaterialIndex that
// submeshes take from their mesh.
void AssimpMeshImporter::ImportMaterials(const aiScene& scene, MeshSource& source)
{
    const Ref<Shader>& shader = Renderer::GetShaderLibrary()->Get("TovinPBR_Static");
    std::vector<AssetHandle>& materials = source.GetMaterials();
    materials.resize(scene.mNumMaterials);
    for (unsigned i = 0; i < scene.mNumMaterials; i++) {
        const aiMaterial& model = *scene.mMaterials[i];
        Ref<MaterialAsset> asset = Ref<MaterialAsset>::Create(Material::Create(shader, model.GetName().C_Str()));

        aiColor4D color;
        glm::vec3 albedo(0.8f);
        if (model.Get(AI_MATKEY_COLOR_DIFFUSE, color) == AI_SUCCESS)
            albedo = {EncodeColor(color.r), EncodeColor(color.g), EncodeColor(color.b)};
        asset->SetAlbedoColor(albedo);
        // Emission is a single number here, taken from the red component alone.
        asset->SetEmission(model.Get(AI_MATKEY_COLOR_EMISSIVE, color) == AI_SUCCESS ? color.r : 0.0f);

        // A value the model lacks stays at its default, as a failed Get does not write to its
        // argument.
        float roughness = 0.4f, reflectivity = 0.0f;
        model.Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness);
        const bool reflective = model.Get(AI_MATKEY_REFLECTIVITY, reflectivity) == AI_SUCCESS;
        asset->SetRoughness(roughness);
        // Metalness is all or nothing: a reflectivity of 0.95 gives 1, one of 0.5 gives 0.
        asset->SetMetalness(reflective && reflectivity >= 0.9f ? 1.0f : 0.0f);

        aiString path;
        // The diffuse map is asked for only when there is no base colour map. With either one, the
        // colour set above is replaced by 1.
        if (GetTexturePath(model, aiTextureType_BASE_COLOR, path) || GetTexturePath(model, aiTextureType_DIFFUSE, path)) {
            asset->SetAlbedoMap(LoadMaterialTexture(scene, path));
            asset->SetAlbedoColor(glm::vec3(1.0f));
        }
        if (GetTexturePath(model, aiTextureType_NORMALS, path)) {
            asset->SetNormalMap(LoadMaterialTexture(scene, path));
            asset->SetUseNormalMap(true);
        }
        // Decides how the map is read: a roughness map as it is, a shininess map, used only in its
        // absence, inverted. path holds whichever of the two was found.
        const bool roughnessMap = GetTexturePath(model, aiTextureType_DIFFUSE_ROUGHNESS, path);
        if (roughnessMap || GetTexturePath(model, aiTextureType_SHININESS, path)) {
            asset->SetRoughnessMap(LoadRoughnessTexture(scene, path, !roughnessMap));
            asset->SetRoughness(1.0f);
        }
        if (GetTexturePath(model, aiTextureType_METALNESS, path))
            asset->SetMetalnessMap(LoadMaterialTexture(scene, path));

        materials[i] = AssetManager::AddMemoryOnlyAsset(asset);
    }
}

} // namespace Tovin
