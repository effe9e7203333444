// The texture, environment and font serializers without a graphics device: textures keep their texels on the
// host, so the pack records carry exactly what the files decode to.
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <vector>

#include <glm/gtc/packing.hpp>
#include <gtest/gtest.h>

#include "Support/AssetFixtures.h"
#include "Support/CountingAllocator.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Renderer/Assets/EnvironmentSerializer.h"
#include "Tovin/Renderer/Assets/FontSerializer.h"
#include "Tovin/Renderer/Assets/TextureSerializer.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/EnvironmentMaps.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/ImageFiles.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Renderer/TextureImporter.h"
#include "Tovin/Renderer/TexturePack.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

namespace Tovin::Testing {
namespace {

// The font test copies this system file, and the record sizes it expects belong to this one file:
// a build of the font with another length would fail there.
constexpr const char* kSerifFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";

// A 4 x 2 picture of distinct texels.
std::vector<uint8_t> Texels4x2()
{
    // 4 x 2 texels of four bytes each make 32 bytes.
    std::vector<uint8_t> texels(32);
    // The largest value is 31 * 7 + 3 = 220, so nothing wraps at 256 and all 32 bytes differ. A
    // swapped channel, texel or row therefore shows up in a comparison.
    for (size_t i = 0; i < texels.size(); i++)
        texels[i] = uint8_t(i * 7 + 3);
    return texels;
}

// The sky gradient of the sample: zenith to horizon over the upper half by sqrt(sin(elevation)), ground below.
std::vector<float> SkyGradient(uint32_t width, uint32_t height, glm::vec3 zenith, glm::vec3 horizon, glm::vec3 ground)
{
    // Three floats per texel, row by row from the top. Code that wants four channels has to widen
    // the result first.
    std::vector<float> rgb;
    for (uint32_t row = 0; row < height; row++) {
        // The angle is taken at the row's centre. With 128 rows, row 0 lies at 0.496 pi, just
        // under the zenith, row 63 at 0.0039 pi and row 64 equally far below the horizon. For an
        // even height no row falls on zero, so the upper half is all sky and the lower half all
        // ground.
        const float elevation = std::numbers::pi_v<float> * (0.5f - (float(row) + 0.5f) / float(height));
        // Ground rows never reach the square root, which would give NaN for their negative sine. A
        // weight of 0 gives the horizon colour and 1 the zenith colour.
        const glm::vec3 colour = elevation > 0.0f ? glm::mix(horizon, zenith, std::sqrt(std::sin(elevation))) : ground;
        for (uint32_t column = 0; column < width; column++)
            rgb.insert(rgb.end(), {colour.r, colour.g, colour.b});
    }
    return rgb;
}

// Copies the bytes out, so the result stays valid after the buffer is released. The size must not
// exceed what the buffer holds.
std::vector<uint8_t> Bytes(const Buffer& buffer, uint64_t size)
{
    return std::vector<uint8_t>(buffer.As<uint8_t>(), buffer.As<uint8_t>() + size);
}

// Goes through memcpy because a record's fields need not be aligned for their type: the 64-bit
// byte count sits at offset 12. The offset plus the size of T must stay within the bytes.
template <typename T>
T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value {};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Puts the three serializers behind the importer and gives each test its own project. A test first
// writes its files, then makes the project active, and then goes through Pack and Unpack or calls
// the importer directly with metadata.
class TextureSerializersTest : public testing::Test {
protected:
    void SetUp() override
    {
        AssetImporter::SetSerializerForTesting(AssetType::Texture, std::make_unique<TextureSerializer>());
        AssetImporter::SetSerializerForTesting(AssetType::EnvMap, std::make_unique<EnvironmentSerializer>());
        AssetImporter::SetSerializerForTesting(AssetType::Font, std::make_unique<FontSerializer>());
    }

