/*
 * Registers serializer factories with the asset importer for three audio asset types. Install
 * passes the address of each MakeSerializer instance and builds no serializer itself; an asset
 * type served by this area needs its own line here.
 */
#include "Tovin/Audio/Assets/AudioAssetKinds.h"

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Audio/Assets/AudioFileSourceSerializer.h"
#include "Tovin/Audio/Assets/SoundConfigSerializer.h"
#include "Tovin/Audio/Assets/SpatializationConfigSerializer.h"

namespace Tovin {

void AudioAssetKinds::Install()
{
    AssetImporter::SetSerializerFactory(AssetType::Audio, &AssetImporter::MakeSerializer<AudioFileSourceSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::SoundConfig, &AssetImporter::MakeSerializer<SoundConfigSerializer>);
    AssetImporter::SetSerializerFactory(AssetType::SpatializationConfig,
                                        &AssetImporter::MakeSerializer<SpatializationConfigSerializer>);
}

} // namespace Tovin
