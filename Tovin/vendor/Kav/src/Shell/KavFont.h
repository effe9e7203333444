#pragma once

#include <string>

struct ImFont;

namespace Kav {

// The editor's fonts in the host's ImGui atlas: the text font and a 52-pixel face, the last two fonts
// addFonts adds (merged fonts add none). A reload runs on the host's user-interface thread between frames:
// checkForFontReload, clearFontAtlasForReload, the host's fonts and addFonts, the atlas build,
// finishFontReload.
class KavFont {
public:
    ImFont* currentFont = nullptr;
    ImFont* largeFont = nullptr;
    // Set by the settings change pass; nothing here reads or clears it.
    bool reloadRequested = false;

    // Adds the main font (ImGui's default when it is missing) with DejaVuSans and the emoji font merged, then the
    // main font again at 52 px, from `root`/fonts, to the current ImGui context's atlas.
    void addFonts(const std::string& root, float size, const std::string& fontName);
    bool checkForFontReload();
    void clearFontAtlasForReload();
    void finishFontReload();
    void retrieveFontsFromAtlas();

    // The font name with ".ttf" appended unless it holds ".ttf" or ".TTF".
    static std::string mainFontFile(const std::string& fontName);
};

} // namespace Kav
