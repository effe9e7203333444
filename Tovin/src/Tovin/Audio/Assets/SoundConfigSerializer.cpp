/*
 * Converts sound configs to and from YAML text, and uses that same text for the asset file and the
 * pack record. Both save paths get it from SerializeToYAML, and both load paths end in
 * DeserializeFromYAML, which reads into local copies and changes the caller's config only once the
 * whole text has been accepted. Fatal problems travel as ReadError to the one catch there; milder
 * ones are logged and replaced by a fallback. At run time an Audio source is refused unless the
 * query set through SetSoundBankQuery accepts it.
 */
#include "Tovin/Audio/Assets/SoundConfigSerializer.h"

#include <cmath>

#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "Tovin/Asset/AssetFileText.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/RuntimeMode.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {

    SoundConfigSerializer::SoundBankQuery s_SoundBankQuery = nullptr;

    YAML::Node Child(const YAML::Node& node, const char* key)
    {
        // Subscripting a scalar node by key throws in yaml-cpp; the undefined node turns that case
        // into a missing key. An empty text, which parses to a null node, therefore reads as a
        // config with no keys.
        return node.IsMap() ? node[key] : YAML::Node(YAML::NodeType::Undefined);
    }

    // A defined key converted to the field's type; a missing key, or one that does not convert (logged),
    // gives the default.
    template <typename T>
    T Property(const YAML::Node& map, const char* key, T fallback)
    {
        const YAML::Node value = Child(map, key);
        if (!value.IsDefined())
            return fallback;
        try {
            return value.as<T>();
        } catch (const YAML::Exception& e) {
            TV_CORE_ERROR("{}", e.what());
            return fallback;
        }
    }

    // The source check: at run time an Audio source must be in the loaded sound bank (none loaded: refused),
    // other types pass; in the editor the handle must name an asset of the project.
    bool IsSourceAccepted(AssetHandle handle)
    {
        if (!RuntimeMode::IsRuntime())
            return AssetManager::IsAssetHandleValid(handle);
        Ref<AssetManagerBase> manager = Project::GetAssetManager();
        if (!manager || manager->GetAssetType(handle) != AssetType::Audio)
            return true;
        // Without the audio engine's query no bank is loaded: the source cannot be checked and is refused.
        return s_SoundBankQuery && s_SoundBankQuery(handle);
    }

    std::string SourceName(const SoundConfig& config)
    {
        if (RuntimeMode::IsRuntime())
            return std::to_string(uint64_t(config.Handle));
        // Used only for the log message, so a manager that is not the editor's, or a handle
        // without a path, just gives an empty name.
        auto* editor = dynamic_cast<EditorAssetManager*>(Project::GetAssetManager().Raw());
        const auto path = editor ? editor->GetFileSystemPathFromHandle(config.Handle) : std::nullopt;
        return path ? path->string() : std::string();
    }

    // Thrown by the helpers below and for a text that does not parse; caught in
    // DeserializeFromYAML, where it ends the read.
    struct ReadError {
        std::string What;
    };

    // The three keys whose conversion failure fails the whole read.
    template <typename T>
    T Required(const YAML::Node& value, const char* key)
    {
        try {
            return value.as<T>();
        } catch (const YAML::Exception&) {
            // The type picks the wording: "AssetID: abc" reports that "AssetID" is not a number,
            // while a bad "Enabled" is not a boolean.
            throw ReadError { fmt::format("\"{}\" is not a {}", key, std::is_same_v<T, bool> ? "boolean" : "number") };
        }
    }

    // A number property that must be finite: a NaN or an infinity would reach every sample of the mix.
    float FiniteProperty(const YAML::Node& map, const char* key, float fallback)
    {
        // Text that does not convert and text that converts to a non-finite value end differently:
        // "VolumeMultiplier: loud" is logged and gives the fallback, but "VolumeMultiplier: .inf"
        // converts and then fails the whole read.
        const float value = Property(map, key, fallback);
        if (!std::isfinite(value))
            throw ReadError { fmt::format("\"{}\" is {}, not a finite number", key, value) };
        return value;
    }

} // namespace

void SoundConfigSerializer::SetSoundBankQuery(SoundBankQuery query) { s_SoundBankQuery = query; }

