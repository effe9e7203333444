/*
 * Puts the editor's fonts into the ImGui atlas, finds them there again by position and carries out
 * the editor's steps of a font reload. Font files and ranges are checked and narrowed before ImGui
 * gets them. addFonts and retrieveFontsFromAtlas depend on each other: the first appends the text
 * face and then the large face, the second counts back from the end. The reload steps work on the
 * current KavContext; without one, checkForFontReload answers false and finishFontReload does
 * nothing.
 */
#include "Shell/KavFont.h"

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <vector>

#include <imgui.h>

#include "Core/CurrentContext.h"
#include "Core/KavLog.h"
#include "Shell/KavContext.h"
#include "Shell/StaticTables.h"

namespace Kav {

namespace {
    // Code-point pairs, zero-terminated. The distribution's ImGui keeps 16-bit characters: ranges above U+FFFF
    // are dropped when they are handed over.
    constexpr uint32_t TextRanges[] = { 0x0020, 0xFFFF, 0 };
    constexpr uint32_t EmojiRanges[] = { 0x1F300, 0x1F9FF, 0x1F600, 0x1F64F, 0x1F680, 0x1F6FF,
                                         0x2600,  0x26FF,  0x2700,  0x27BF,  0xFE00,  0xFE0F, 0 };
    constexpr uint32_t LargeEmojiRanges[] = { 0x1F000, 0x1FFFF, 0 };

    // ImGui keeps a pointer to a font's ranges until the atlas is built: each list lives as long as the process.
    std::vector<std::vector<ImWchar>> s_Ranges;

    // Copies the pairs that fit 16 bits into a new list and returns its buffer. When s_Ranges
    // grows it moves its inner vectors, whose buffers stay where they are, so pointers returned
    // earlier remain valid. EmojiRanges loses its first three pairs and keeps 0x2600-0x26FF,
    // 0x2700-0x27BF and 0xFE00-0xFE0F.
    const ImWchar* NarrowRanges(const uint32_t* ranges)
    {
        std::vector<ImWchar>& narrow = s_Ranges.emplace_back();
        // The test of range[0] must come first: at the closing 0 there is no second element to
        // read.
        for (const uint32_t* range = ranges; range[0] != 0 && range[1] != 0; range += 2) {
            if (range[0] > 0xFFFF)
                continue;
            narrow.push_back(ImWchar(range[0]));
            narrow.push_back(ImWchar(std::min<uint32_t>(range[1], 0xFFFF)));
        }
        narrow.push_back(0);
        return narrow.data();
    }

    void Log(int level, const std::string& text)
    {
        if (KavLog::isEnabled())
            KavLog::write(level, "Kav", text);
    }

    // ImGui stops on a file it cannot open, so only regular files are handed to it.
    bool FontFileExists(const std::string& path)
    {
        std::error_code error;
        const bool found = std::filesystem::exists(path, error);
        // A missing file, or a path that runs through something other than a directory, counts as
        // not found. Any other error is thrown and leaves addFonts, so it does not pass for a
        // missing font.
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
            throw std::filesystem::filesystem_error("exists", path, error);
        return found && std::filesystem::is_regular_file(path, error);
    }

