#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "RuntimeApplication.h"
#include "Support/TestSupport.h"
#include "Tovin/Application/ProcessLifetime.h"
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

constexpr uint64_t kFrames = 30;

// Where the checked points are at the last update: the last captured frame draws them there.
struct SampleProbe {
    glm::mat4 ViewProjection = glm::mat4(1.0f);
    glm::vec3 Crate = glm::vec3(0.0f);
    glm::vec3 UpperArmLink = glm::vec3(0.0f);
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
        for (UUID id : arm.GetComponent<RelationshipComponent>().Children) {
            Entity child = scene->TryGetEntityWithUUID(id);
            if (child.IsValid() && child.Name() == "upper_link") {
                s_Probe.UpperArmLink = scene->GetWorldSpaceTransform(child).Translation;
                s_Probe.FoundLink = true;
            }
        }
    }
};

class ProbedRuntimeApplication : public RuntimeApplication {
public:
    using RuntimeApplication::RuntimeApplication;
    void OnInit() override
    {
        RuntimeApplication::OnInit();
        PushLayer(new ProbeLayer);
    }
};

Application* CreateProbedPlayer(int, char**)
{
    ApplicationSpecification specification = MakeRuntimeSpecification();
    specification.MaxFrames = kFrames;
    Application::SetIsRuntime(true);
    return new ProbedRuntimeApplication(specification, TV_SANDBOX_PROJECT_DIR);
}

struct Picture {
    Buffer Pixels;
    uint32_t Width = 0;
    uint32_t Height = 0;

    // Mean of the (2r + 1)^2 pixels around where a world point lands.
    glm::vec3 At(const glm::mat4& viewProjection, const glm::vec3& point, int r = 2) const
    {
        const glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return Around({int((ndc.x * 0.5f + 0.5f) * float(Width)), int((ndc.y * 0.5f + 0.5f) * float(Height))}, r);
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
    s_ProcessRunning = true;
    const int status = RunProcess(0, nullptr, &CreateProbedPlayer);
    unsetenv("TV_CAPTURE_DIR");
    Application::SetIsRuntime(false);
    s_ProcessRunning = true;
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
    picture.Pixels = TextureImporter::ToBufferFromFile(capture / "frame-00029.png", format, picture.Width, picture.Height);
    ASSERT_TRUE(picture.Pixels) << "the last frame was captured";
    EXPECT_EQ(picture.Width, 1920u);
    EXPECT_EQ(picture.Height, 1080u);
    EXPECT_FALSE(std::filesystem::exists(capture / "frame-00030.png"));

    const glm::mat4& viewProjection = s_Probe.ViewProjection;
    const glm::vec3 crate = picture.At(viewProjection, s_Probe.Crate + glm::vec3(0.0f, 0.0f, 0.5f));
    EXPECT_GT(Mean(crate), 8.0f) << "the crate's front is drawn and lit";

    ASSERT_TRUE(s_Probe.FoundLink);
    const glm::vec3 link = picture.At(viewProjection, s_Probe.UpperArmLink, 1);
    EXPECT_GT(link.b, link.r) << link.r << " " << link.g << " " << link.b;
    EXPECT_GT(link.b, link.g);

    const glm::vec3 band = picture.Around({int(picture.Width) / 2, 4}, 2);
    EXPECT_GT(band.b, band.r + 20.0f) << "the backdrop's blue: " << band.r << " " << band.g << " " << band.b;
    EXPECT_GT(band.b, band.g + 20.0f);
    picture.Pixels.Release();
}

} // namespace
} // namespace Tovin::Testing
