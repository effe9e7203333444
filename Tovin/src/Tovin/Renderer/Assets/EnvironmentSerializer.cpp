/*
 * Builds environments from equirectangular HDR files and carries them through the asset pack.
 * DecodeFaces is the host path, shared by the pack writer and by loading without a renderer; with
 * a renderer running, loading goes through the GPU filter instead. The pack reader must take the
 * two image records in the order the writer put them, radiance before irradiance. Texels of
 * decoded faces are released by hand by whoever called DecodeFaces.
 */
#include "Tovin/Renderer/Assets/EnvironmentSerializer.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Assets/SourceFiles.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/EnvironmentMaps.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Renderer/TextureImporter.h"
#include "Tovin/Renderer/TexturePack.h"
#include "Tovin/Serialization/BoundedStreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {

// Edge length of an irradiance face in texels. The cube made without a renderer and the pack
// header both use it, so the two agree.
constexpr uint32_t IrradianceSize = 32;

TextureSpecification CubeSpecification(uint32_t size)
{
    TextureSpecification specification;
    specification.Format = ImageFormat::RGBA16F;
    specification.Width = specification.Height = size;
    return specification;
}

} // namespace

std::optional<EnvironmentSerializer::HostFaces> EnvironmentSerializer::DecodeFaces(const std::filesystem::path& path)
{
    ImageFormat format = ImageFormat::RGBA;
    uint32_t width = 0, height = 0;
    Buffer source = TextureImporter::ToBufferFromFile(path, format, width, height);
    if (!source.Data)
        return std::nullopt;
    // The conversion below reads four floats, 16 bytes, per pixel; an image with one byte per
    // channel holds only 4, so it would be read past its end.
    if (format != ImageFormat::RGBA32F) {
        source.Release();
        TV_CORE_ERROR_TAG("AssetManager", "Environment '{}' is not an HDR image", path.string());
        return std::nullopt;
    }
    HostFaces faces;
    // The face size depends on the image height and on the configured resolution, so a changed
    // setting can change what the next pack holds.
    faces.Size = EnvironmentMaps::PackFaceSize(height, Renderer::GetConfig().EnvironmentMapResolution);
    faces.Texels = EnvironmentMaps::EquirectangularToCubeFaces(source.As<float>(), width, height, faces.Size);
    source.Release();
    return faces;
}

bool EnvironmentSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    const std::optional<std::filesystem::path> path = ConfinedSourceFile(metadata, "Environment");
    if (!path)
        return false;
    Ref<Environment> environment;
    if (Renderer::IsInitialized()) {
        auto [radiance, irradiance] = Renderer::CreateEnvironmentMap(path->string());
        const Ref<TextureCube> black = Renderer::GetBlackCubeTexture();
        // Getting the shared black cube back counts as a failed load, just as a null cube does;
        // otherwise a broken file would register as a valid but black environment.
        if (!radiance || !irradiance || radiance == black)
            return false;
        environment = Ref<Environment>::Create(radiance, irradiance);
    } else {
        std::optional<HostFaces> faces = DecodeFaces(*path);
        if (!faces)
            return false;
        environment = Ref<Environment>::Create(Ref<TextureCube>::Create(CubeSpecification(faces->Size), faces->Texels),
                                               Ref<TextureCube>::Create(CubeSpecification(IrradianceSize)));
        faces->Texels.Release();
    }
    // The caller's asset is assigned only here, so every failing return above leaves it as it was.
    environment->Handle = metadata.Handle;
    asset = environment;
    return true;
}

bool EnvironmentSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const
{
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    // Only the editor's manager is asked for metadata, which leads to the source file; under
    // another manager nothing can be packed.
    const auto* editor = dynamic_cast<const EditorAssetManager*>(manager.Raw());
    if (!editor)
        return false;
    const AssetMetadata& metadata = editor->GetMetadata(handle);
    if (!metadata.IsValid() || metadata.Type != AssetType::EnvMap)
        return false;
    const std::optional<std::filesystem::path> path = ConfinedSourceFile(metadata, "Environment");
    if (!path)
        return false;
    // Decoding comes before the first write, so a file that fails leaves both the stream and info
    // untouched.
    std::optional<HostFaces> faces = DecodeFaces(*path);
    if (!faces)
        return false;
    info.Offset = stream.GetStreamPosition();
    const ImageRecordHeader radiance {faces->Size, faces->Size, ImageFormat::RGBA16F, uint8_t(CalculateMipCount(faces->Size, faces->Size))};
    const ImageRecordHeader irradiance {IrradianceSize, IrradianceSize, ImageFormat::RGBA16F,
                                        uint8_t(CalculateMipCount(IrradianceSize, IrradianceSize))};
    TexturePack::WriteImageRecord(stream, radiance, faces->Texels);
    // An empty buffer writes the header alone; the irradiance is computed from the radiance after
    // reading.
    TexturePack::WriteImageRecord(stream, irradiance, Buffer());
    faces->Texels.Release();
    // The size spans both records: starting at 1000 and ending at 9000 gives 8000, the range the
    // reader is later bounded to.
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

Ref<Asset> EnvironmentSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    BoundedStreamReader record(stream, info.PackedOffset, info.PackedSize);
    Ref<TextureCube> radiance = ReadTextureCubeFromPack(record, info.Handle);
    if (!radiance)
        return nullptr;
    // Continues in the same bounded reader, where the radiance record ended.
    Ref<TextureCube> irradiance = ReadTextureCubeFromPack(record, info.Handle);
    if (!irradiance)
        return nullptr;
    // A radiance cube with its faces on the GPU is filtered as a loaded file is.
    if (Renderer::IsInitialized() && radiance->GetImage() && radiance->GetHostTexels().Data) {
        // Both cubes are replaced by the filter's results, so the irradiance just read is dropped.
        auto [filtered, computed] = Renderer::FilterEnvironmentMap(radiance);
        return Ref<Environment>::Create(filtered, computed);
    }
    // Without a renderer, or without an image or host texels, the cubes are handed out unfiltered,
    // as read.
    return Ref<Environment>::Create(radiance, irradiance);
}

} // namespace Tovin
