/*
 * Builds fonts against a null renderer and checks the atlas cache each one leaves on disk. The
 * fixture points the resource root at an empty temporary directory, so the first font of a test
 * has to generate its atlas and later ones may find it there. Some tests go through font creation
 * and look at the log, the file's size and its write time. Others call the cache functions
 * directly with hand-made headers and names. Font sources are still read from the test
 * configuration's own root.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Scene/Components/RenderComponents.h"

namespace Tovin::Testing {
namespace {

// Fonts from the player's directory, their atlas cache in a fresh resource root.
class FontTest : public testing::Test {
protected:
    // Runs after the members are constructed, so the temporary directory already exists when it
    // replaces the configured root.
    void SetUp() override { Renderer::GetConfig().ResourceRoot = m_Root.Path(); }
    // Runs before the members are destroyed, so fonts are shut down while the null renderer and
    // the directory still exist.
    void TearDown() override { Font::Shutdown(); }

    // Reads the test configuration rather than the live one, so the redirect in SetUp does not
    // affect it. Being static, it can also initialise m_OpenSans.
    static std::filesystem::path PlayerFont(const char* path) { return TestRendererConfig().ResourceRoot / "Resources" / "Fonts" / path; }
    std::filesystem::path CacheFile(const std::string& name) const
    {
        // The suffix is the font size: an atlas cached as "Tiny" at 40.0f lands in Tiny-40.tfa.
        return m_Root.Path() / "Resources" / "Cache" / "FontAtlases" / (name + "-40.tfa");
    }

    // Declared first and so destroyed last, after the temporary directory.
    NullRendererScope m_Core;
    TempDirectory m_Root;
    std::filesystem::path m_OpenSans = PlayerFont("opensans/OpenSans-Regular.ttf");
};

TEST_F(FontTest, TheFirstFontWritesItsAtlasCacheAndTheSecondReadsIt)
{
    LogCapture log;
    Ref<Font> first = Ref<Font>::Create(m_OpenSans);
    EXPECT_TRUE(log.Contains("warning: [Renderer] Font OpenSans-Regular is missing 190 codepoints\n")) << log.Text();
    ASSERT_TRUE(first->GetAtlasTexture());
    const uint32_t side = first->GetAtlasTexture()->GetWidth();
    EXPECT_EQ(first->GetAtlasTexture()->GetHeight(), side);
    EXPECT_EQ(side % 4, 0u);
    EXPECT_EQ(first->GetAtlasTexture()->GetFormat(), ImageFormat::RGBA32F);
    ASSERT_TRUE(std::filesystem::exists(CacheFile("OpenSans-Regular")));
    // A 12-byte header, then four 4-byte floats for each texel.
    EXPECT_EQ(std::filesystem::file_size(CacheFile("OpenSans-Regular")), 12u + uint64_t(side) * side * 16);
    EXPECT_EQ(first->GetGlyphSet().Glyphs.size(), 656u - 190u);
    // The key holds the left character in the upper 32 bits and the right one in the lower. A
    // missing pair makes at() throw, which fails the test too.
    EXPECT_LT(first->GetGlyphSet().Kerning.at(uint64_t('A') << 32 | 'V'), 0.0) << "A-V kerns closer";

    // Taken before the second font is created, because an equal time afterwards is the proof that
    // the file was only read.
    const auto written = std::filesystem::last_write_time(CacheFile("OpenSans-Regular"));
    log.Clear();
    Ref<Font> second = Ref<Font>::Create(m_OpenSans);
    EXPECT_FALSE(log.Contains("made again")) << log.Text();
    EXPECT_EQ(std::filesystem::last_write_time(CacheFile("OpenSans-Regular")), written) << "read, not rewritten";
    ASSERT_TRUE(second->GetAtlasTexture());
    EXPECT_EQ(second->GetAtlasTexture()->GetWidth(), side);
}

TEST_F(FontTest, ACacheOfOtherBytesOrCutShortIsMadeAgain)
{
    Buffer openSans = FileSystem::ReadBytes(m_OpenSans);
    Buffer mono = FileSystem::ReadBytes(PlayerFont("DejaVu/DejaVuSansMono.ttf"));
    ASSERT_TRUE(openSans.Data && mono.Data);
    Ref<Font> first = Font::FontFromMemory("A", openSans);
    const std::filesystem::path cache = CacheFile("A");
    const auto firstSize = std::filesystem::file_size(cache);

    LogCapture log;
    // The name alone picks the cache file, so this font finds the atlas of the first one and must
    // notice that it belongs to other bytes.
    Ref<Font> second = Font::FontFromMemory("A", mono);
    EXPECT_TRUE(log.Contains("made again")) << log.Text();
    ASSERT_TRUE(second->GetAtlasTexture());
    EXPECT_EQ(std::filesystem::file_size(cache), 12u + uint64_t(second->GetAtlasTexture()->GetWidth()) * second->GetAtlasTexture()->GetHeight() * 16);
    EXPECT_NE(std::filesystem::file_size(cache), firstSize) << "each font its own glyphs";
    EXPECT_NE(first->GetGlyphSet().Glyphs.size(), second->GetGlyphSet().Glyphs.size());

    // Cut short: the header's size is past the end of the file.
    std::filesystem::resize_file(cache, 1000);
    log.Clear();
    // Same name and same bytes as the second font, so only the lost length gives a reason to
    // rebuild. The 1000 bytes left still include the whole header.
    Ref<Font> third = Font::FontFromMemory("A", FileSystem::ReadBytes(PlayerFont("DejaVu/DejaVuSansMono.ttf")));
    EXPECT_TRUE(log.Contains("shorter than its header says")) << log.Text();
    EXPECT_GT(std::filesystem::file_size(cache), 1000u) << "rewritten whole";
}

TEST_F(FontTest, CacheFilesHoldTheHeaderAndTheTexels)
{
    const float texels[4 * 4 * 4] = {};
    ASSERT_TRUE(Font::CacheAtlas("Tiny", 40.0f, { 7, 4, 4 }, texels));
    // 12 + 4 x 4 x 16 = 268.
    EXPECT_EQ(std::filesystem::file_size(CacheFile("Tiny")), 268u);
    Font::AtlasHeader header;
    const float* read = nullptr;
    Buffer storage;
    ASSERT_TRUE(Font::TryReadCachedAtlas("Tiny", 40.0f, header, read, storage));
    EXPECT_EQ(header.Hash, 7u);
    EXPECT_EQ(header.Width, 4u);
    // The texels are not copied out: the pointer aims into storage, just past the header, and is
    // valid only until storage is released.
    EXPECT_EQ(read, reinterpret_cast<const float*>(storage.Data + 12));
    storage.Release();

    // In order: no bytes, 8 bytes that end inside the header, a 1x1 header without its 16 texel
    // bytes, a 0x0 header that needs no texels and is valid, and two sides of 4294967295, whose
    // byte count does not fit 64 bits.
    const struct {
        std::vector<uint8_t> Bytes;
        bool Valid;
    } cases[] = { { {}, false }, { { 1, 0, 0, 0, 1, 0, 0, 0 }, false }, { { 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 }, false },
                  { std::vector<uint8_t>(12, 0), true }, { { 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, false } };
    for (const auto& test : cases) {
        const float* texelsRead = nullptr;
        EXPECT_EQ(Font::ReadCachedAtlas(Buffer(test.Bytes.data(), test.Bytes.size()), header, texelsRead), test.Valid) << test.Bytes.size();
    }
}

TEST_F(FontTest, CacheNamesStayInsideTheCacheDirectory)
{
    // Slashes, backslashes and spaces turn into underscores while dots stay, so "../../x" is one
    // file name and no longer a path that climbs.
    EXPECT_EQ(Font::GetCachePath("../../x", 40.0f).filename(), ".._.._x-40.tfa");
    EXPECT_EQ(Font::GetCachePath("../../x", 40.0f).parent_path(), Font::GetCacheDirectory().lexically_normal());
    EXPECT_EQ(Font::GetCachePath("a/b\\c d", 40.0f).filename(), "a_b_c_d-40.tfa");
    EXPECT_EQ(Font::GetCachePath("OpenSans-Regular", 40.0f).filename(), "OpenSans-Regular-40.tfa");
    Ref<Font> font = Font::FontFromMemory("../../x", FileSystem::ReadBytes(m_OpenSans));
    EXPECT_TRUE(std::filesystem::exists(CacheFile(".._.._x")));
}

TEST_F(FontTest, UnreadableFontBytesGiveNoGlyphsAndNoAtlas)
{
    LogCapture log;
    const uint8_t junk[16] = { 1, 2, 3 };
    Ref<Font> font = Font::FontFromMemory("Junk", Buffer::Copy(junk, sizeof(junk)));
    // Bytes that cannot be parsed still give a font object, so a caller has to test the atlas
    // before using it.
    EXPECT_TRUE(font->GetGlyphSet().Glyphs.empty());
    EXPECT_FALSE(font->GetAtlasTexture());
    Ref<Font> missing = Ref<Font>::Create(m_Root.Path() / "Missing.ttf");
    EXPECT_FALSE(missing->GetAtlasTexture());
    EXPECT_TRUE(log.Contains("Missing.ttf could not be read")) << log.Text();
}

TEST_F(FontTest, TextComponentsWithoutAKnownFontUseTheDefault)
{
    TextComponent component;
    // Zero and a handle this test never registers must both fall back to the default font.
    for (AssetHandle handle : { AssetHandle(0), AssetHandle(12345) }) {
        component.FontHandle = handle;
        EXPECT_EQ(Font::ResolveTextComponentFont(component), Font::GetDefaultFont()) << uint64_t(handle);
    }
}

} // namespace
} // namespace Tovin::Testing
