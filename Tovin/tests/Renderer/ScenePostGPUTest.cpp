/*
 * Renders the fixture scene on lavapipe with one post effect or overlay changed at a time and
 * compares the pixels read back. A test usually takes a reference picture first, changes a setting
 * or adds an entity, renders again and measures a region. Regions come from projecting world
 * points, so they depend on the camera viewport set in SetUp. Renderer settings last from frame to
 * frame, but hand-made submissions last for one frame and are repeated through a callback. A new
 * renderer starts with its own settings, so tests that replace it set their options afterwards.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "Renderer/EnvironmentFixtures.h"
#include "Renderer/SceneFixtureOnLavapipe.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshFactory.h"
#include "Tovin/Renderer/RendererConfig.h"

namespace Tovin::Testing {
namespace {

using Picture = std::vector<glm::u8vec4>;

// The fixture frame with extra submissions made after the scene's own, each effect against the same frame
// without it.
class ScenePostOnLavapipe : public SceneFixtureOnLavapipe {
protected:
    void SetUp() override
    {
        // The base has to run first: it creates the scene and assigns m_Camera, which is used
        // below.
        SceneFixtureOnLavapipe::SetUp();
        // The projection Project reads follows the viewport the frames use.
        m_Camera.GetComponent<CameraComponent>().Camera.SetViewport(0, 0, kWidth, kHeight);
    }

    // Takes the same steps as Render, with submit called between the scene's own submissions and
    // the flush that draws them. An empty lambda therefore gives the plain frame. The wait for
    // idle has to come before the readback, so that the GPU has finished writing the final image.
    Picture RenderWith(const std::function<void()>& submit)
    {
        ScenePrepare::Prepare(*m_Scene, m_Renderer, m_Camera, 0, 0, kWidth, kHeight);
        submit();
        m_Renderer->FlushDrawList();
        Device()->waitForIdle();
        return ReadHalfPixels(Device(), m_Renderer->GetFinalPassImage()->GetTexture());
    }

    // The crate turned 30 degrees: its top face has diagonal edges against the ground.
    void TurnTheCrate()
    {
        m_Scene->GetAllEntitiesWith<StaticMeshComponent>().Each([&](EntityHandle handle, StaticMeshComponent&) {
            TransformComponent& transform = Entity(handle, m_Scene.Raw()).GetComponent<TransformComponent>();
            // The crate is recognised by its height of exactly 1.0, so a mesh added at that height
            // would be turned too. The angle is in radians: 0.5235988 is pi / 6.
            if (transform.Translation.y == 1.0f)
                transform.SetRotationEuler({0.0f, 0.5235988f, 0.0f});
        });
    }

    // Adds a box centred on position, with its material in slot 0. The ground's top is at y = 0.5,
    // so a box stands on it when position.y is 0.5 plus half its height, as 0.8 is for a height of
    // 0.6.
    Entity AddBox(const glm::vec3& size, const glm::vec3& position, const glm::vec3& albedo, float emission = 0.0f)
    {
        Entity box = m_Scene->CreateEntity("Extra");
        box.GetComponent<TransformComponent>().Translation = position;
        StaticMeshComponent& mesh = box.AddComponent<StaticMeshComponent>(MeshFactory::CreateBox(size));
        Ref<MaterialAsset> material = Ref<MaterialAsset>::Create();
        material->SetAlbedoColor(albedo);
        material->SetEmission(emission);
        mesh.MaterialTable->SetMaterial(0, AssetManager::AddMemoryOnlyAsset(material));
        return box;
    }

    // A unit box mesh to submit by hand.
    struct Box {
        // The submit calls take the mesh and its source as a pair; UnitBox looks the source up
        // through the mesh's own handle, so the two match.
        Ref<StaticMesh> Mesh;
        Ref<MeshSource> Source;
    };
    static Box UnitBox()
    {
        Box box;
        box.Mesh = AssetManager::GetAsset<StaticMesh>(MeshFactory::CreateBox(glm::vec3(1.0f)));
        box.Source = AssetManager::GetAsset<MeshSource>(box.Mesh->GetMeshSource());
        return box;
    }

    // There is no bounds check: x and y must lie inside the picture. Row 0 is the top.
    static const glm::u8vec4& At(const Picture& picture, int x, int y) { return picture[size_t(y) * kWidth + size_t(x)]; }
    // The plain mean of the three channels, from 0 to 255, without the perceptual weights the edge
    // test uses further down.
    static float Luma(const glm::u8vec4& pixel) { return (float(pixel.r) + float(pixel.g) + float(pixel.b)) / 3.0f; }

    // Pixels in the rectangle [min, max) that the predicate accepts.
    template <typename Accept>
    static int Count(const Picture& picture, glm::ivec2 min, glm::ivec2 max, Accept&& accept)
    {
        // The rectangle is cut to the picture, so callers may pass one that reaches past its
        // border; one wholly outside counts 0.
        int count = 0;
        for (int y = std::max(min.y, 0); y < std::min(max.y, int(kHeight)); y++)
            for (int x = std::max(min.x, 0); x < std::min(max.x, int(kWidth)); x++)
                count += accept(At(picture, x, y)) ? 1 : 0;
        return count;
    }
    static int CountAll(const Picture& picture, const std::function<bool(const glm::u8vec4&)>& accept)
    {
        return Count(picture, {0, 0}, {int(kWidth), int(kHeight)}, accept);
    }
    // Accepts up to 40 levels of difference in each channel and ignores alpha. For orange (1, 0.5,
    // 0) that means red from 215, green from 87.5 to 167.5 and blue up to 40.
    static bool IsColour(const glm::u8vec4& pixel, const glm::vec3& colour)
    {
        return glm::all(glm::lessThanEqual(glm::abs(glm::vec3(pixel) - colour * 255.0f), glm::vec3(40.0f)));
    }

    // Screen rectangle of an axis-aligned box's corners, one pixel wider each way.
    glm::ivec4 ScreenRect(const glm::vec3& centre, const glm::vec3& half) const
    {
        // The bounds start inside out, so that the first projected corner replaces them.
        glm::ivec2 low = {int(kWidth), int(kHeight)}, high = {0, 0};
        for (int corner = 0; corner < 8; corner++) {
            // Each bit of corner picks the side on one axis: 5 is binary 101, which gives +x, -y,
            // +z.
            const glm::vec3 sign = {corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f};
            const glm::ivec2 pixel = Project(centre + sign * half);
            low = glm::min(low, pixel);
            high = glm::max(high, pixel);
        }
        // The upper bound is exclusive, hence + 2: one for the last pixel and one for the margin.
        // Corners from 100 to 140 give [99, 142).
        return {low - 1, high + 2};
    }
};

TEST_F(ScenePostOnLavapipe, BloomBrightensTheGroundAroundAnEmissiveBox)
{
    // The height 0.8 less half of 0.6 puts the box's base on the ground at 0.5, so that ground
    // surrounds it in the picture.
    AddBox(glm::vec3(0.6f), {-2.0f, 0.8f, 1.5f}, glm::vec3(1.0f), 10.0f);
    m_Renderer->GetBloomSettings().Enabled = false;
    const Picture off = RenderWith([] {});
    m_Renderer->GetBloomSettings().Enabled = true;
    const Picture on = RenderWith([] {});

    // The silhouette: what the emission saturates without bloom; the ring: 4 to 8 px outside it.
    std::vector<int> distance(size_t(kWidth) * kHeight, 1 << 20);
    // Every pixel starts at a distance far beyond the ring and gets its distance to the nearest
    // silhouette pixel, 0 for the silhouette itself.
    int silhouette = 0;
    for (int y = 0; y < int(kHeight); y++)
        for (int x = 0; x < int(kWidth); x++)
            if (Luma(At(off, x, y)) >= 250.0f) {
                silhouette++;
                // A window of 8 px each way is enough, as the ring ends there; pixels beyond it
                // keep the starting value and are left out.
                for (int dy = -8; dy <= 8; dy++)
                    for (int dx = -8; dx <= 8; dx++) {
                        const int px = x + dx, py = y + dy;
                        if (px >= 0 && py >= 0 && px < int(kWidth) && py < int(kHeight)) {
                            int& d = distance[size_t(py) * kWidth + size_t(px)];
                            // The larger of the two offsets is the distance, so (3, -5) is 5 px
                            // away. The minimum keeps the nearest silhouette pixel whatever the
                            // scan order.
                            d = std::min(d, std::max(std::abs(dx), std::abs(dy)));
                        }
                    }
            }
    ASSERT_GT(silhouette, 50) << "the emissive box is on screen";
    float ringOff = 0.0f, ringOn = 0.0f;
    int ring = 0;
    for (size_t i = 0; i < distance.size(); i++)
        if (distance[i] >= 4 && distance[i] <= 8) {
            ringOff += Luma(off[i]);
            ringOn += Luma(on[i]);
            ring++;
        }
    // Also keeps the divisions by ring in the message below from dividing by zero.
    ASSERT_GT(ring, 100);
    // Both sums run over the same pixels, so comparing them is comparing the means.
    EXPECT_GE(ringOn, 1.05f * ringOff) << "ring mean " << ringOff / ring << " without bloom, " << ringOn / ring << " with";
}

TEST_F(ScenePostOnLavapipe, SelectionOutlineWireframeAndCollidersDrawTheirColours)
{
    // Jump flood is part of the specification, not of the options, so it takes a new renderer.
    // SMAA is switched off after that, as the setting belongs to the renderer.
    SceneRendererSpecification specification = FixtureSpecification();
    specification.EnableJumpFlood = true;
    CreateRenderer(specification);
    m_Renderer->GetSMAASettings().Enabled = false; // the overlay colours as drawn
    const Box box = UnitBox();
    // A unit box moved here covers the fixture's crate exactly, so the submitted mesh and the
    // crate share one silhouette.
    const glm::mat4 crate = glm::translate(glm::mat4(1.0f), {0.0f, 1.0f, 0.0f});
    const glm::vec3 colliderAt = {-2.0f, 1.0f, 1.5f};
    // Runs once for each frame it is passed to; the three submissions stay the same, so the
    // differences between the frames come from the options alone.
    auto submit = [&] {
        m_Renderer->SubmitStaticMesh(box.Mesh, box.Source, nullptr, crate, nullptr, true);
        m_Renderer->SubmitPhysicsStaticDebugMesh(box.Mesh, box.Source, glm::translate(glm::mat4(1.0f), colliderAt), true);
        // Inside the crate: hidden unless colliders draw on top.
        m_Renderer->SubmitPhysicsStaticDebugMesh(box.Mesh, box.Source, glm::scale(crate, glm::vec3(0.9f)), true);
    };
    const glm::vec3 orange = {1.0f, 0.5f, 0.0f}, green = {0.2f, 1.0f, 0.2f};
    auto isOrange = [&](const glm::u8vec4& pixel) { return IsColour(pixel, orange); };
    auto isGreen = [&](const glm::u8vec4& pixel) { return IsColour(pixel, green); };
    const glm::ivec4 crateRect = ScreenRect({0.0f, 1.0f, 0.0f}, glm::vec3(0.5f));
    const glm::ivec4 colliderRect = ScreenRect(colliderAt, glm::vec3(0.5f));
    const glm::ivec2 centre = Project({0.0f, 1.0f, 0.5f});

    const Picture plain = RenderWith([] {});
    const Picture outlined = RenderWith(submit);
    // The plain frame has nothing that passes for orange, so orange counted later comes from the
    // submissions.
    EXPECT_EQ(CountAll(plain, isOrange), 0);
    // The outline: a ring just outside the crate, nothing over its faces, no collider lines yet.
    EXPECT_GT(Count(outlined, glm::ivec2(crateRect) - 3, glm::ivec2(crateRect.z, crateRect.w) + 3, isOrange), 40);
    // The window of 12 by 12 px lies on the middle of the crate's front face, away from the
    // outline.
    EXPECT_EQ(Count(outlined, centre - 6, centre + 6, isOrange), 0);
    EXPECT_EQ(At(outlined, centre.x, centre.y), At(plain, centre.x, centre.y)) << "inside the selection is untouched";
    // The colliders were submitted in this frame as well; without ShowPhysicsColliders they must
    // not appear.
    EXPECT_EQ(CountAll(outlined, isGreen), 0);

    m_Renderer->GetOptions().ShowSelectedInWireframe = true;
    m_Renderer->GetOptions().ShowPhysicsColliders = true;
    const Picture overlays = RenderWith(submit);
    EXPECT_GT(Count(overlays, centre - 12, centre + 12, isOrange), 10) << "wireframe lines over the selected crate";
    EXPECT_GT(Count(overlays, glm::ivec2(colliderRect), glm::ivec2(colliderRect.z, colliderRect.w), isGreen), 40)
        << "the simple-collider colour over the collider";
    // The inner box reaches 0.45 from the centre and the crate 0.5, so the crate's faces hide it.
    // The other collider must not reach this rectangle either, or its lines would be counted here.
    EXPECT_EQ(Count(overlays, glm::ivec2(crateRect), glm::ivec2(crateRect.z, crateRect.w), isGreen), 0) << "depth-tested";

    m_Renderer->GetOptions().ShowCollidersOnTop = true;
    const Picture onTop = RenderWith(submit);
    // The same submissions as before: the inner box now shows through the crate.
    EXPECT_GT(Count(onTop, glm::ivec2(crateRect), glm::ivec2(crateRect.z, crateRect.w), isGreen), 40);
}

TEST_F(ScenePostOnLavapipe, AntiAliasingSoftensAHardDiagonalEdgeAndLeavesFlatRegions)
{
    TurnTheCrate();
    // Turned by 30 degrees, the crate reaches 0.5 * (cos 30° + sin 30°) = 0.683 along x and z, so
    // a half size of 0.75 encloses it.
    const glm::ivec4 rect = ScreenRect({0.0f, 1.0f, 0.0f}, glm::vec3(0.75f, 0.5f, 0.75f));
    // Counts pixels that lie between their neighbours in brightness, as a softened edge does. The
    // four neighbours must differ by more than 30 levels, and the pixel must be more than 8 away
    // from both extremes: between 60 and 160, a value of 110 counts and 65 does not.
    auto intermediate = [&](const Picture& picture) {
        int count = 0;
        // The outermost rows and columns are left out because each pixel reads its four
        // neighbours.
        for (int y = std::max(rect.y, 1); y < std::min(rect.w, int(kHeight) - 1); y++)
            for (int x = std::max(rect.x, 1); x < std::min(rect.z, int(kWidth) - 1); x++) {
                const float values[4] = {Luma(At(picture, x - 1, y)), Luma(At(picture, x + 1, y)), Luma(At(picture, x, y - 1)),
                                         Luma(At(picture, x, y + 1))};
                const float low = *std::min_element(values, values + 4), high = *std::max_element(values, values + 4);
                const float value = Luma(At(picture, x, y));
                count += high - low > 30.0f && value > low + 8.0f && value < high - 8.0f ? 1 : 0;
            }
        return count;
    };
    m_Renderer->GetSMAASettings().Enabled = false;
    const Picture off = RenderWith([] {});
    m_Renderer->GetSMAASettings().Enabled = true;
    const Picture on = RenderWith([] {});
    EXPECT_GT(intermediate(on), intermediate(off) + 10) << intermediate(off) << " intermediate edge pixels without";
    // Two points on the open ground and the middle of the crate's top, away from edges: there the
    // filter may change a channel by one level at most.
    for (const glm::vec3& flat : {glm::vec3(-3.0f, 0.5f, 3.0f), glm::vec3(3.0f, 0.5f, -2.0f), glm::vec3(0.0f, 1.5f, 0.0f)}) {
        const glm::ivec2 pixel = Project(flat);
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(float(At(on, pixel.x, pixel.y)[c]), float(At(off, pixel.x, pixel.y)[c]), 1.0f) << "channel " << c;
    }
}

// The edges the edge pass finds in the turned crate's frame against the luma steps of the copy it read (the
// default settings: luma, threshold 0.1, local contrast 2), and the pixels it marks for the weights and the
// blending: each pixel with an edge and each left or upper neighbour of one. A pixel whose step is within
// rounding of a threshold is passed over.
TEST_F(ScenePostOnLavapipe, AntiAliasingFindsTheLumaEdgesAndMarksThePixelsBesideThem)
{
    TurnTheCrate();
    RenderWith([] {});
    const SceneRendererResources& r = m_Renderer->GetResources();
    // The images still hold what the frame above left in them. The last argument is the size of a
    // pixel in bytes: four halves for the copy, two 8-bit channels for the edges and one float for
    // the marks.
    const std::vector<uint8_t> copy = ReadTightLevel(Device(), r.SMAATempInputImage->GetTexture(), 0, 0, 8);
    const std::vector<uint8_t> edges = ReadTightLevel(Device(), r.SMAAEdgesImage->GetTexture(), 0, 0, 2);
    const std::vector<uint8_t> marks = ReadTightLevel(Device(), r.SMAAMarksImage->GetTexture(), 0, 0, 4);
    ASSERT_EQ(copy.size(), size_t(kWidth) * kHeight * 8);
    const int w = int(kWidth), h = int(kHeight);
    // Coordinates are clamped to the frame, so a step across its border compares a pixel with
    // itself and is 0.
    auto colour = [&](int x, int y) {
        const auto* halves = reinterpret_cast<const uint16_t*>(copy.data() + (size_t(std::clamp(y, 0, h - 1)) * kWidth + size_t(std::clamp(x, 0, w - 1))) * 8);
        return glm::vec3(glm::unpackHalf1x16(halves[0]), glm::unpackHalf1x16(halves[1]), glm::unpackHalf1x16(halves[2]));
    };
    // The difference in weighted luma between two pixels, without its sign. It works on the copy's
    // unclamped half floats, not on 8-bit values.
    auto step = [&](int x, int y, int u, int v) { return std::abs(glm::dot(colour(x, y) - colour(u, v), glm::vec3(0.2126f, 0.7152f, 0.0722f))); };
    const float threshold = 0.1f, contrast = 2.0f, rounding = 1e-4f;
    // Per pixel: its edges (left, top), or none known where a step is within rounding of a threshold.
    auto reference = [&](int x, int y) -> std::optional<glm::bvec2> {
        // The first column has no left edge and the first row no top edge.
        const glm::vec2 delta(x > 0 ? step(x, y, x - 1, y) : 0.0f, y > 0 ? step(x, y, x, y - 1) : 0.0f);
        const glm::vec2 next(step(x, y, x + 1, y), step(x, y, x, y + 1));
        const glm::vec2 farther(step(x - 1, y, x - 2, y), step(x, y - 1, x, y - 2));
        // Local contrast: an edge is dropped when a step nearby is more than twice as strong. A
        // left step of 0.15 is an edge next to a largest step of 0.25, but not next to one of 0.4,
        // as 2 * 0.15 = 0.3.
        const float largest = std::max({next.x, next.y, farther.x, farther.y, delta.x, delta.y});
        glm::bvec2 result;
        for (int axis = 0; axis < 2; axis++) {
            // The second comparison matters only for a step that reaches the threshold; a weaker
            // one is no edge whatever its surroundings.
            if (std::abs(delta[axis] - threshold) < rounding || (delta[axis] >= threshold && std::abs(contrast * delta[axis] - largest) < rounding))
                return std::nullopt;
            result[axis] = delta[axis] >= threshold && largest <= contrast * delta[axis];
        }
        return result;
    };
    int found = 0;
    std::vector<std::string> wrong;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const std::optional<glm::bvec2> own = reference(x, y);
            // Past the border there is certainly no edge, which is a known answer and not an empty
            // one, so the last column and row are still checked.
            const std::optional<glm::bvec2> right = x + 1 < w ? reference(x + 1, y) : glm::bvec2(false);
            const std::optional<glm::bvec2> below = y + 1 < h ? reference(x, y + 1) : glm::bvec2(false);
            // The mark depends on all three pixels, so one uncertain answer is enough to skip this
            // one.
            if (!own || !right || !below)
                continue;
            const size_t i = size_t(y) * kWidth + size_t(x);
            float depth = 1.0f;
            // Copied byte by byte, since the vector holds plain bytes and not floats. A marked
            // pixel holds 0.
            std::memcpy(&depth, marks.data() + 4 * i, 4);
            const bool left = edges[2 * i] > 127, top = edges[2 * i + 1] > 127;
            if (left != own->x || top != own->y)
                wrong.push_back(fmt::format("{}, {}: edges {} {} found, {} {} expected", x, y, left, top, own->x, own->y));
            // A left edge at (10, 5) lies between that pixel and (9, 5), so both need the mark; a
            // top edge does the same for the pixel above. Only missing marks are reported, extra
            // ones pass.
            if ((own->x || own->y || right->x || below->y) && depth != 0.0f)
                wrong.push_back(fmt::format("{}, {}: not marked", x, y));
            found += own->x || own->y ? 1 : 0;
        }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels, the first " << (wrong.empty() ? "" : wrong.front());
    // Without enough edges in the frame the comparison above would pass with little or nothing
    // compared.
    EXPECT_GT(found, 100) << "edge pixels in the frame";
}

TEST_F(ScenePostOnLavapipe, DepthOfFieldBlursAFarBoxIntoTheFinalImage)
{
    AddBox(glm::vec3(0.8f), {1.5f, 0.9f, -3.5f}, {0.9f, 0.9f, 0.9f});
    const glm::ivec4 rect = ScreenRect({1.5f, 0.9f, -3.5f}, glm::vec3(0.4f));
    // The mean of the squares less the square of the mean: blur pulls pixels towards their
    // neighbours and lowers it. The loops do not cut the rectangle to the picture, so the box has
    // to stay at least 2 px inside it.
    auto variance = [&](const Picture& picture) {
        float sum = 0.0f, squares = 0.0f;
        int n = 0;
        for (int y = rect.y - 2; y < rect.w + 2; y++)
            for (int x = rect.x - 2; x < rect.z + 2; x++) {
                const float value = Luma(At(picture, x, y));
                sum += value;
                squares += value * value;
                n++;
            }
        return squares / float(n) - (sum / float(n)) * (sum / float(n));
    };
    const Picture sharp = RenderWith([] {});
    // A reference to the renderer's own settings, so the changes apply to the next frame without
    // being handed back.
    DOFSettings& dof = m_Renderer->GetDOFSettings();
    dof.Enabled = true;
    // The focus is set near the camera, which leaves the box at z = -3.5 out of focus.
    dof.FocusDistance = 2.0f;
    dof.BlurSize = 6.0f;
    const Picture blurred = RenderWith([] {});
    EXPECT_LT(variance(blurred), 0.8f * variance(sharp)) << "variance " << variance(sharp) << " in focus";
}

TEST_F(ScenePostOnLavapipe, AConstantSkyLightsTheShadowAndFillsTheTopRow)
{
    // Taken before the sky entity exists, as the reference for both the shadow and the top row.
    const Picture dark = RenderWith([] {});
    Renderer::GetConfig().EnvironmentMapResolution = 64;
    Renderer::GetConfig().IrradianceMapComputeSamples = 16;
    const TempFile hdr(WriteConstantHdr("post-sky", 128, 64));
    const auto [radiance, irradiance] = Renderer::CreateEnvironmentMap(hdr.String());
    Entity sky = m_Scene->CreateEntity("Sky");
    sky.AddComponent<SkyLightComponent>().EnvironmentMap = AssetManager::AddMemoryOnlyAsset(Ref<Environment>::Create(radiance, irradiance));
    const Picture lit = RenderWith([] {});

    const glm::ivec2 shadow = Project({-0.85f, 0.5f, -0.2f});
    EXPECT_GT(Luma(At(lit, shadow.x, shadow.y)), Luma(At(dark, shadow.x, shadow.y)) + 5.0f) << "sky light in the crate's shadow";
    // (0.5, 0.25, 0.125) through exposure and tone mapping: red over green over blue, not black.
    const glm::u8vec4 top = At(lit, kWidth / 2, 1);
    // The order of the channels is checked and not their values, which exposure and tone mapping
    // change.
    EXPECT_GT(top.r, top.g);
    EXPECT_GT(top.g, top.b);
    EXPECT_GT(top.r, 40);
    // The same row is nearly black without the sky, so the colour above comes from the sky light.
    EXPECT_LE(std::max({At(dark, kWidth / 2, 1).r, At(dark, kWidth / 2, 1).g, At(dark, kWidth / 2, 1).b}), 8);
}

TEST_F(ScenePostOnLavapipe, ASevenByFivePictureRecordsEveryPassCleanly)
{
    SceneRendererSpecification specification = FixtureSpecification();
    // Neither side halves evenly: whole-number halving gives 7, 3, 1 and 5, 2, 1.
    specification.ViewportWidth = 7;
    specification.ViewportHeight = 5;
    specification.EnableJumpFlood = true;
    CreateRenderer(specification);
    // Depth of field, the selection wireframe and jump flood are switched on to add their work to
    // the tiny frame.
    m_Renderer->GetDOFSettings().Enabled = true;
    m_Renderer->GetOptions().ShowSelectedInWireframe = true;
    // Prepared by hand because RenderWith passes the fixture's size, which must match the
    // renderer's viewport here.
    ScenePrepare::Prepare(*m_Scene, m_Renderer, m_Camera, 0, 0, 7, 5);
    m_Renderer->FlushDrawList();
    Device()->waitForIdle();
    EXPECT_EQ(m_Renderer->GetFinalPassImage()->GetWidth(), 7u); // and TearDown finds no validation line
}

} // namespace
} // namespace Tovin::Testing