    // A font whose ranges all lie above U+FFFF would add nothing.
    void AddFontFile(ImFontAtlas& atlas, const std::string& path, float size, bool merge, const uint32_t* ranges)
    {
        const ImWchar* narrow = NarrowRanges(ranges);
        if (narrow[0] == 0)
            return;
        ImFontConfig config;
        config.MergeMode = merge;
        atlas.AddFontFromFileTTF(path.c_str(), size, &config, narrow);
    }
}

std::string KavFont::mainFontFile(const std::string& fontName)
{
    // The extension is searched for anywhere in the name: "Mono" becomes "Mono.ttf", while
    // "Mono.TTF" stays as it is.
    const bool hasExtension = fontName.find(".ttf") != std::string::npos || fontName.find(".TTF") != std::string::npos;
    return hasExtension ? fontName : fontName + ".ttf";
}

void KavFont::addFonts(const std::string& root, float size, const std::string& fontName)
{
    if (KavLog::isEnabled()) {
        std::ostringstream text;
        text << "Adding Kav fonts from: " << root << " (" << fontName << " at " << size << "pt)";
        KavLog::write(1, "Kav", text.str());
    }
    // GetIO is used without a test, so an ImGui context must be current.
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const std::string fonts = root + "/fonts/";
    const std::string mainPath = fonts + mainFontFile(fontName);
    const std::string dejaVuPath = fonts + "DejaVuSans.ttf";
    const std::string emojiPath = fonts + "NotoEmoji-Regular.ttf";

    // Merging adds glyphs to the font added last, so a base font has to come first. The default
    // font fills that place when the main file is missing.
    if (FontFileExists(mainPath)) {
        AddFontFile(atlas, mainPath, size, false, TextRanges);
    } else {
        Log(3, "Main font not found: " + mainPath);
        atlas.AddFontDefault();
    }
    if (FontFileExists(dejaVuPath))
        AddFontFile(atlas, dejaVuPath, size, true, TextRanges);
    if (FontFileExists(emojiPath))
        AddFontFile(atlas, emojiPath, size, true, EmojiRanges);
    // With the main file missing no second face is added. An atlas that was empty before then
    // holds one font, and retrieveFontsFromAtlas uses it for both pointers.
    if (FontFileExists(mainPath))
        AddFontFile(atlas, mainPath, 52.0f, false, TextRanges);
    // The only pair, 0x1F000-0x1FFFF, lies above 0xFFFF, so the narrowed list is just the closing
    // 0 and AddFontFile returns without touching the atlas.
    if (FontFileExists(emojiPath))
        AddFontFile(atlas, emojiPath, 52.0f, true, LargeEmojiRanges);
    Log(1, "Kav fonts added to atlas. Total: " + std::to_string(atlas.Fonts.Size));
}

bool KavFont::checkForFontReload()
{
    KavContext* context = GetCurrentContext();
    if (!context)
        return false;
    Settings& settings = context->getSettings();
    // Called for its side effect: it makes the services, which binds them to the settings before
    // the change pass below runs.
    context->getEditor();
    bool requested = false;
    bool changed = false;
    int redrawFrames = 0;
    settings.handleSettingsChanges(requested, changed, redrawFrames, [](bool) {}, false);
    if (requested && KavLog::isEnabled())
        KavLog::write(0, "Kav", "Font reload requested by handleSettingsChanges()");
    return requested;
}

void KavFont::clearFontAtlasForReload()
{
    Log(0, "clearFontAtlasForReload called");
    if (!ImGui::GetCurrentContext() || !ImGui::GetIO().Fonts)
        return;
    // Clear destroys the ImFont objects, so currentFont and largeFont must not be used until
    // retrieveFontsFromAtlas has set them again.
    ImGui::GetIO().Fonts->Clear();
    if (KavContext* context = GetCurrentContext())
        context->fontAtlasReady = false;
}

void KavFont::finishFontReload()
{
    KavContext* context = GetCurrentContext();
    if (!context)
        return;
    context->getSettings().fontReloadFlags = { false, false };
    retrieveFontsFromAtlas();
    // Both caches hold sizes measured with the old font; kept, they would give wrong text widths
    // under the new one.
    clearCharacterWidthCache();
    textMeasureCache.clear();
}

void KavFont::retrieveFontsFromAtlas()
{
    Log(1, "Retrieving Kav fonts from atlas...");
    ImFontAtlas* atlas = ImGui::GetCurrentContext() ? ImGui::GetIO().Fonts : nullptr;
    if (!atlas || atlas->Fonts.Size == 0) {
        Log(3, "No fonts in atlas!");
        return;
    }
    const int count = atlas->Fonts.Size;
    if (count == 1) {
        currentFont = largeFont = atlas->Fonts[0];
        Log(2, "Kav fonts not found, using host's font[0]");
        return;
    }
    // If the host added three fonts before addFonts added its two, count is 5 and these are
    // Fonts[3] and Fonts[4]. A font added after addFonts would shift both picks.
    currentFont = atlas->Fonts[count - 2];
    largeFont = atlas->Fonts[count - 1];
    Log(1, "Using Kav fonts: currentFont = Fonts[" + std::to_string(count - 2) + "], largeFont = Fonts["
               + std::to_string(count - 1) + "]");
}

} // namespace Kav