std::string SoundConfigSerializer::SerializeToYAML(const SoundConfig& config)
{
    YAML::Emitter out;
    out << YAML::BeginMap;
    // The reader takes a missing key as handle 0, so a config without a source still round-trips.
    if (config.DataSourceAsset != 0)
        out << YAML::Key << "AssetID" << YAML::Value << config.DataSourceAsset;
    out << YAML::Key << "IsLooping" << YAML::Value << config.IsLooping;
    out << YAML::Key << "VolumeMultiplier" << YAML::Value << config.VolumeMultiplier;
    out << YAML::Key << "PitchMultiplier" << YAML::Value << config.PitchMultiplier;
    out << YAML::Key << "MasterReverbSend" << YAML::Value << config.MasterReverbSend;
    out << YAML::Key << "LPFilterValue" << YAML::Value << config.LPFilterValue;
    out << YAML::Key << "HPFilterValue" << YAML::Value << config.HPFilterValue;
    const SpatializationConfig defaults;
    // A config without a block is written with the default settings, so the text has a
    // Spatialization map either way.
    const SpatializationConfig& s = config.Spatialization ? *config.Spatialization : defaults;
    out << YAML::Key << "Spatialization" << YAML::Value << YAML::BeginMap;
    out << YAML::Key << "Enabled" << YAML::Value << config.SpatializationEnabled;
    // Written as a number, 2 for Linear, because the reader converts it to an int32_t; a name here
    // would fail the read.
    out << YAML::Key << "AttenuationModel" << YAML::Value << int32_t(s.AttenuationMod);
    out << YAML::Key << "MinGain" << YAML::Value << s.MinGain;
    out << YAML::Key << "MaxGain" << YAML::Value << s.MaxGain;
    out << YAML::Key << "MinDistance" << YAML::Value << s.MinDistance;
    out << YAML::Key << "MaxDistance" << YAML::Value << s.MaxDistance;
    out << YAML::Key << "ConeInnerAngle" << YAML::Value << s.ConeInnerAngleInRadians;
    out << YAML::Key << "ConeOuterAngle" << YAML::Value << s.ConeOuterAngleInRadians;
    out << YAML::Key << "ConeOuterGain" << YAML::Value << s.ConeOuterGain;
    out << YAML::Key << "DopplerFactor" << YAML::Value << s.DopplerFactor;
    // The reader looks up this exact spelling. Changing it on one side only would silently turn
    // the stored value into the reader's fallback.
    out << YAML::Key << "Rollor" << YAML::Value << s.Rolloff;
    out << YAML::Key << "AirAbsorptionEnabled" << YAML::Value << s.AirAbsorptionEnabled;
    out << YAML::Key << "SpreadFromSourceSize" << YAML::Value << s.SpreadFromSourceSize;
    out << YAML::Key << "SourceSize" << YAML::Value << s.SourceSize;
    out << YAML::Key << "Spread" << YAML::Value << s.Spread;
    out << YAML::Key << "Focus" << YAML::Value << s.Focus;
    out << YAML::EndMap << YAML::EndMap;
    return std::string(out.c_str(), out.size());
}

