#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SamplePlayer.h"
#include "Support/TestSupport.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Layer.h"
#include "Tovin/Renderer/TextureImporter.h"
#include "Tovin/Scene/Components/CoreComponents.h"
#include "Tovin/Scene/Components/RenderComponents.h"
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin::Testing {
namespace {

// Enough frames for the crate, dropped from 3 m, to come to rest on the ground, and for the sample's capture
// probe (every 60 frames) to capture twice: the first, at frame 0, comes before the sky has loaded.
constexpr uint64_t kFrames = 62;
// A quarter of the player's 1920 x 1080 in each direction: the same frame, cheap enough on the CPU rasteriser
// for a two-core machine.
constexpr uint32_t kWidth = 480;
constexpr uint32_t kHeight = 270;

// Where the checked points are at the last update: the last captured frame draws them there.
struct SampleProbe {
    glm::mat4 ViewProjection = glm::mat4(1.0f);
    glm::vec3 Crate = glm::vec3(0.0f);
    glm::vec3 UpperArmLink = glm::vec3(0.0f);
    glm::vec3 SunDirection = glm::vec3(0.0f); // towards the sun
    bool FoundLink = false;
};
SampleProbe s_Probe;

class ProbeLayer : public Layer {
public:
    ProbeLayer() : Layer("SampleProbe") {}
    void OnUpdate(Timestep) override
    {
        const Ref<Scene>& scene = ScriptEngine::GetInstance().GetSceneContext();
        if (!scene)
            return;
        Entity camera = scene->FindEntityByTag("Camera");
        Entity crate = scene->FindEntityByTag("Crate3D");
        Entity arm = scene->FindEntityByTag("Arm");
        if (!camera.IsValid() || !crate.IsValid() || !arm.IsValid())
            return;
        const glm::mat4 view = glm::inverse(scene->GetWorldSpaceTransformMatrix(camera));
        s_Probe.ViewProjection = camera.GetComponent<CameraComponent>().Camera.GetProjectionMatrix() * view;
        s_Probe.Crate = scene->GetWorldSpaceTransform(crate).Translation;
        if (Entity sun = scene->FindEntityByTag("Sun"); sun.IsValid())
            s_Probe.SunDirection = -glm::normalize(glm::mat3(scene->GetWorldSpaceTransformMatrix(sun)) * glm::vec3(1.0f));
        for (UUID id : arm.GetComponent<RelationshipComponent>().Children) {
            Entity child = scene->TryGetEntityWithUUID(id);
            if (child.IsValid() && child.Name() == "upper_link") {
                s_Probe.UpperArmLink = scene->GetWorldSpaceTransform(child).Translation;
                s_Probe.FoundLink = true;
            }
        }
    }
};

struct Picture {
    Buffer Pixels;
    uint32_t Width = 0;
    uint32_t Height = 0;

    // Mean of the (2r + 1)^2 pixels around where a world point lands.
    glm::vec3 At(const glm::mat4& viewProjection, const glm::vec3& point, int r = 2) const
    {
        const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        // The picture's rows count from the top, normalised device y from the bottom.
        return Around({int((ndc.x * 0.5f + 0.5f) * float(Width)), int((0.5f - ndc.y * 0.5f) * float(Height))}, r);
    }
    glm::vec3 Around(glm::ivec2 centre, int r) const
    {
        glm::vec3 sum(0.0f);
        for (int dy = -r; dy <= r; dy++)
            for (int dx = -r; dx <= r; dx++) {
                const int x = glm::clamp(centre.x + dx, 0, int(Width) - 1), y = glm::clamp(centre.y + dy, 0, int(Height) - 1);
                const uint8_t* texel = Pixels.As<uint8_t>() + (size_t(y) * Width + x) * 4;
                sum += glm::vec3(texel[0], texel[1], texel[2]);
            }
        return sum / float((2 * r + 1) * (2 * r + 1));
    }
};

std::string FrameFile(uint64_t frame)
{
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%05llu.png", static_cast<unsigned long long>(frame));
    return name;
}

float Mean(const glm::vec3& colour) { return (colour.r + colour.g + colour.b) / 3.0f; }

// The player on the sample project and lavapipe, capturing every presented frame; the last one shows the
// lit scene.
TEST(SampleFrameTest, TheLastCapturedFrameShowsTheLitSample)
{
    TempDirectory directory;
    ScopedCurrentDirectory current(directory.Path());
    // The renderer's built-in images load from Resources/ under the working directory.
    std::filesystem::create_directory_symlink(FileSystem::GetExecutablePath().parent_path() / "Resources", "Resources");
    const std::filesystem::path capture = directory.Path() / "capture";
    setenv("TV_CAPTURE_DIR", capture.c_str(), 1);
    const int status = PlaySample({kWidth, kHeight, kFrames, [] { return new ProbeLayer; }});
    unsetenv("TV_CAPTURE_DIR");
    ASSERT_EQ(status, 0);

    // The log's lines that report a problem, of all the renderer's kinds.
    std::string problems;
    std::istringstream log(ReadTextFile("logs/TOVIN.log"));
    for (std::string line; std::getline(log, line);)
        for (const char* mark : {"[MaterialPass (", "[error]", "[critical]", "[Vulkan: location="})
            if (line.find(mark) != std::string::npos) {
                problems += line + "\n";
                break;
            }
    EXPECT_EQ(problems, "");

    Picture picture;
    ImageFormat format = ImageFormat::RGBA;
    picture.Pixels = TextureImporter::ToBufferFromFile(capture / FrameFile(kFrames - 1), format, picture.Width, picture.Height);
    ASSERT_TRUE(picture.Pixels) << "the last frame was captured";
    EXPECT_EQ(picture.Width, kWidth);
    EXPECT_EQ(picture.Height, kHeight);
    EXPECT_FALSE(std::filesystem::exists(capture / FrameFile(kFrames)));
    size_t translucent = 0;
    for (uint64_t i = 3; i < picture.Pixels.Size; i += 4)
        translucent += picture.Pixels.Data[i] != 255;
    EXPECT_EQ(translucent, 0u) << "the capture is opaque, the title's text too";

    const glm::mat4& viewProjection = s_Probe.ViewProjection;
    const glm::vec3 crate = picture.At(viewProjection, s_Probe.Crate + glm::vec3(0.0f, 0.0f, 0.5f));
    EXPECT_GT(Mean(crate), 8.0f) << "the crate's front is drawn and lit";
    // The planks texture: red-brown planks left and right of a cream one.
    const float middleRed = crate.r - crate.g;
    for (float x : {-0.33f, 0.33f}) {
        const glm::vec3 plank = picture.At(viewProjection, s_Probe.Crate + glm::vec3(x, 0.0f, 0.5f));
        EXPECT_GE(plank.r - plank.g, middleRed + 30.0f) << "the outer plank at x " << x << ": " << plank.r << " " << plank.g
                                                        << " " << plank.b << " against the middle's " << crate.r << " "
                                                        << crate.g << " " << crate.b;
    }

    // The crate (a unit box) casts its left face's centre onto the ground's top (y 0.5) away from the sun.
    const glm::vec3 sun = s_Probe.SunDirection;
    ASSERT_GT(sun.y, 0.1f) << "the sun is above the ground";
    const glm::vec3 leftFace = s_Probe.Crate - glm::vec3(0.5f, 0.0f, 0.0f);
    const glm::vec3 shadowPoint = leftFace - sun * ((leftFace.y - 0.5f) / sun.y);
    const glm::vec3 shadow = picture.At(viewProjection, shadowPoint);
    const glm::vec3 top = picture.At(viewProjection, s_Probe.Crate + glm::vec3(0.0f, 0.5f, 0.0f), 1);
    // The sky light fills the shadow, so it is darker than the sunlit surfaces by a margin, not black.
    EXPECT_GT(Mean(top), Mean(shadow) + 10.0f) << "the crate's top is brighter than its shadow: " << Mean(top) << " vs "
                                               << Mean(shadow);
    const glm::vec3 lit = picture.At(viewProjection, shadowPoint + glm::vec3(0.0f, 0.0f, 2.0f));
    EXPECT_GT(Mean(lit), Mean(shadow) + 10.0f) << "the shadow is darker than the sunlit ground beside it";
    EXPECT_GT(Mean(shadow), 20.0f) << "the sky light reaches the shadow";

    // Ambient occlusion darkens the foot of the crate's front face, where it meets the ground, against the middle
    // of the face (lit alike); the hue stays the crate's, so the ground's green is not what darkens it.
    const glm::vec3 foot = picture.At(viewProjection, s_Probe.Crate + glm::vec3(0.0f, -0.45f, 0.5f), 1);
    const glm::vec3 middle = picture.At(viewProjection, s_Probe.Crate + glm::vec3(0.0f, 0.0f, 0.5f), 1);
    EXPECT_LT(Mean(foot), 0.95f * Mean(middle)) << "the crease: " << Mean(foot) << " vs " << Mean(middle);
    EXPECT_NEAR(foot.r - foot.g, middle.r - middle.g, 6.0f) << foot.r << " " << foot.g << " " << foot.b;

    ASSERT_TRUE(s_Probe.FoundLink);
    const glm::vec3 link = picture.At(viewProjection, s_Probe.UpperArmLink, 1);
    EXPECT_GT(link.b, link.r) << link.r << " " << link.g << " " << link.b;
    EXPECT_GT(link.b, link.g);

    // The sky above the backdrop: brighter than the backdrop below its top edge, and blue.
    const glm::vec3 band = picture.Around({int(picture.Width) / 2, 4}, 2);
    const glm::vec4 edge = viewProjection * glm::vec4(0.0f, 5.5f, -8.0f, 1.0f);
    const int edgeRow = int((0.5f - edge.y / edge.w * 0.5f) * float(picture.Height));
    ASSERT_GT(edgeRow, 12) << "the backdrop's top edge is below the top of the frame";
    const glm::vec3 backdrop = picture.Around({int(picture.Width) / 2, edgeRow + 6}, 2);
    EXPECT_GE(Mean(band), Mean(backdrop) + 30.0f) << "the sky " << Mean(band) << " against the backdrop " << Mean(backdrop);
    EXPECT_GT(band.b, band.r + 20.0f) << "the sky's blue: " << band.r << " " << band.g << " " << band.b;
    EXPECT_GT(band.b, band.g + 20.0f);

    // The caption: yellow glyphs in its box at the lower left (screen-space, from the bottom-left corner).
    bool yellow = false;
    for (int y = int(picture.Height) - 60 - 34; y < int(picture.Height) - 60 + 6 && !yellow; y++)
        for (int x = 16; x < 160 && !yellow; x++) {
            const uint8_t* texel = picture.Pixels.As<uint8_t>() + (size_t(y) * picture.Width + x) * 4;
            yellow = texel[0] > 180 && texel[1] > 150 && texel[2] < 90;
        }
    EXPECT_TRUE(yellow) << "the caption's yellow glyphs";
    picture.Pixels.Release();

    // The sample's capture probe (frame 60) reads the sky's blue in the top-left corner of its capture.
    const std::string app = ReadTextFile("logs/APP.log");
    const size_t line = app.rfind("Captured 64x48, first pixel (");
    ASSERT_NE(line, std::string::npos) << app;
    unsigned r = 0, g = 0, b = 0, a = 0;
    ASSERT_EQ(std::sscanf(app.c_str() + line, "Captured 64x48, first pixel (%u, %u, %u, %u)", &r, &g, &b, &a), 4);
    EXPECT_GT(b, r + 20) << r << " " << g << " " << b << " " << a;
    EXPECT_GT(b, g + 20);
    EXPECT_EQ(a, 255u);
}

} // namespace
} // namespace Tovin::Testing
