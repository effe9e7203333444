/*
 * Moves sound graph assets between memory and their YAML text, in asset files and in asset packs,
 * and sees to it that a loaded asset gets a playable prototype. Loading from a file rebuilds the
 * nodes through the registry, compiles the graph, stores the result in the project's cache and
 * falls back on a cached or previous prototype when the compile fails. Loading from a pack does
 * not compile and takes the prototype from the cache. The stored CachedPrototype name ties an
 * asset to its cache entry on both ways.
 */
#include "Tovin/SoundGraph/SoundGraphSerializer.h"

#include "Tovin/Asset/AssetImporter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <sstream>

#include <yaml-cpp/yaml.h>

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Asset/GraphValueYAML.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/DefaultGraphSerializer.h"
#include "Tovin/NodeGraph/GraphDocumentFields.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/PinTypes.h"
#include "Tovin/NodeGraph/Registry/SoundGraphRegistry.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"
#include "Tovin/Serialization/BoundedStreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"
#include "Tovin/SoundGraph/PrototypeSerializer.h"
#include "Tovin/SoundGraph/SoundGraphCache.h"
#include "Tovin/SoundGraph/SoundGraphCompiler.h"
#include "Tovin/SoundGraph/SoundGraphPropertyNodes.h"

namespace Tovin {

namespace {
    using Factory = DefaultGraphSerializer::DeserializationFactory;
    using GraphDocumentFields::Child;
    using GraphDocumentFields::Read;
    using SoundGraph::SGTypes::ESGPinType;

    // A name's position is its pin type number, which DeserializePin relies on: "Float" at index 3
    // is type 3. The order must therefore follow ESGPinType.
    constexpr std::array<std::string_view, 8> PinTypeNames = { "Flow", "Bool", "Int", "Float", "Audio", "String", "AudioAsset", "Enum" };

    // Chooses how a stored node is made again: property nodes from the asset's property sets,
    // everything else from the registry. Null means that no node could be made.
    Node* MakeNode(const SoundGraphAsset& asset, const Factory::NodeCandidate& candidate, const Factory::Candidates& inputs,
                        const Factory::Candidates& outputs)
    {
        std::string category = candidate.Category;
        std::erase(category, ' ');
        if (category == "Invalid")
            return nullptr;
        if (category == "Input" || category == "Output") {
            // A property node is known by the name of its pin, not by its own name. The first
            // output pin is asked before the first input pin, and with neither the name stays
            // empty.
            std::string name;
            if (outputs && !outputs->empty())
                name = outputs->front().Name;
            else if (inputs && !inputs->empty())
                name = inputs->front().Name;
            return SoundGraph::SpawnGraphPropertyNode(asset, name, category == "Input" ? PropertyKind::Input : PropertyKind::Output);
        }
        // A stored node with an output reads the variable, so the number of outputs gives the
        // getter flag.
        if (category == "LocalVariable")
            return SoundGraph::SpawnGraphPropertyNode(asset, candidate.Name, PropertyKind::LocalVariable, candidate.NumOutputs != 0);
        // The name of a comment node is the user's own text, which the registry would not find. It
        // is spawned as "Comment" and given its stored name afterwards.
        if (candidate.Type == NodeType::Comment) {
            Node* node = SoundGraph::SpawnNodeStatic(candidate.Category, "Comment");
            if (node)
                node->Name = candidate.Name;
            return node;
        }
        return SoundGraph::SpawnNodeStatic(candidate.Category, candidate.Name);
    }

    // The stored description is kept, as the other graph documents keep it.
    Node* ConstructNode(const SoundGraphAsset& asset, const Factory::NodeCandidate& candidate, const Factory::Candidates& inputs,
                        const Factory::Candidates& outputs)
    {
        Node* node = MakeNode(asset, candidate, inputs, outputs);
        if (node)
            node->Description = candidate.Description;
        return node;
    }