    // The record the serializer of the type writes for the handle; empty when it reports false.
    std::vector<uint8_t> Pack(AssetType type, AssetHandle handle, AssetSerializationInfo& info)
    {
        Buffer buffer;
        std::vector<uint8_t> bytes;
        {
            // The inner block ends the writer's life before the buffer it writes into is released.
            MemoryStreamWriter writer(buffer, 4 << 20);
            writer.WriteZero(8); // the record does not start at 0
            if (AssetImporter::SerializeToAssetPack(handle, type, writer, info)) {
                EXPECT_EQ(info.Offset, 8u);
                // The view skips the 8 leading bytes, so offsets in the returned vector count from
                // the start of the record. It has to be copied here, as the buffer is released
                // below.
                bytes = Bytes(Buffer(buffer.As<uint8_t>() + 8, info.Size), info.Size);
            }
            // After a successful write the stream must end exactly where the reported size says,
            // so a record that writes more or less than info.Size fails here.
            EXPECT_TRUE(bytes.empty() || writer.GetStreamPosition() == 8 + info.Size);
        }
        buffer.Release();
        return bytes;
    }

    // The reader spans just these bytes, so the end of the stream is the end of the record, which
    // the damaged records rely on. The default handle matters too: the expected log messages name
    // asset 1350.
    static Ref<Asset> Unpack(AssetType type, const std::vector<uint8_t>& bytes, AssetHandle handle = 1350)
    {
        MemoryStreamReader reader(std::span<const uint8_t>(bytes.data(), bytes.size()));
        AssetPackAssetInfo info;
        info.PackedSize = bytes.size();
        info.Type = type;
        info.Handle = handle;
        return AssetImporter::DeserializeFromAssetPack(reader, info);
    }

    TestProject m_Project;
};

// Follows one small PNG from file to record to texture, with the record's layout checked field by
// field.
TEST_F(TextureSerializersTest, ATextureRecordCarriesItsHostTexelsAndReadsBack)
{
    const std::vector<uint8_t> texels = Texels4x2();
    std::filesystem::create_directories(m_Project.AssetDirectory() / "Textures");
    // The last argument is the row stride: 4 texels of 4 bytes.
    ASSERT_TRUE(ImageFiles::WritePng(m_Project.AssetDirectory() / "Textures/Small.png", 4, 2, texels.data(), 16));
    // Pack passes on only a handle, so the registry has to lead from 1350 to the file.
    m_Project.WriteRegistry({{1350, "Textures/Small.png", "Texture"}});
    ActiveEditorProject project(m_Project);

    AssetSerializationInfo info;
    const std::vector<uint8_t> record = Pack(AssetType::Texture, 1350, info);
    // A header of 20 bytes followed by 32 bytes of texels.
    ASSERT_EQ(record.size(), 52u);
    EXPECT_EQ(info.Size, 52u);
    // The header holds the width at 0, the height at 4, a 16-bit format at 8, the mip count at 10
    // and the 64-bit count of texel bytes at 12. The texels start at 20. Format 10 is the one that
    // reads back as RGBA below.
    EXPECT_EQ(At<uint32_t>(record, 0), 4u);
    EXPECT_EQ(At<uint32_t>(record, 4), 2u);
    EXPECT_EQ(At<uint16_t>(record, 8), 10u);
    EXPECT_EQ(record[10], 1u) << "mip count";
    EXPECT_EQ(At<uint64_t>(record, 12), 32u);
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 20, record.end()), texels);

    Ref<Texture2D> read = Unpack(AssetType::Texture, record).As<Texture2D>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetSize(), glm::uvec2(4, 2));
    EXPECT_EQ(read->GetFormat(), ImageFormat::RGBA);
    // The header fields checked above say nothing of wrap, filter or mip generation, so these are
    // the settings a texture is expected to have after reading a record.
    EXPECT_EQ(read->GetSpecification().SamplerWrap, SamplerWrapMode::Repeat);
    EXPECT_EQ(read->GetSpecification().SamplerFilter, SamplerFilterMode::Linear);
    EXPECT_TRUE(read->GetSpecification().GenerateMips);
    EXPECT_EQ(Bytes(read->GetHostTexels(), read->GetHostTexels().Size), texels);
}

