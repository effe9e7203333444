#pragma once

#include <cstdint>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

// Any value outside 0..3 is kept as read and means no attenuation.
enum class AttenuationModelType : int32_t { None = 0, Inverse = 1, Linear = 2, Exponential = 3 };

// The 3D settings of a sound: attenuation, cone, Doppler and spread. Member order is the order of the
// pack record and of the ".tspatconfig" writer.
class SpatializationConfig : public Asset {
public:
    static AssetType GetStaticType() { return AssetType::SpatializationConfig; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    AttenuationModelType AttenuationMod = AttenuationModelType::Inverse;
    float MinGain = 0.0f;
    float MaxGain = 1.0f;
    float MinDistance = 1.0f;
    float MaxDistance = 1000.0f;
    float ConeInnerAngleInRadians = 6.283185f; // full angles; the float just below 2 pi means no cone
    float ConeOuterAngleInRadians = 6.283185f;
    float ConeOuterGain = 0.0f;
    float DopplerFactor = 1.0f; // 0 or less: no Doppler pitch
    float Rolloff = 0.6f;
    bool AirAbsorptionEnabled = true;
    bool SpreadFromSourceSize = true;
    float SourceSize = 1.0f;
    float Spread = 1.0f;
    float Focus = 1.0f;
};

// Which audio source to play and how; the target of an audio command's actions. Compared by identity.
class SoundConfig : public Asset {
public:
    static AssetType GetStaticType() { return AssetType::SoundConfig; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    // With its own new spatialization block.
    static Ref<SoundConfig> Create();

    AssetHandle DataSourceAsset = 0; // an audio file or a sound graph sound; 0 for none
    bool IsLooping = false;
    float VolumeMultiplier = 1.0f;
    float PitchMultiplier = 1.0f;
    bool SpatializationEnabled = false;
    Ref<SpatializationConfig> Spatialization;
    float MasterReverbSend = 0.0f;
    float LPFilterValue = 1.0f; // 0..1
    float HPFilterValue = 0.0f; // 0..1
};

} // namespace Tovin
