#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Audio/AudioFileInfo.h"

namespace Tovin {

// Builds "SoundBank.tsb", the layout the engine's SoundBank reads: the header (version 1), one index entry
// per sound by ascending handle, then each sound file whole, in the same order, each starting on an 8-byte
// boundary. The same input always gives the same bytes.
class SoundBankWriter {
public:
    static constexpr uint64_t Alignment = 8;

    // The file is read when Write runs. Adding a handle again replaces its file and information.
    void Add(AssetHandle handle, const std::filesystem::path& file, const AudioFileInfo& info);
    size_t GetCount() const { return m_Sounds.size(); }

    // False, leaving no file behind (an older file at the path stays as it was), when a sound file cannot be
    // read whole or the bank cannot be written.
    bool Write(const std::filesystem::path& path) const;
    // Why the last Write failed.
    const std::string& GetError() const { return m_Error; }

private:
    struct Sound {
        std::filesystem::path File;
        AudioFileInfo Info;
    };

    bool Fail(std::string error) const;
    bool WriteTo(const std::filesystem::path& path) const;

    std::map<AssetHandle, Sound> m_Sounds;
    mutable std::string m_Error;
};

} // namespace Tovin