TEST_F(TextureSerializersTest, AnEnvironmentRecordCarriesTheRadianceFacesAndReadsBack)
{
    std::filesystem::create_directories(m_Project.AssetDirectory() / "Environments");
    const std::vector<float> sky = SkyGradient(256, 128, {0.08f, 0.20f, 0.75f}, {0.60f, 0.70f, 0.95f}, {0.20f, 0.17f, 0.14f});
    ASSERT_TRUE(ImageFiles::WriteHdr(m_Project.AssetDirectory() / "Environments/Sky.hdr", 256, 128, sky.data()));
    m_Project.WriteRegistry({{1360, "Environments/Sky.hdr", "EnvMap"}});
    ActiveEditorProject project(m_Project);

    AssetSerializationInfo info;
    const std::vector<uint8_t> record = Pack(AssetType::EnvMap, 1360, info);
    // Two headers of 20 bytes with the radiance texels after the first: 20 + 196608 + 20 = 196648.
    ASSERT_EQ(record.size(), 196648u);
    EXPECT_EQ(info.Size, 196648u);
    EXPECT_EQ(At<uint32_t>(record, 0), 64u);
    EXPECT_EQ(At<uint32_t>(record, 4), 64u);
    EXPECT_EQ(At<uint16_t>(record, 8), 11u);
    // A full chain for 64 texels has 7 levels: 64, 32, 16, 8, 4, 2 and 1. The byte count below
    // still covers the top level alone: 6 faces * 64 * 64 texels * 8 bytes = 196608.
    EXPECT_EQ(record[10], 7u);
    EXPECT_EQ(At<uint64_t>(record, 12), 196608u);
    // The irradiance header follows the radiance texels directly and has the same layout, so its
    // fields are found at the same offsets from here.
    const size_t irradiance = 20 + 196608;
    EXPECT_EQ(At<uint32_t>(record, irradiance), 32u);
    EXPECT_EQ(At<uint32_t>(record, irradiance + 4), 32u);
    EXPECT_EQ(record[irradiance + 10], 6u);
    // The irradiance map is stored as a header without texels: a size of 32 and its 6 levels, but
    // no bytes. It must still read back as a 32 x 32 map.
    EXPECT_EQ(At<uint64_t>(record, irradiance + 12), 0u);

    Ref<Environment> read = Unpack(AssetType::EnvMap, record).As<Environment>();
    ASSERT_TRUE(read && read->RadianceMap && read->IrradianceMap);
    EXPECT_EQ(read->RadianceMap->GetSize(), glm::uvec2(64, 64));
    EXPECT_EQ(read->RadianceMap->GetFormat(), ImageFormat::RGBA16F);
    // The radiance texels are the stretch of the record between the two headers.
    EXPECT_EQ(Bytes(read->RadianceMap->GetHostTexels(), read->RadianceMap->GetHostTexels().Size),
              std::vector<uint8_t>(record.begin() + 20, record.begin() + irradiance));
    EXPECT_EQ(read->IrradianceMap->GetSize(), glm::uvec2(32, 32));
}