    // Decides whether a stored value may replace the one the factory gave the pin. Equal types
    // may, and so may audio assets, enums, empty values and strings whatever the pin holds now. A
    // value of the wrong shape can therefore get through here and show up only when the graph is
    // compiled.
    bool CopiesValue(const GraphValue::Value& stored, const GraphValue::Value& current)
    {
        return stored.GetType() == current.GetType() || Utils::IsAudioAssetValue(stored.GetView()) || stored.IsObjectWithClassName("TSGEnum")
            || stored.IsVoid() || stored.IsString();
    }

    // Checks a stored pin against the pin of the freshly made node: type first, then name, then
    // value. The stored value is taken over only when all three agree.
    bool DeserializePin(const Factory::PinCandidate& stored, Pin* pin, const Factory::NodeCandidate& node)
    {
        const std::string_view text = stored.GetTypeString();
        auto found = std::find(PinTypeNames.begin(), PinTypeNames.end(), text);
        // An unknown type name is refused without a message. "Object" is the one accepted name
        // outside the table and counts as an audio asset.
        if (found == PinTypeNames.end() && text != "Object")
            return false;
        const int type = found != PinTypeNames.end() ? int(found - PinTypeNames.begin()) : int(ESGPinType::AudioAsset);
        if (type != pin->GetType()) {
            TV_CONSOLE_LOG_ERROR("Pin type of the deserialized Node Pin ({0} - '{1}' ({2})) does not match the Pin type of the factory Node "
                                 "Pin ({0} - '{3}' ({4})).",
                                 node.Name, stored.Name, PinTypeNames[size_t(type)], pin->Name, pin->GetTypeString());
            return false;
        }
        if (stored.Name != pin->Name) {
            TV_CONSOLE_LOG_ERROR("Pin name of the deserialized Node Pin ({0} - '{1}') does not match the Pin name of the factory Node Pin "
                                 "({0} - '{2}').",
                                 node.Name, stored.Name, pin->Name);
            return false;
        }
        // Flow and Audio pins keep the factory's value, so whatever was stored for them is
        // ignored.
        if (type == int(ESGPinType::Flow) || type == int(ESGPinType::Audio))
            return true;
        if (CopiesValue(stored.Value, pin->Value)) {
            pin->Value = stored.Value;
            return true;
        }
        TV_CONSOLE_LOG_ERROR("Value type of the deserialized Node Pin ({0} - '{1}') does not match the Value type of the factory Node Pin "
                             "({0} - '{2}').",
                             node.Name, stored.Name, pin->Name);
        return false;
    }

    // The token lists are not read from the document but looked up by node and pin name. A pin
    // without a match keeps the tokens it has.
    void AttachEnumTokens(const std::vector<Node*>& nodes)
    {
        for (Node* node : nodes) {
            for (Pin* pin : node->Inputs) {
                if (pin->GetType() != int(ESGPinType::Enum))
                    continue;
                if (const Nodes::EnumTokenList* tokens = SoundGraph::FindEnumTokens(node->Name, pin->Name))
                    pin->EnumTokens = tokens;
            }
        }
    }

    // A missing list gives no waves, and an entry without a handle is read with 0 as its fallback,
    // so the number of waves still matches the list.
    std::vector<AssetHandle> ReadWaves(const YAML::Node& root)
    {
        std::vector<AssetHandle> waves;
        const YAML::Node list = Child(root, "Waves");
        if (!list.IsDefined())
            return waves;
        if (!list.IsSequence()) {
            // Anything but a sequence is a field that does not convert: reported like the others, no waves.
            TV_CONSOLE_LOG_ERROR("{}", YAML::TypedBadConversion<std::vector<AssetHandle>>(list.Mark()).what());
            return waves;
        }
        for (const YAML::Node& entry : list)
            waves.push_back(Read<uint64_t>(entry, "WaveAssetHandle", 0));
        return waves;
    }

