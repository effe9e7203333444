/*
 * Finds the bytes of a sound from a handle or a name, looking in the sound bank first and, outside
 * the player, in the asset's own file. OpenFile and GetFileSize answer by name, ShouldStream
 * answers by handle, and PreloadSound puts short bank sounds into the layer's memory under the
 * same decimal name that OpenFile parses. m_Bank and m_Preloaded are the shared state:
 * LoadSoundBank sets the bank that preloading needs, and ReleaseSoundBank empties both together.
 * The event methods preload or unload the source handles that a trigger's Play actions yield.
 */
#include "Tovin/Audio/ResourceManager.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Audio/AudioCommandRegistry.h"
#include "Tovin/Audio/AudioFileInfo.h"
#include "Tovin/Audio/MiniAudio/MiniAudioBinding.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Audio/SoundBank.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/RuntimeMode.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Serialization/FileStream.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"

namespace Tovin::Audio {

namespace {

// Accepts a name only when the whole of it is a decimal number that fits 64 bits. "42" gives 42,
// while "42.wav" stops at the dot and gives nothing, as do "-1", an empty name and a number that
// overflows. Callers take an empty result to mean that the name is a file path.
std::optional<uint64_t> ParseHandle(std::string_view name)
{
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
    if (name.empty() || error != std::errc() || end != name.data() + name.size())
        return std::nullopt;
    return value;
}

// Null when the project's manager is of another type, so callers test it before use. The pointer
// carries no ownership.
EditorAssetManager* EditorManager() { return dynamic_cast<EditorAssetManager*>(Project::GetAssetManager().Raw()); }

// Outside the player: the registered asset's own file.
std::optional<std::filesystem::path> AssetFilePath(AssetHandle handle)
{
    EditorAssetManager* editor = EditorManager();
    if (!editor)
        return std::nullopt;
    const AssetMetadata metadata = editor->GetMetadata(handle);
    return metadata.IsValid() ? editor->GetFileSystemPath(metadata) : std::nullopt;
}

// A directory opens as a stream too, but reads nothing.
std::unique_ptr<StreamReader> OpenGoodFile(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    auto reader = std::make_unique<FileStreamReader>(path);
    if (!reader->IsStreamGood())
        return nullptr;
    return reader;
}

// Zero stands for a failure: file_size reports an error as the largest uintmax_t, which must not
// reach a caller as a size.
uint64_t SizeOnDisk(const std::filesystem::path& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : uint64_t(size);
}

// Has to stay text that ParseHandle can read back. Registering and unregistering both build the
// name here, so they address the same entry.
std::string SoundName(AssetHandle handle) { return std::to_string(uint64_t(handle)); }

// The Play actions of the active registry's trigger that have a target.
template <typename F>
void ForEachPlayedSource(CommandID command, F&& function)
{
    const TriggerCommand* trigger = AudioCommandRegistry::GetTrigger(command);
    if (!trigger)
        return;
    for (const TriggerAction& action : trigger->Actions) {
        if (action.Type != EActionType::Play || !action.Target)
            continue;
        // A handle can come up twice when two actions share a source; PreloadSound and UnloadSound
        // both accept repeats.
        for (AssetHandle handle : ResourceManager::GetSourceHandles(action))
            function(handle);
    }
}

} // namespace

ResourceManager::ResourceManager(MiniAudio::Engine* engine) : m_Engine(engine) {}

ResourceManager::~ResourceManager() { ReleaseSoundBank(); }

MiniAudio::Engine& ResourceManager::LayerEngine() const { return m_Engine ? *m_Engine : MiniAudio::GetEngine(); }

void ResourceManager::LoadSoundBank()
{
    // The test keeps a first load from printing the message that nothing was unloaded.
    if (m_Bank || !m_Preloaded.empty())
        ReleaseSoundBank();
    const std::filesystem::path directory = Project::GetAssetDirectory();
    if (directory.empty())
        return;
    const std::filesystem::path path = directory / "SoundBank.tsb";
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // Tested before the error code, because a missing file can set that code too and would then be
    // logged as a failure.
    if (status.type() == std::filesystem::file_type::not_found)
        return;
    if (error) {
        TV_CONSOLE_LOG_ERROR("Sound bank '{}' could not be read: {}", path.string(), error.message());
        return;
    }
    if (std::filesystem::is_regular_file(status))
        m_Bank = Ref<SoundBank>::Create(path);
}

void ResourceManager::ReleaseSoundBank()
{
    // The path is copied while the bank is still held, since the message below needs it after
    // m_Bank has been cleared.
    const std::string path = m_Bank ? m_Bank->GetPath().string() : std::string();
    const bool hadBank = bool(m_Bank);
    m_Bank = nullptr;
    const size_t released = m_Preloaded.size();
    // Without a layer engine there is nothing to unregister from, and the map is cleared all the
    // same.
    if (Graph::Engine* layer = LayerEngine().Get())
        for (const auto& [handle, size] : m_Preloaded)
            layer->GetResourceManager().UnregisterData(SoundName(handle));
    m_Preloaded.clear();
    if (hadBank)
        TV_CONSOLE_LOG_INFO("Sound Bank '{0}' has been unloaded.", path);
    else if (released > 0)
        TV_CONSOLE_LOG_INFO("Sounds loaded with Sound Bank has been unloaded.");
    else
        TV_CONSOLE_LOG_INFO("No sounds were unloaded with Sound Bank because none has been loaded.");
}

std::unique_ptr<StreamReader> ResourceManager::OpenFile(std::string_view name) const
{
    const std::optional<uint64_t> handle = ParseHandle(name);
    if (!handle)
        return RuntimeMode::IsRuntime() ? nullptr : OpenGoodFile(std::filesystem::path(name));
    // A handle the bank has no reader for falls through to the asset's file, but in the player the
    // search ends here.
    if (m_Bank)
        if (std::unique_ptr<RangedFileReader> reader = m_Bank->CreateReader(*handle))
            return reader;
    if (RuntimeMode::IsRuntime())
        return nullptr;
    const std::optional<std::filesystem::path> path = AssetFilePath(*handle);
    return path ? OpenGoodFile(*path) : nullptr;
}

uint64_t ResourceManager::GetFileSize(std::string_view name) const
{
    const std::optional<uint64_t> handle = ParseHandle(name);
    if (!handle)
        return RuntimeMode::IsRuntime() ? 0 : SizeOnDisk(std::filesystem::path(name));
    // A size of 0 counts as "not in the bank", so the lookup goes on as it does in OpenFile.
    if (m_Bank)
        if (const uint64_t size = m_Bank->GetFileSize(*handle))
            return size;
    if (RuntimeMode::IsRuntime())
        return 0;
    const std::optional<std::filesystem::path> path = AssetFilePath(*handle);
    return path ? SizeOnDisk(*path) : 0;
}

bool ResourceManager::ShouldStream(AssetHandle handle) const
{
    std::optional<AudioFileInfo> info;
    if (m_Bank) {
        info = m_Bank->GetAudioFileInfo(handle);
    } else if (!RuntimeMode::IsRuntime()) {
        if (EditorAssetManager* editor = EditorManager())
            info = GetAudioFileInfo(editor->GetMetadata(handle));
    }
    // No info means no streaming. A duration equal to the threshold streams, the same comparison
    // PreloadSound makes; if the two differed, a sound could be held in memory and still be opened
    // as a stream.
    return info && info->Duration >= MiniAudioEngine::GetStreamingThreshold();
}

bool ResourceManager::PreloadSound(AssetHandle handle)
{
    if (!m_Bank)
        return false;
    if (m_Preloaded.contains(handle))
        return true;
    const std::optional<AudioFileInfo> info = m_Bank->GetAudioFileInfo(handle);
    if (!info)
        return false;
    // What cannot be held as one registered block streams like a long sound.
    const uint64_t size = std::min(info->FileSize, m_Bank->GetFileSize(handle));
    // Returns true without touching m_Preloaded, so IsPreloaded stays false for a sound that
    // streams. The size is the smaller of the two the bank reports: with 5000 and 4800, 4800 bytes
    // are read.
    if (info->Duration >= MiniAudioEngine::GetStreamingThreshold() || size > UINT32_MAX)
        return true;
    Graph::Engine* layer = LayerEngine().Get();
    std::unique_ptr<RangedFileReader> reader = m_Bank->CreateReader(handle);
    if (!layer || !reader)
        return false;
    std::vector<char> bytes(size);
    reader->ReadData(bytes.data(), size);
    // A read that ends early leaves the position below size, and a partly filled buffer must not
    // be registered.
    if (!reader->IsStreamGood() || reader->GetStreamPosition() != size)
        return false;
    // The buffer is gone when this method returns, so the call relies on the layer keeping its own
    // copy.
    layer->GetResourceManager().RegisterEncodedData(SoundName(handle), bytes.data(), bytes.size());
    m_Preloaded.emplace(handle, size);
    return true;
}

bool ResourceManager::UnloadSound(AssetHandle handle)
{
    auto it = m_Preloaded.find(handle);
    if (it == m_Preloaded.end())
        return true;
    if (Graph::Engine* layer = LayerEngine().Get())
        layer->GetResourceManager().UnregisterData(SoundName(handle));
    m_Preloaded.erase(it);
    return true;
}

void ResourceManager::PreloadEventSources(CommandID command)
{
    ForEachPlayedSource(command, [this](AssetHandle handle) { PreloadSound(handle); });
}

// m_Preloaded has one entry per handle and no count of users, so a sound that two triggers share
// leaves memory with the first unload.
void ResourceManager::UnloadEventSources(CommandID command)
{
    ForEachPlayedSource(command, [this](AssetHandle handle) { UnloadSound(handle); });
}

std::vector<AssetHandle> ResourceManager::GetSourceHandles(const TriggerAction& action)
{
    std::vector<AssetHandle> handles;
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    if (!action.Target || action.Target->DataSourceAsset == 0 || !manager)
        return handles;
    const AssetHandle source = action.Target->DataSourceAsset;
    switch (manager->GetAssetType(source)) {
        case AssetType::Audio:
            handles.push_back(source);
            break;
        case AssetType::SoundGraphSound:
            if (Ref<SoundGraphAsset> graph = manager->GetAsset(source).As<SoundGraphAsset>()) {
                // Skips empty slots and repeats while keeping the order of first appearance: waves
                // 5, 0, 7, 5 give 5, 7.
                for (AssetHandle wave : graph->Waves)
                    if (wave != 0 && std::find(handles.begin(), handles.end(), wave) == handles.end())
                        handles.push_back(wave);
            }
            break;
        default:
            break;
    }
    return handles;
}

} // namespace Tovin::Audio
