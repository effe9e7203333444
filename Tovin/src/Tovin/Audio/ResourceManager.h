#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Scene/Components/AudioCommandID.h"

namespace Tovin {

class SoundBank;
class StreamReader;

namespace MiniAudio {
    class Engine;
}

namespace Audio {

    struct TriggerAction;

    // The audio engine's keeper of sound data: the project's sound bank, the files the audio layer opens by
    // name (the decimal text of an asset handle) and the short sounds preloaded into the layer's memory under
    // that name. In the player every sound comes from the bank; elsewhere a sound the bank lacks is read from
    // its asset's file. The bank and the preloaded sounds change only on the audio thread (or after it has
    // stopped); the lookups run there and in the layer's file callbacks.
    class ResourceManager {
    public:
        // The layer engine the preloaded sounds are registered with; null: the layer's (MiniAudio::GetEngine).
        explicit ResourceManager(MiniAudio::Engine* engine = nullptr);
        ~ResourceManager();
        ResourceManager(const ResourceManager&) = delete;
        ResourceManager& operator=(const ResourceManager&) = delete;

        // Releases what is held, then loads the active project's "SoundBank.tsb" when it is a regular file.
        // A bank with a foreign or damaged header is held all the same (empty). A file-system error other
        // than a missing file is logged and leaves no bank.
        void LoadSoundBank();
        // Drops the bank and every preloaded sound, and says so on the console.
        void ReleaseSoundBank();
        const Ref<SoundBank>& GetSoundBank() const { return m_Bank; }

        // A reader of the named sound, owned by the caller, or null. A name that is not a decimal handle is
        // opened as a file path outside the player.
        std::unique_ptr<StreamReader> OpenFile(std::string_view name) const;
        // Bytes of the named sound; 0 when no size is known.
        uint64_t GetFileSize(std::string_view name) const;

        // Whether the sound lasts at least the engine's streaming threshold.
        bool ShouldStream(AssetHandle handle) const;
        // True when the sound is in memory afterwards or will stream (too long to preload); false when the
        // bank cannot give it or the layer refuses it.
        bool PreloadSound(AssetHandle handle);
        // True unless the layer keeps the sound.
        bool UnloadSound(AssetHandle handle);
        bool IsPreloaded(AssetHandle handle) const { return m_Preloaded.contains(handle); }
        size_t GetPreloadedCount() const { return m_Preloaded.size(); }

        // Every sound the active registry's trigger can play (its Play actions with a target). Nothing for a
        // command that is not a trigger.
        void PreloadEventSources(CommandID command);
        void UnloadEventSources(CommandID command);

        // The audio assets the action's sound config plays, each once, in no fixed order: its source when
        // that is an audio file. None for any other source: the sound graph asset, whose wave sources a sound
        // graph sound plays, is not read yet.
        static std::vector<AssetHandle> GetSourceHandles(const TriggerAction& action);

    private:
        MiniAudio::Engine& LayerEngine() const;

        MiniAudio::Engine* m_Engine = nullptr;
        Ref<SoundBank> m_Bank;
        // Bytes registered with the layer under the handle's name (the layer keeps its own copy).
        std::unordered_map<AssetHandle, uint64_t> m_Preloaded;
    };

} // namespace Audio

} // namespace Tovin