    void ReadDocument(const YAML::Node& root, SoundGraphAsset& asset)
    {
        // The property sets must be read before the nodes, because MakeNode looks up a property
        // node's entry in them to type its pin.
        asset.GraphInputs = GraphDocumentFields::ReadPropertySet(root, "GraphInputs");
        asset.GraphOutputs = GraphDocumentFields::ReadPropertySet(root, "GraphOutputs");
        asset.LocalVariables = GraphDocumentFields::ReadPropertySet(root, "LocalVariables");

        Factory factory;
        // The lambda holds the asset by reference, which is fine because the factory does not
        // outlive this function.
        factory.ConstructNode = [&asset](const Factory::NodeCandidate& candidate, const Factory::Candidates& inputs,
                                         const Factory::Candidates& outputs) { return ConstructNode(asset, candidate, inputs, outputs); };
        factory.DeserializePin = &DeserializePin;
        DefaultGraphSerializer::TryLoadNodes(root, asset.Nodes, factory);
        // Has to follow the loading of the nodes, since it works on the finished pins.
        AttachEnumTokens(asset.Nodes);
        DefaultGraphSerializer::TryLoadLinks(root, asset.Links);

        asset.GraphState = Read<std::string>(root, "GraphState", {});
        asset.Waves = ReadWaves(root);
        asset.CachedPrototype = Read<std::string>(root, "CachedPrototype", {});
    }
}

Node* SoundGraph::SpawnNodeStatic(std::string_view category, std::string_view name)
{
    return Nodes::SpawnNodeStatic(NodeRegistry(), category, name);
}

// Must run before the first sound graph is loaded or saved through AssetImporter, which makes its
// serializer from this function.
void SoundGraphGraphSerializer::Install()
{
    AssetImporter::SetSerializerFactory(AssetType::SoundGraphSound,
                                        []() -> std::unique_ptr<AssetSerializer> { return std::make_unique<SoundGraphGraphSerializer>(); });
}

SoundGraphGraphSerializer::SoundGraphGraphSerializer() : m_Cache(std::make_unique<SoundGraphCache>(256)) {}
// Defined here, where SoundGraphCache is a complete type, as deleting it through the unique_ptr
// requires.
SoundGraphGraphSerializer::~SoundGraphGraphSerializer() = default;

// Text that does not parse leaves the caller's asset as it was. An exception while the document is
// read replaces it with a new, empty one.
bool SoundGraphGraphSerializer::DeserializeFromYAML(const std::string& text, Ref<SoundGraphAsset>& asset) const
{
    YAML::Node root;
    if (!GraphDocumentFields::Parse(text, root))
        return false;
    asset = Ref<SoundGraphAsset>::Create();
    try {
        ReadDocument(root, *asset);
    } catch (const std::exception& e) {
        TV_CONSOLE_LOG_FATAL("{}", e.what());
        // ReadDocument may have filled part of the asset before it threw, so that half-read asset
        // is thrown away.
        asset = Ref<SoundGraphAsset>::Create();
        return false;
    }
    return true;
}

// The keys written here are the ones ReadDocument and ReadWaves look for, so a change on one side
// needs the same change on the other.
std::string SoundGraphGraphSerializer::SerializeToYAML(const Ref<SoundGraphAsset>& asset) const
{
    YAML::Emitter out;
    out << YAML::BeginMap;
    DefaultGraphSerializer::SerializeNodes(out, asset->Nodes);
    DefaultGraphSerializer::SerializeLinks(out, asset->Links);
    GraphDocumentFields::WritePropertySet(out, "GraphInputs", asset->GraphInputs);
    GraphDocumentFields::WritePropertySet(out, "GraphOutputs", asset->GraphOutputs);
    GraphDocumentFields::WritePropertySet(out, "LocalVariables", asset->LocalVariables);
    out << YAML::Key << "GraphState" << YAML::Value << asset->GraphState;
    // Opens the sequence that the EndSeq after the loop closes, also when there are no waves.
    GraphDocumentFields::BeginList(out, "Waves", asset->Waves.empty());
    for (AssetHandle wave : asset->Waves)
        out << YAML::BeginMap << YAML::Key << "WaveAssetHandle" << YAML::Value << UUID(wave) << YAML::EndMap;
    out << YAML::EndSeq;
    out << YAML::Key << "CachedPrototype" << YAML::Value << asset->CachedPrototype.string();
    out << YAML::EndMap;
    return out.c_str();
}

void SoundGraphGraphSerializer::AttachPrototype(SoundGraphAsset& asset) const
{
    // A prototype already present wins, so a fresh compile is not replaced by the cached one.
    // Without a cache name or an active project the asset simply stays without a prototype.
    if (asset.CachedPrototype.empty() || asset.Prototype)
        return;
    Ref<Project> project = Project::GetActive();
    if (!project)
        return;
    m_Cache->SetCacheDirectory(project->Config.ProjectDirectory / "Cache" / "SoundGraph");
    // Only a leading prefix is the cache's own: both roads look up the same file for one asset.
    asset.Prototype = m_Cache->ReadPrototype(SoundGraphCache::EntryName(asset.CachedPrototype));
}

void SoundGraphGraphSerializer::Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const
{
    // Only the editor's asset manager can turn metadata into a file path; with any other manager
    // the cast gives null and nothing is written.
    auto* editor = dynamic_cast<EditorAssetManager*>(Project::GetAssetManager().Raw());
    const std::optional<std::filesystem::path> path = editor ? editor->GetFileSystemPath(metadata) : std::nullopt;
    if (!path || !asset || asset->GetAssetType() != AssetType::SoundGraphSound) {
        TV_CONSOLE_LOG_ERROR("Failed to open SoundGraph asset file for writing: {} (no such asset file)", metadata.FilePath.string());
        return;
    }
    const std::string text = SerializeToYAML(asset.As<SoundGraphAsset>());
    std::filesystem::path temporary = *path;
    // Appended to the whole file name, so "a.b" becomes "a.b.tmp" in the same directory. The old
    // document is not touched while the new text is being written.
    temporary += ".tmp";
    {
        // The inner scope closes the stream before the rename; some platforms refuse to rename a
        // file that is still open.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (file)
            file << text;
        if (!file) {
            TV_CONSOLE_LOG_ERROR("Failed to open SoundGraph asset file for writing: {} ({})", path->string(), std::strerror(errno));
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, *path, error);
    if (error) {
        TV_CONSOLE_LOG_ERROR("Failed to open SoundGraph asset file for writing: {} ({})", path->string(), error.message());
        // Reuses error for the removal, which is why the message is logged first.
        std::filesystem::remove(temporary, error);
    }
}

bool SoundGraphGraphSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    auto* editor = dynamic_cast<EditorAssetManager*>(Project::GetAssetManager().Raw());
    const std::optional<std::filesystem::path> path = editor ? editor->GetFileSystemPath(metadata) : std::nullopt;
    std::ifstream file;
    if (path)
        file.open(*path, std::ios::binary);
    if (!file) {
        TV_CONSOLE_LOG_ERROR("Failed to open SoundGraph asset file to deserialize: {}", path ? path->string() : metadata.FilePath.string());
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    Ref<SoundGraphAsset> loaded;
    if (!DeserializeFromYAML(text.str(), loaded)) {
        TV_CONSOLE_LOG_ERROR("Failed to deserialize SoundGraph: {}", path->string());
        return false;
    }
    const std::string fileName = path->filename().string();
    // The cache name is the condition for compiling at all, since the compiled graph is stored
    // under it.
    if (loaded->CachedPrototype.empty())
        TV_CORE_WARN_TAG("SoundGraph", "Sound graph '{}' names no cached prototype; it is not compiled and cannot be played", fileName);
    else
        CompileOnLoad(*loaded, fileName);
    // Does nothing after a successful compile. After a failed one it brings back the last
    // prototype stored under this name, if there is one.
    AttachPrototype(*loaded);
    // On a reload the caller still passes the old asset. When neither the compile nor the cache
    // gave a prototype, the old one is carried over so that the sound can go on playing.
    if (asset && asset->GetAssetType() == AssetType::SoundGraphSound && !loaded->Prototype)
        loaded->Prototype = asset.As<SoundGraphAsset>()->Prototype;
    loaded->Handle = metadata.Handle;
    asset = loaded;
    return true;
}

// Compiles the document and gives the asset the result, storing a copy in the cache when a project
// is active.
void SoundGraphGraphSerializer::CompileOnLoad(SoundGraphAsset& asset, const std::string& file) const
{
    TV_CORE_INFO_TAG("SoundGraph", "Compiling graph...");
    SoundGraph::CompileResult result = SoundGraph::CompileDocument(asset, file);
    if (!result.Compiled) {
        for (const std::string& problem : result.Problems)
            TV_CORE_ERROR_TAG("SoundGraph", "{}", problem);
        // Stays set even if an older prototype is attached later, so SerializeToAssetPack still
        // refuses a graph whose present document does not compile.
        asset.NotCompiled = true;
        return;
    }
    const SoundGraph::Prototype& prototype = *result.Compiled;
    const std::string name = SoundGraphCache::EntryName(asset.CachedPrototype);
    if (Ref<Project> project = Project::GetActive()) {
        // The buffer is sized up front, so GetSerializedSize has to agree with what Serialize
        // writes.
        const uint64_t size = SoundGraph::SoundGraphPrototypeSerializer::GetSerializedSize(prototype);
        Buffer bytes;
        bytes.Allocate(size);
        {
            MemoryStreamWriter writer(bytes, size);
            SoundGraph::SoundGraphPrototypeSerializer::Serialize(writer, prototype);
        }
        m_Cache->SetCacheDirectory(project->Config.ProjectDirectory / "Cache" / "SoundGraph");
        // Stored under the same EntryName that AttachPrototype looks up. The bytes must stay
        // allocated until Store returns, so Release comes after it.
        m_Cache->Store(name, bytes.Data, size);
        bytes.Release();
    }
    asset.Prototype = result.Compiled;
    TV_CORE_INFO_TAG("SoundGraph", "Graph has been compiled into Cache/SoundGraph/{} ({} nodes, {} connections).",
                     SoundGraphCache::MakeFileName(name), prototype.Nodes.size(), prototype.Connections.size());
}

bool SoundGraphGraphSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    if (!asset || asset->GetAssetType() != AssetType::SoundGraphSound) {
        TV_CONSOLE_LOG_ERROR("Asset {} is not a loaded sound graph asset", uint64_t(handle));
        return false;
    }
    // The pack holds only the document text, so a graph that failed to compile is stopped here,
    // before anything is written to the stream.
    if (asset.As<SoundGraphAsset>()->NotCompiled) {
        auto* editor = dynamic_cast<EditorAssetManager*>(Project::GetAssetManager().Raw());
        const std::string file = editor ? editor->GetMetadata(handle).FilePath.string() : std::to_string(uint64_t(handle));
        TV_CONSOLE_LOG_ERROR("Sound graph '{}' did not compile; it cannot be packed", file);
        return false;
    }
    const std::string text = SerializeToYAML(asset.As<SoundGraphAsset>());
    info.Offset = stream.GetStreamPosition();
    stream.WriteString(text);
    // Measured from the stream, not from the text, so it covers anything WriteString adds to the
    // characters: from position 1000 to 1240 the size is 240.
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

Ref<Asset> SoundGraphGraphSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    // Reading is confined to the entry's own range, so a damaged string length shows up as a bad
    // stream and does not run on into the next record.
    BoundedStreamReader record(stream, info.PackedOffset, info.PackedSize);
    std::string text;
    record.ReadString(text);
    if (!record.IsStreamGood()) {
        TV_CONSOLE_LOG_ERROR("The sound graph record at {} does not fit its entry", info.PackedOffset);
        return nullptr;
    }
    Ref<SoundGraphAsset> asset;
    if (!DeserializeFromYAML(text, asset))
        return nullptr;
    // Finding no prototype is not a failure here; the asset is returned without one.
    AttachPrototype(*asset);
    return asset;
}

} // namespace Tovin