TEST_F(TextureSerializersTest, TheHostConversionLooksUpAtTheZenithAndDownAtTheGround)
{
    const glm::vec3 zenith(0.08f, 0.20f, 0.75f), horizon(0.60f, 0.70f, 0.95f), ground(0.20f, 0.17f, 0.14f);
    std::vector<float> rgb = SkyGradient(256, 128, zenith, horizon, ground);
    std::vector<float> rgba;
    // The conversion takes four floats per texel, so the three of the gradient are widened with an
    // alpha of 1.
    for (size_t i = 0; i < rgb.size(); i += 3)
        rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 1.0f});
    Buffer faces = EnvironmentMaps::EquirectangularToCubeFaces(rgba.data(), 256, 128, 64);
    ASSERT_EQ(faces.Size, 6u * 64 * 64 * 8);
    const auto texel = [&](uint32_t face, uint32_t row, uint32_t column) {
        // Faces lie one after another, each row by row, with four half floats per texel. Face 2,
        // row 0, column 0 thus starts at half 2 * 64 * 64 * 4 = 32768. The alpha half is left out
        // of the result.
        const uint16_t* half = faces.As<uint16_t>() + ((size_t(face) * 64 + row) * 64 + column) * 4;
        return glm::vec3(glm::unpackHalf1x16(half[0]), glm::unpackHalf1x16(half[1]), glm::unpackHalf1x16(half[2]));
    };
    const auto faceMean = [&](uint32_t face) {
        glm::vec3 sum(0.0f);
        for (uint32_t row = 0; row < 64; row++)
            for (uint32_t column = 0; column < 64; column++)
                sum += texel(face, row, column);
        return sum / 4096.0f;
    };
    // Each +Y texel looks up at the elevation of its direction: the face's mean is the gradient's mean there.
    glm::vec3 expected(0.0f);
    for (uint32_t row = 0; row < 64; row++)
        for (uint32_t column = 0; column < 64; column++) {
            // Column and row centres map to -0.984 through 0.984 on a face at distance 1. After
            // normalizing, y is the sine of the elevation, so its square root is the same weight
            // SkyGradient uses. Even at the corners y is about 0.58, so this face sees no ground.
            // The sign of z has no effect on the mean.
            const glm::vec3 direction = glm::normalize(glm::vec3((column + 0.5f) / 32.0f - 1.0f, 1.0f, (row + 0.5f) / 32.0f - 1.0f));
            expected += glm::mix(horizon, zenith, std::sqrt(direction.y));
        }
    expected /= 4096.0f;
    // Face 2 looks up, face 3 down and face 4 along +Z. With up and down exchanged, the blue mean
    // would be near 0.14 where more than 0.75 is expected.
    const glm::vec3 up = faceMean(2);
    for (int c = 0; c < 3; c++)
        EXPECT_NEAR(up[c], expected[c], 0.01f * expected[c]) << c;
    const glm::vec3 down = faceMean(3);
    // The whole downward face sees one colour, so its mean is the ground colour itself. The small
    // absolute term leaves room for rounding in the half floats and the HDR-sized values.
    for (int c = 0; c < 3; c++)
        EXPECT_NEAR(down[c], ground[c], 0.01f * ground[c] + 1e-3f) << c;
    const glm::vec3 top = texel(4, 0, 32), bottom = texel(4, 63, 32);
    // Blue less red runs from 0.35 at the horizon to 0.67 at the zenith but is -0.06 for the
    // ground, so 0.3 separates the two. A face stored upside down fails here, which the means of
    // the upward and downward faces could not show.
    EXPECT_GT(top.b - top.r, 0.3f) << "the +Z face's top row is the sky";
    EXPECT_NEAR(bottom.r, ground.r, 0.02f) << "its last row the ground";
    faces.Release();
}

TEST_F(TextureSerializersTest, AFontRecordCarriesTheWholeFileAndReadsBackAsThatFont)
{
    // copy_file does not make missing parent directories.
    std::filesystem::create_directories(m_Project.AssetDirectory() / "Fonts");
    std::filesystem::copy_file(kSerifFont, m_Project.AssetDirectory() / "Fonts/DejaVuSerif-Bold.ttf");
    m_Project.WriteRegistry({{1370, "Fonts/DejaVuSerif-Bold.ttf", "Font"}});
    ActiveEditorProject project(m_Project);

    AssetSerializationInfo info;
    const std::vector<uint8_t> record = Pack(AssetType::Font, 1370, info);
    // The record is the name's length (8 bytes), the name (16), the file's length (8) and the file
    // itself (356668), which makes 356700.
    ASSERT_EQ(record.size(), 356700u);
    EXPECT_EQ(At<uint64_t>(record, 0), 16u);
    // The stored name is the file name without its extension.
    EXPECT_EQ(std::string(record.begin() + 8, record.begin() + 24), "DejaVuSerif-Bold");
    EXPECT_EQ(At<uint64_t>(record, 24), 356668u);

    Ref<Font> read = Unpack(AssetType::Font, record).As<Font>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetName(), "DejaVuSerif-Bold");
    // Glyphs can only come from the bytes in the record, since Unpack is given no path.
    EXPECT_FALSE(read->GetGlyphSet().Glyphs.empty());
}

