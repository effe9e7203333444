/*
 * Hands both pack directions, arguments unchanged, to MeshSourcePack, so the binary layout has one
 * owner and writer and reader are changed together there.
 */
#include "Tovin/Asset/MeshSourceSerializer.h"

#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/MeshSourcePack.h"

namespace Tovin {

bool MeshSourceSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const
{
    return MeshSourcePack::Write(handle, stream, info);
}

Ref<Asset> MeshSourceSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    return MeshSourcePack::Read(stream, info);
}

} // namespace Tovin
