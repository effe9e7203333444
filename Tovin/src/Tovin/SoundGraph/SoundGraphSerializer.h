#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"

namespace Tovin {

class SoundGraphCache;

namespace SoundGraph {
    // A new node of the sound-graph registry's type with its Category set; null, after an error on the core
    // log, when the category or the name is missing.
    Node* SpawnNodeStatic(std::string_view category, std::string_view name);
}

// The serializer of sound graphs (type 17). File and pack record are the same YAML document; the compiled
// graph is never stored there but read from the project's cache of compiled sound graphs
// ("Cache/SoundGraph") by the name CachedPrototype gives.
class SoundGraphGraphSerializer : public AssetSerializer {
public:
    SoundGraphGraphSerializer();
    ~SoundGraphGraphSerializer() override;

    // Makes the asset importer use this serializer for sound graphs (the systems' start-up calls it).
    static void Install();

    // Writes a temporary file beside the asset's and renames it over the file, so a failed save keeps the
    // old one; a file that cannot be written is logged.
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    // A document naming a cached prototype is compiled (SoundGraphCompiler.h) and the result stored in the
    // cache; when it does not compile the cache's older entry is attached and the asset marked not compiled, so
    // it is not packed. A reload keeps the compiled graph of the asset it replaces when the cache no longer has
    // one.
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    // Refuses, with an error line, a sound graph whose compile on load failed.
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    // On false `asset` holds its old asset when the text does not parse, else a new empty asset.
    bool DeserializeFromYAML(const std::string& text, Ref<SoundGraphAsset>& asset) const;
    std::string SerializeToYAML(const Ref<SoundGraphAsset>& asset) const;

private:
    void AttachPrototype(SoundGraphAsset& asset) const;
    // Compiles the read document and stores the result under the asset's cache entry; on failure logs every
    // problem and marks the asset not compiled (an older cache entry may still be attached).
    void CompileOnLoad(SoundGraphAsset& asset, const std::string& file) const;

    std::unique_ptr<SoundGraphCache> m_Cache;
};

} // namespace Tovin
