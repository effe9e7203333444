#pragma once

#include <cstddef>
#include <memory>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

struct AssetMetadata;
struct AssetPackAssetInfo;
struct AssetPackSceneInfo;
class AssetSerializer;
class StreamReader;
class StreamWriter;
struct AssetSerializationInfo;

// The process-wide table from asset type to serializer. Init and Shutdown run on the main thread while no
// asset thread loads; everything else only reads the table and may run on any thread.
class AssetImporter {
public:
    // Rebuilds the table with one serializer per type that has data (23 entries).
    static void Init();
    static void Shutdown();

    // The metadata-based calls warn "There's currently no importer for assets of type {type}" for a type
    // without a serializer.
    static void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset);
    // Needs the editor manager for the metadata; under any other manager nothing is written.
    static void SerializeAsset(const Ref<Asset>& asset);
    static bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset);
    static void RegisterDependencies(const AssetMetadata& metadata);

    // The type's pack record of the asset (a pack builder's call); false for a type without a serializer.
    static bool SerializeToAssetPack(AssetHandle handle, AssetType type, StreamWriter& stream, AssetSerializationInfo& info);
    // Null, without a message, for a type without a serializer.
    static Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info);
    // The Scene entry's scene read; null without a Scene serializer. The result is a Scene.
    static Ref<Asset> DeserializeSceneFromAssetPack(StreamReader& stream, const AssetPackSceneInfo& sceneInfo);

    static size_t GetSerializerCount();

    // A system above the asset floor makes the serializer of a type it owns (installed at start-up, before
    // Init; a table already built takes it at once). Without one the type's entry stays pending.
    using SerializerFactory = std::unique_ptr<AssetSerializer> (*)();
    static void SetSerializerFactory(AssetType type, SerializerFactory factory);
    // The factory of a serializer made with no arguments: SetSerializerFactory(type, &MakeSerializer<T>).
    template <typename TSerializer>
    static std::unique_ptr<AssetSerializer> MakeSerializer() { return std::make_unique<TSerializer>(); }

    // Replaces (or, with null, removes) one entry. A Scene entry must be a SceneAssetSerializer to be
    // reached by the scene read.
    static void SetSerializerForTesting(AssetType type, std::unique_ptr<AssetSerializer> serializer);
};

} // namespace Tovin
