#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include <imgui.h>

namespace Kav {

// The editor's icon files in their fixed order (tf.svg stands twice, at positions 17 and 36).
extern const std::array<std::string_view, 228> editorIconFiles;

inline constexpr const char* undoHistoryFileName = ".undo-redo-kav.json";
inline constexpr const char* markerErrorText = "ERROR: could not resolve marker";

// Measured sizes of drawn texts, filled by the editor's text drawing and emptied by a font reload. The
// user-interface thread only.
extern std::unordered_map<std::string, ImVec2> textMeasureCache;

// Widths of the single-byte characters of the current font, filled by the text view.
struct CharacterWidthCache {
    std::array<float, 256> widths {};
    std::array<uint8_t, 256> known {};
    float companion = 0.0f;
};
extern CharacterWidthCache characterWidthCache;

void clearCharacterWidthCache();

} // namespace Kav
