#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Tovin/Asset/Asset.h"

// Stand-ins for the renderer's texture, environment and font objects, only as far as the placeholder
// assets need them. They live in their own namespace so the renderer's real classes can arrive beside them;
// callers then switch the placeholder table over.
namespace Tovin::RendererStandIns {

class Texture2D : public Asset {
public:
    Texture2D(uint32_t width, uint32_t height, uint32_t rgba);

    static AssetType GetStaticType() { return AssetType::Texture; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    const std::vector<uint32_t>& GetTexels() const { return m_Texels; } // RGBA8, rows without gaps

private:
    uint32_t m_Width;
    uint32_t m_Height;
    std::vector<uint32_t> m_Texels;
};

class TextureCube : public RefCounted {
public:
    TextureCube(uint32_t faceSize, uint32_t rgba);

    uint32_t GetFaceSize() const { return m_FaceSize; }
    uint32_t GetTexel() const { return m_Texel; } // every texel of every face has this RGBA8 value

private:
    uint32_t m_FaceSize;
    uint32_t m_Texel;
};

class Environment : public Asset {
public:
    Environment(Ref<TextureCube> radiance, Ref<TextureCube> irradiance)
        : RadianceMap(std::move(radiance)), IrradianceMap(std::move(irradiance)) {}

    static AssetType GetStaticType() { return AssetType::EnvMap; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    Ref<TextureCube> RadianceMap;
    Ref<TextureCube> IrradianceMap;
};

class Font : public Asset {
public:
    Font(std::string name, std::vector<uint8_t> bytes) : m_Name(std::move(name)), m_Bytes(std::move(bytes)) {}

    static AssetType GetStaticType() { return AssetType::Font; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    const std::string& GetName() const { return m_Name; }
    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; } // the font file's bytes

private:
    std::string m_Name;
    std::vector<uint8_t> m_Bytes;
};

// Shared objects, made on the first call (never at static initialisation); every call returns the same
// object. Any thread.
Ref<Texture2D> GetWhiteTexture();
Ref<TextureCube> GetBlackCubeTexture();
Ref<Environment> GetEmptyEnvironment(); // radiance and irradiance are both the black cube
Ref<Font> GetDefaultFont();

} // namespace Tovin::RendererStandIns
