/*
 * Loads textures from confined image files and moves them in and out of the asset pack as image
 * records. The pack side turns away anything that is not a valid texture with pixels before it
 * touches the stream.
 */
#include "Tovin/Renderer/Assets/TextureSerializer.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Renderer/Assets/SourceFiles.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TexturePack.h"
#include "Tovin/Serialization/BoundedStreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

bool TextureSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    const std::optional<std::filesystem::path> path = ConfinedSourceFile(metadata, "Texture");
    if (!path)
        return false;
    Ref<Texture2D> texture = Texture2D::Texture2DFromFile(TextureSpecification(), *path);
    texture->Handle = metadata.Handle;
    asset = texture;
    // The asset is already handed out at this point, so a failed load still leaves the caller a
    // texture under the right handle.
    if (texture->IsLoaded())
        return true;
    texture->SetFlag(AssetFlag::Invalid);
    return false;
}

bool TextureSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    if (!asset || asset->GetAssetType() != AssetType::Texture || asset->IsFlagSet(AssetFlag::Invalid))
        return false;
    Ref<Texture2D> texture = asset.As<Texture2D>();
    // Either form of the pixels is enough: an image or texels kept in host memory.
    if (!texture || (!texture->GetImage() && !texture->GetHostTexels().Data))
        return false;
    // Taken before the write, since writing moves the stream on.
    info.Offset = stream.GetStreamPosition();
    info.Size = WriteTexture2DToPack(texture, stream);
    return true;
}

Ref<Asset> TextureSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    BoundedStreamReader record(stream, info.PackedOffset, info.PackedSize);
    return ReadTexture2DFromPack(record, info.Handle);
}

} // namespace Tovin
