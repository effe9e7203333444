#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct ImFont;

namespace Tovin {

struct ImGuiFontSpec {
    std::string Name;                       // registry key
    std::filesystem::path FilePath;
    float Size = 16.0f;                     // pixels
    const uint32_t* GlyphRanges = nullptr;  // pairs of code points ending with 0; null: ImGui's default ranges
    bool MergeWithPrevious = false;         // the glyphs go into the previously added font
};

// The named fonts of ImGui's font atlas. The thread that builds ImGui frames (and the main thread while the
// layer attaches); no lock.
class ImGuiFonts {
public:
    // A taken name is refused with a warning; a font file ImGui cannot load is fatal.
    static void Add(const ImGuiFontSpec& specification, bool isDefault = false);
    // Fatal for a name that was not added.
    static ImFont* Get(const std::string& name);
    static void Clear();
};

} // namespace Tovin
