#include "Tovin/ImGui/ImGuiFonts.h"

#include <algorithm>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <imgui.h>

#include "Tovin/Core/Hash.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"

namespace Tovin {

namespace {
    struct NameHash {
        size_t operator()(const std::string& name) const { return size_t(Hash::FNV1a64(name.data(), name.size())); }
    };
    std::unordered_map<std::string, ImFont*, NameHash> s_Fonts;
    // ImGui keeps a pointer to a font's ranges until the atlas is built: each list lives as long as the process.
    std::vector<std::vector<ImWchar>> s_Ranges;

    // The 32-bit ranges as ImGui's 16-bit characters; ranges above U+FFFF are dropped.
    const ImWchar* NarrowRanges(const uint32_t* ranges)
    {
        std::vector<ImWchar>& narrow = s_Ranges.emplace_back();
        for (const uint32_t* range = ranges; range[0] != 0 && range[1] != 0; range += 2) {
            if (range[0] > 0xFFFF)
                continue;
            narrow.push_back(ImWchar(range[0]));
            narrow.push_back(ImWchar(std::min<uint32_t>(range[1], 0xFFFF)));
        }
        narrow.push_back(0);
        return narrow.data();
    }
}

void ImGuiFonts::Add(const ImGuiFontSpec& specification, bool isDefault)
{
    if (s_Fonts.contains(specification.Name)) {
        TV_CORE_WARN_TAG("EditorUI", "Tried to add font with name '{0}' but that name is already taken!", specification.Name);
        return;
    }
    ImGuiIO& io = ImGui::GetIO();
    ImFontConfig config;
    config.MergeMode = specification.MergeWithPrevious;
    const ImWchar* ranges = specification.GlyphRanges ? NarrowRanges(specification.GlyphRanges) : io.Fonts->GetGlyphRangesDefault();
    // ImGui asserts on a file it cannot open, so that case is refused before it is asked.
    std::error_code error;
    ImFont* font = std::filesystem::is_regular_file(specification.FilePath, error)
                       ? io.Fonts->AddFontFromFileTTF(specification.FilePath.string().c_str(), specification.Size, &config, ranges)
                       : nullptr;
    TV_CORE_VERIFY(font, "Failed to load font file!");
    s_Fonts[specification.Name] = font;
    if (isDefault)
        io.FontDefault = font;
}

ImFont* ImGuiFonts::Get(const std::string& name)
{
    auto it = s_Fonts.find(name);
    TV_CORE_VERIFY(it != s_Fonts.end(), "Failed to find font with that name!");
    return it->second;
}

void ImGuiFonts::Clear() { s_Fonts.clear(); }

} // namespace Tovin