TEST_F(TextureSerializersTest, NoAssetBehindTheHandleWritesNothing)
{
    // With an empty registry handle 4242 leads to no asset, so the serializers have to report
    // false, which Pack turns into an empty vector.
    m_Project.WriteRegistry({});
    ActiveEditorProject project(m_Project);
    for (AssetType type : {AssetType::Texture, AssetType::EnvMap, AssetType::Font}) {
        AssetSerializationInfo info;
        EXPECT_TRUE(Pack(type, 4242, info).empty()) << AssetTypeToString(type);
    }
}

TEST_F(TextureSerializersTest, FilesThatDoNotDecodeAreReportedByName)
{
    std::filesystem::create_directories(m_Project.AssetDirectory() / "Textures");
    const std::vector<uint8_t> texels = Texels4x2();
    const std::filesystem::path good = m_Project.AssetDirectory() / "Textures/Good.png";
    ASSERT_TRUE(ImageFiles::WritePng(good, 4, 2, texels.data(), 16));
    std::string png = ReadTextFile(good);
    std::string badSignature = png;
    // Byte 1 is the 'P' of the PNG signature. One wrong byte there is enough for the type not to
    // be recognized.
    badSignature[1] = 'X';
    const size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    m_Project.Write("Textures/BadSignature.png", badSignature);
    // Keeps the header and the chunk name IDAT but at most 10 bytes of the compressed texels, so
    // the failure comes during decoding and not at the signature.
    m_Project.Write("Textures/Truncated.png", png.substr(0, idat + 4 + 10));
    // The resolution line has a letter where the height should be.
    m_Project.Write("Environments/BadHeader.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y x +X 4\n");
    // A PNG whose header declares 60000 x 60000 texels.
    std::string huge = png.substr(0, 33);
    // The first 33 bytes are the signature (8) and the whole IHDR chunk (25), with the width at 16
    // and the height at 20, both big-endian. 60000 is 0xEA60, so each field becomes 00 00 EA 60.
    for (int i = 0; i < 4; i++)
        huge[16 + i] = huge[20 + i] = char((60000u >> (24 - 8 * i)) & 0xFF);
    huge += std::string(12, '\0');
    ASSERT_EQ(huge.size(), 45u);
    m_Project.Write("Textures/Huge.png", huge);
    // A JPEG whose Huffman table declares 257 codes, one more than a table holds.
    std::string jpeg = "\xFF\xD8\xFF\xC4";
    // The segment length is big-endian: 0x0114 = 276. Bytes are appended one by one because a zero
    // inside a string literal would end the string.
    jpeg += char(0x01);
    jpeg += char(0x14); // 2 + 1 + 16 + 257
    jpeg += char(0x00);
    // Fifteen code lengths with 16 codes each and one with 17 give 240 + 17 = 257.
    jpeg += std::string(15, char(16)) + char(17) + std::string(257, char(0)) + "\xFF\xD9";
    m_Project.Write("Textures/Codes.jpg", jpeg);
    // A run-length scanline cut short: past the end the decoder reads runs of length zero.
    std::string cut = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 8\n\x02\x02";
    // After the two marker bytes comes the scanline width, 0 and 8, which matches the header. The
    // byte 0x83 then starts a run of 3, so the first channel has 3 of its 8 values when the data
    // ends.
    cut += char(0);
    cut += char(8);
    cut += "\x83\x10";
    m_Project.Write("Environments/Cut.hdr", cut);
    // A plain 600 x 600 image: its decode is counted, so the bound on the refused header below means something.
    const std::vector<uint8_t> large(600 * 600 * 4, 0x80);
    ASSERT_TRUE(ImageFiles::WritePng(m_Project.AssetDirectory() / "Textures/Large.png", 600, 600, large.data(), 2400));
    ActiveEditorProject project(m_Project);
    {
        AssetMetadata metadata;
        metadata.Handle = 78;
        metadata.FilePath = "Textures/Large.png";
        metadata.Type = AssetType::Texture;
        Ref<Asset> asset;
        Testing::AllocationCount count;
        EXPECT_TRUE(AssetImporter::TryLoadData(metadata, asset));
        // The 1440000 bytes of this image exceed the 1048576 allowed to the refused files, so a
        // full decode of this size could not slip under that bound.
        EXPECT_GE(count.Bytes(), large.size());
    }

    struct Case {
        const char* File;
        AssetType Type;
        // A fragment looked for in the log. Where it ends in a colon, the decoder's own reason is
        // left open.
        const char* Message;
    };
    const Case cases[] = {
        {"Textures/BadSignature.png", AssetType::Texture, "BadSignature.png' could not be decoded: unknown image type"},
        {"Textures/Truncated.png", AssetType::Texture, "Truncated.png' could not be decoded: "},
        {"Environments/BadHeader.hdr", AssetType::EnvMap, "BadHeader.hdr' could not be decoded: "},
        {"Textures/Huge.png", AssetType::Texture, "Huge.png': width 60000 is over the limit of 16384"},
        {"Textures/Codes.jpg", AssetType::Texture, "Codes.jpg' could not be decoded: bad DHT header"},
        {"Environments/Cut.hdr", AssetType::EnvMap, "Cut.hdr' could not be decoded: bad RLE data in HDR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        // Made anew for each case, so a message from an earlier file cannot satisfy a later check.
        LogCapture log;
        AssetMetadata metadata;
        metadata.Handle = 77;
        metadata.FilePath = c.File;
        metadata.Type = c.Type;
        Ref<Asset> asset;
        Testing::AllocationCount count;
        EXPECT_FALSE(AssetImporter::TryLoadData(metadata, asset));
        // Counting ends before the checks, which may allocate strings of their own.
        count.Stop();
        // Refused from its header: nothing near what the header declares is allocated.
        EXPECT_LE(count.Bytes(), size_t(1) << 20);
        EXPECT_TRUE(log.Contains(c.Message)) << log.Text();
        // The two kinds fail differently: a texture comes back as an object flagged Invalid, an
        // environment as null. Both report false.
        if (c.Type == AssetType::Texture) {
            ASSERT_TRUE(asset);
            EXPECT_TRUE(asset->IsFlagSet(AssetFlag::Invalid));
        } else {
            EXPECT_FALSE(asset);
        }
    }
}

TEST_F(TextureSerializersTest, PathsOutsideTheAssetDirectoryLoadNothing)
{
    const std::vector<uint8_t> texels = Texels4x2();
    // A valid picture, so a refusal can only be due to where it lies.
    ASSERT_TRUE(ImageFiles::WritePng(m_Project.Directory() / "outside.png", 4, 2, texels.data(), 16));
    std::filesystem::create_directories(m_Project.AssetDirectory());
    // The link's own path is inside the asset directory and only its target is outside, so
    // comparing the path as written would not be enough.
    std::filesystem::create_symlink(m_Project.Directory() / "outside.png", m_Project.AssetDirectory() / "Link.png");
    ActiveEditorProject project(m_Project);
    struct Case {
        const char* File;
        AssetType Type;
        // The word the log uses for the type, which for EnvMap is "Environment".
        const char* Kind;
    };
    for (const Case& c : {Case {"../outside.png", AssetType::Texture, "Texture"}, Case {"Link.png", AssetType::Texture, "Texture"},
                          Case {"../outside.png", AssetType::EnvMap, "Environment"}, Case {"Link.png", AssetType::Font, "Font"}}) {
        SCOPED_TRACE(c.File);
        LogCapture log;
        AssetMetadata metadata;
        metadata.Handle = 78;
        metadata.FilePath = c.File;
        metadata.Type = c.Type;
        Ref<Asset> asset;
        EXPECT_FALSE(AssetImporter::TryLoadData(metadata, asset));
        // Unlike a file that fails to decode, a texture refused for its path leaves no object at
        // all.
        EXPECT_FALSE(asset);
        EXPECT_TRUE(log.Contains(std::string(c.Kind) + " '" + c.File + "' lies outside the asset directory")) << log.Text();
        // The place is checked before the content: the Font case points at a PNG, yet it is the
        // location that gets reported.
        EXPECT_FALSE(log.Contains("could not be decoded"));
    }
}

TEST_F(TextureSerializersTest, FontFilesFreeTypeCannotOpenAreRefused)
{
    m_Project.Write("Fonts/Empty.ttf", "");
    std::string noise(4096, '\0');
    // A fixed formula instead of a random generator, so the file has the same bytes in every run.
    for (size_t i = 0; i < noise.size(); i++)
        noise[i] = char((i * 2654435761u) >> 13);
    m_Project.Write("Fonts/Noise.ttf", noise);
    ActiveEditorProject project(m_Project);
    for (const char* file : {"Fonts/Empty.ttf", "Fonts/Noise.ttf"}) {
        SCOPED_TRACE(file);
        LogCapture log;
        AssetMetadata metadata;
        metadata.Handle = 79;
        metadata.FilePath = file;
        metadata.Type = AssetType::Font;
        Ref<Asset> asset;
        EXPECT_FALSE(AssetImporter::TryLoadData(metadata, asset));
        EXPECT_TRUE(log.Contains(std::string(std::filesystem::path(file).filename()) + "' is not a font file: ")) << log.Text();
    }
}

// A record of the header's fields followed by `texels` bytes of texels.
std::vector<uint8_t> Record(uint32_t width, uint32_t height, uint16_t format, uint64_t count, size_t texels)
{
    // The declared count and the number of bytes that really follow are separate parameters, so
    // that a case can make them disagree.
    std::vector<uint8_t> bytes(20 + texels, 0);
    std::memcpy(bytes.data(), &width, 4);
    std::memcpy(bytes.data() + 4, &height, 4);
    std::memcpy(bytes.data() + 8, &format, 2);
    bytes[10] = 1;
    std::memcpy(bytes.data() + 12, &count, 8);
    return bytes;
}

TEST_F(TextureSerializersTest, DamagedImageRecordsAreRefusedBeforeAnyAllocation)
{
    // The image cases are built so that one check explains the refusal. The wide one declares the
    // correct 60000 * 4 = 240000 bytes. The cube needs 6 * 4 * 4 * 8 = 768 bytes, not 1000. The
    // last record has 12 of the 20 header bytes.
    struct Case {
        const char* Name;
        AssetType Type;
        std::vector<uint8_t> Bytes;
        const char* Message;
    };
    const Case cases[] = {
        {"wide", AssetType::Texture, Record(60000, 1, 10, 240000, 0), "Pack record of asset 1350 (Texture): width 60000 is over the limit of 16384"},
        {"short count", AssetType::Texture, Record(4, 4, 10, 32, 32), "byte count 32 differs from the 64 of 4 x 4 RGBA texels"},
        {"past the end", AssetType::Texture, Record(4, 4, 10, 64, 10), "byte count 64 passes the record's end (10 bytes left)"},
        {"depth format", AssetType::Texture, Record(4, 4, 16, 64, 64), "format 16 is not RGBA, SRGBA, RGBA16F or RGBA32F"},
        {"cube count", AssetType::EnvMap, Record(4, 4, 11, 1000, 1000), "Pack record of asset 1350 (EnvMap): byte count 1000 differs"},
        {"header only", AssetType::Texture, std::vector<uint8_t>(12, 1), "the header passes the record's end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        LogCapture log;
        EXPECT_FALSE(Unpack(c.Type, c.Bytes));
        EXPECT_TRUE(log.Contains(c.Message)) << log.Text();
    }
}

} // namespace
} // namespace Tovin::Testing
