#pragma once

#include <cstdint>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

// A ".wav" or ".ogg" file of the project. The sound itself is played from the sound bank; the asset carries
// what the audio system read of the file. Read from the asset pack it holds zeros: at run time the bank
// knows the file.
class AudioFile : public Asset {
public:
    static AssetType GetStaticType() { return AssetType::Audio; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    // All fields 0.
    static Ref<AudioFile> Create() { return Ref<AudioFile>::Create(); }

    double Duration = 0.0; // seconds
    uint32_t SamplingRate = 0;
    uint16_t BitDepth = 0; // 0 for Ogg Vorbis
    uint16_t NumChannels = 0;
    uint64_t FileSize = 0;
};

} // namespace Tovin