bool SoundConfigSerializer::DeserializeFromYAML(const std::string& text, SoundConfig& config, const std::string& source)
{
    // Read into a copy: a read that fails half-way must leave a loaded config as it was.
    SoundConfig read = config;
    // A separate copy of the block is needed: `read.Spatialization` is a reference to the same
    // object as `config.Spatialization`, so writing through it would alter the loaded config
    // before the read is known to succeed.
    SpatializationConfig spatial;
    if (config.Spatialization)
        spatial = *config.Spatialization;
    try {
        YAML::Node root;
        try {
            root = YAML::Load(text);
        } catch (const YAML::Exception& e) {
            // Rethrown as ReadError so a parse failure takes the same logged exit as a bad value.
            throw ReadError { e.what() };
        }
        const YAML::Node assetID = Child(root, "AssetID");
        const AssetHandle handle = assetID.IsDefined() ? AssetHandle(Required<uint64_t>(assetID, "AssetID")) : AssetHandle(0);
        // A refused source does not fail the read. It is logged, and DataSourceAsset keeps the
        // value the config came in with.
        if (IsSourceAccepted(handle))
            read.DataSourceAsset = handle;
        else
            TV_CORE_ERROR("Tried to load invalid audio source asset (UUID {0}) in SoundConfig: {1}", uint64_t(handle),
                          SourceName(config));

        // From here on a missing top-level key resets its field to the fallback instead of keeping
        // the old value, so reloading a text from which a key was deleted takes effect.
        read.IsLooping = Property(root, "IsLooping", false);
        read.VolumeMultiplier = FiniteProperty(root, "VolumeMultiplier", 1.0f);
        read.PitchMultiplier = FiniteProperty(root, "PitchMultiplier", 1.0f);
        read.MasterReverbSend = FiniteProperty(root, "MasterReverbSend", 0.0f);
        read.LPFilterValue = FiniteProperty(root, "LPFilterValue", 20000.0f);
        read.HPFilterValue = FiniteProperty(root, "HPFilterValue", 0.0f);

        const YAML::Node node = Child(root, "Spatialization");
        // Without this key the flag and the whole block keep their previous values. With it,
        // missing entries get their fallbacks; even "Spatialization: 5" counts as present, and
        // gives a disabled block of fallbacks.
        if (node.IsDefined()) {
            const YAML::Node enabled = Child(node, "Enabled");
            // A missing key means disabled. The && keeps Required away from an undefined node,
            // whose conversion would throw and fail the read.
            read.SpatializationEnabled = enabled.IsDefined() && Required<bool>(enabled, "Enabled");
            const YAML::Node model = Child(node, "AttenuationModel");
            // A missing key gives 1, Inverse. The number is not range-checked, so 7 is kept as 7.
            spatial.AttenuationMod =
                AttenuationModelType(model.IsDefined() ? Required<int32_t>(model, "AttenuationModel") : 1);
            spatial.MinGain = FiniteProperty(node, "MinGain", 0.0f);
            spatial.MaxGain = FiniteProperty(node, "MaxGain", 1.0f);
            spatial.MinDistance = FiniteProperty(node, "MinDistance", 1.0f);
            spatial.MaxDistance = FiniteProperty(node, "MaxDistance", 1000.0f);
            spatial.ConeInnerAngleInRadians = FiniteProperty(node, "ConeInnerAngle", 6.283185f);
            spatial.ConeOuterAngleInRadians = FiniteProperty(node, "ConeOuterAngle", 6.283185f);
            spatial.ConeOuterGain = FiniteProperty(node, "ConeOuterGain", 0.0f);
            spatial.DopplerFactor = FiniteProperty(node, "DopplerFactor", 1.0f);
            spatial.Rolloff = FiniteProperty(node, "Rollor", 1.0f);
            spatial.AirAbsorptionEnabled = Property(node, "AirAbsorptionEnabled", true);
            spatial.SpreadFromSourceSize = Property(node, "SpreadFromSourceSize", true);
            spatial.SourceSize = FiniteProperty(node, "SourceSize", 1.0f);
            spatial.Spread = FiniteProperty(node, "Spread", 1.0f);
            spatial.Focus = FiniteProperty(node, "Focus", 1.0f);
        }
    } catch (const ReadError& error) {
        // Only the local copies have been written so far, so the caller's config is still as it
        // was.
        TV_CORE_ERROR("Failed to read SoundConfig '{}': {}", source, error.What);
        return false;
    }
    // The commit starts here. An existing block is overwritten in place rather than replaced, so
    // whoever else holds a reference to it sees the new settings.
    Ref<SpatializationConfig> target = config.Spatialization ? config.Spatialization : Ref<SpatializationConfig>::Create();
    const AssetHandle spatialHandle = target->Handle;
    *target = spatial;
    // The handle is put back after the copy, so the block keeps its identity whatever `spatial`
    // carried; the config's own handle is treated the same way below.
    target->Handle = spatialHandle;
    const AssetHandle handle = config.Handle;
    config = read;
    config.Handle = handle;
    // Must follow the assignment above: `read` carries the reference the config came in with,
    // which is null when there was no block.
    config.Spatialization = target;
    return true;
}

void SoundConfigSerializer::Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const
{
    // A null asset writes nothing.
    if (asset)
        WriteAssetFileText(metadata, SerializeToYAML(*asset.As<SoundConfig>()), "SoundConfig");
}

bool SoundConfigSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    return LoadAssetFileText<SoundConfig>(metadata, asset, [] { return SoundConfig::Create(); }, &DeserializeFromYAML);
}

bool SoundConfigSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    // Checked before anything is written, so a refusal leaves both the stream and `info`
    // untouched.
    if (!asset || asset->GetAssetType() != AssetType::SoundConfig)
        return false;
    const std::string text = SerializeToYAML(*asset.As<SoundConfig>());
    info.Offset = stream.GetStreamPosition();
    stream.WriteString(text);
    // Measured from the stream, so it covers everything WriteString puts out: a record that starts
    // at 1000 and ends at 1300 has size 300.
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

Ref<Asset> SoundConfigSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    // The record is found through PackedOffset, so the stream's position on entry does not matter.
    stream.SetStreamPosition(info.PackedOffset);
    std::string text;
    stream.ReadString(text);
    const std::string source = fmt::format("pack offset {}", info.PackedOffset);
    // Checked before parsing, because a cut-off text can still be valid YAML; it would then load
    // with fallbacks in place of the lost keys.
    if (!stream.IsStreamGood()) {
        TV_CORE_ERROR("Failed to read SoundConfig '{}': the record is truncated", source);
        return nullptr;
    }
    Ref<SoundConfig> config = SoundConfig::Create();
    // A text that fails gives null, and the new config is dropped instead of being returned with
    // default settings.
    return DeserializeFromYAML(text, *config, source) ? config : nullptr;
}

} // namespace Tovin
