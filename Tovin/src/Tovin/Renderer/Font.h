#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Tovin/Asset/Asset.h"

namespace Tovin {

struct TextComponent;

// A font asset: its name and the font file's bytes.
class Font : public Asset {
public:
    Font(std::string name, std::vector<uint8_t> bytes) : m_Name(std::move(name)), m_Bytes(std::move(bytes)) {}

    static AssetType GetStaticType() { return AssetType::Font; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    const std::string& GetName() const { return m_Name; }
    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }

    // The font library's start and stop. Main thread.
    static void Init();
    static void Shutdown();

    // Made on the first call (never at static initialisation); every call returns the same object. Any thread.
    static Ref<Font> GetDefaultFont();
    // The second default font, the monospaced one; made like GetDefaultFont.
    static Ref<Font> GetDefaultMonospacedFont();
    // The default font when the component's font handle is the default font's or names no asset, else the
    // font asset of the handle (null when it cannot be had). Main thread.
    static Ref<Font> GetFontAssetForTextComponent(const TextComponent& component);

private:
    std::string m_Name;
    std::vector<uint8_t> m_Bytes;
};

} // namespace Tovin
