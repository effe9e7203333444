/*
 * Drives the rendering calls that scripts make and checks their effect on the C++ components,
 * assets and renderer behind them. Call and Invoke run static methods of a script class, passing
 * raw argument pointers beside matching type codes, while other checks go straight to the
 * InternalCalls functions to reach out parameters and bad handles. The fixture lends one scene and
 * one scene renderer to the global script engine, and both paths find them there. Tests hold
 * references to the components, so a change made through a call can be read back directly.
 * LogCapture shows which inputs are reported and which pass silently.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "Brenn/Type.h"
#include "Brenn/TypeCode.h"
#include "CallResults.h"
#include "InternalCalls.g.h"
#include "Scene/SceneTestSupport.h"
#include "ScriptRuntimeSupport.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/Renderer2DReader.h"
#include "Support/SceneRendererFixtures.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;
using Brenn::TypeCode;

namespace {

// Picks the type code at compile time, so that it describes the bytes Call points at. Whatever is
// not one of the three integer types falls through to Single: a double or a bool would be labelled
// as a four-byte float. That is why call sites spell out int32_t(0) or uint32_t(4) and use float
// literals.
template <typename T>
constexpr TypeCode CodeOf()
{
    if constexpr (std::is_same_v<T, uint64_t>)
        return TypeCode::UInt64;
    else if constexpr (std::is_same_v<T, uint32_t>)
        return TypeCode::UInt32;
    else if constexpr (std::is_same_v<T, int32_t>)
        return TypeCode::Int32;
    else
        return TypeCode::Single;
}

// A method of Game.RenderProbe with its arguments; its result, for a Result other than void.
template <typename Result, typename... Args>
Result Call(const char* method, Args... args)
{
    // The pointers refer to this function's own by-value parameters, which live until the
    // invocation has returned. The extra last element keeps the array from having zero length when
    // there are no arguments, as with "FreshSettings"; count leaves it out, and a count of 0
    // passes null for both arrays.
    const void* arguments[] = {static_cast<const void*>(&args)..., nullptr};
    const int32_t codes[] = {int32_t(CodeOf<Args>())..., 0};
    const int32_t count = int32_t(sizeof...(Args));
    Brenn::Type& probe = *ScriptEngine::GetInstance().GetTypeByName("Game.RenderProbe");
    if constexpr (std::is_void_v<Result>) {
        probe.InvokeStaticMethodRaw(method, count ? arguments : nullptr, count ? codes : nullptr, count, nullptr);
    } else {
        // The result is written through an untyped pointer, so Result must match the method's
        // return type in size. Starting from zero means that an invocation which writes nothing
        // yields 0 and not an indeterminate value.
        Result result{};
        probe.InvokeStaticMethodRaw(method, count ? arguments : nullptr, count ? codes : nullptr, count, &result);
        return result;
    }
}
template <typename... Args>
void Invoke(const char* method, Args... args)
{
    Call<void>(method, args...);
}

// Converts to a plain uint64_t so that CodeOf selects UInt64; a UUID object passed to Call as it
// is would be labelled Single.
uint64_t Id(Entity entity) { return uint64_t(entity.GetUUID()); }

// The runtime with a scene and a scene renderer on the null device, both the scripts'.
class RenderCallsTest : public testing::Test {
protected:
    // The runtime is started before the engine is handed its scene and renderer. The report clock
    // stands still at its epoch, so no time passes for the report limiter and the captured lines
    // do not depend on how fast a test runs.
    void SetUp() override
    {
        StartRuntime();
        ScriptCall::ResetReports([] { return std::chrono::steady_clock::time_point{}; });
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        ScriptEngine::GetMutable().SetSceneRenderer(m_Renderer);
    }
    // The script engine outlives the fixture, so it gives up the renderer and scene before the
    // members below are destroyed and the next test begins.
    void TearDown() override
    {
        ScriptEngine::GetMutable().SetSceneRenderer(nullptr);
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
    }

    // Declaration order matters: the null device and the assets are constructed before the scene
    // and its renderer, and destruction runs in reverse, so the renderer goes first and the device
    // last.
    NullRendererScope m_Core;
    ScopedRuntimeAssets m_Assets;
    Ref<Scene> m_Scene = Ref<Scene>::Create("Render");
    Ref<SceneRenderer> m_Renderer = Ref<SceneRenderer>::Create(nullptr, TestSceneRendererSpecification());
};

} // namespace

// The projection type is kept twice, in the component and in the camera inside it. This test
// starts both as orthographic and tells apart the calls that change one copy from those that
// change both.
TEST_F(RenderCallsTest, CameraProjectionsAndScreenConversions)
{
    Entity entity = m_Scene->CreateEntity("Camera");
    auto& transform = entity.GetComponent<TransformComponent>();
    transform.Translation = {1.0f, 2.0f, 3.0f};
    transform.SetRotationEuler({0.0f, glm::half_pi<float>(), 0.0f}); // looks down -X
    auto& camera = entity.AddComponent<CameraComponent>();
    camera.ProjectionType = 1;
    camera.Camera.SetOrthographic(5.0f, -1.0f, 1.0f);

    // Changes the inner camera alone, so the component still reads 1 while the camera is
    // perspective. SetProjectionType below brings the two back together.
    Invoke("Perspective", Id(entity));
    EXPECT_EQ(camera.ProjectionType, 1) << "the component's copy is not the camera's";
    EXPECT_EQ(camera.Camera.GetProjectionType(), SceneCamera::ProjectionType::Perspective);
    EXPECT_EQ(camera.Camera.GetPerspectiveVerticalFOV(), 90.0f);
    EXPECT_EQ(camera.Camera.GetPerspectiveFarClip(), 100.0f);

    Invoke("SetProjectionType", Id(entity), int32_t(1));
    EXPECT_EQ(camera.ProjectionType, 1);
    EXPECT_EQ(camera.Camera.GetProjectionType(), SceneCamera::ProjectionType::Orthographic);
    Invoke("SetProjectionType", Id(entity), int32_t(0));
    EXPECT_EQ(Call<int32_t>("GetProjectionType", Id(entity)), 0);

    // The scene and the camera get the same viewport, so the screen centre is (640, 360) for both.
    m_Scene->OnViewportResize(0, 0, 1280, 720);
    camera.Camera.SetViewport(0, 0, 1280, 720);
    // A point ten units down the view axis, at (-9, 2, 3). Being on the axis it lands in the
    // middle of the screen whatever the field of view, which gives 640 and 360 without any
    // projection arithmetic.
    const float ahead[] = {1.0f - 10.0f, 2.0f, 3.0f};
    EXPECT_NEAR(Call<float>("ScreenAxis", Id(entity), ahead[0], ahead[1], ahead[2], int32_t(0)), 640.0f, 1e-3f);
    EXPECT_NEAR(Call<float>("ScreenAxis", Id(entity), ahead[0], ahead[1], ahead[2], int32_t(1)), 360.0f, 1e-3f);
    // A script method returns one value here, so the direction is gathered in three calls, one per
    // axis. The ray through the screen centre must be the view direction, (-1, 0, 0), and already
    // normalised.
    const glm::vec3 ray(Call<float>("RayAxis", Id(entity), 640.0f, 360.0f, int32_t(0)),
                        Call<float>("RayAxis", Id(entity), 640.0f, 360.0f, int32_t(1)),
                        Call<float>("RayAxis", Id(entity), 640.0f, 360.0f, int32_t(2)));
    EXPECT_NEAR(ray.x, -1.0f, 1e-5f);
    EXPECT_NEAR(ray.y, 0.0f, 1e-5f);
    EXPECT_NEAR(ray.z, 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(ray), 1.0f, 1e-6f);
}

// Values that look wrong are stored and not clamped: the near clip of 5 lies beyond the far clip
// of 0.01, and the light's intensity is negative. The empty log shows that they raise no report
// either.
TEST_F(RenderCallsTest, LightAndClipValuesAreStoredAsGivenWithoutALine)
{
    Entity camera = m_Scene->CreateEntity("Camera");
    camera.AddComponent<CameraComponent>();
    Entity point = m_Scene->CreateEntity("Point");
    point.AddComponent<PointLightComponent>();
    Entity spot = m_Scene->CreateEntity("Spot");
    spot.AddComponent<SpotLightComponent>();
    Entity sky = m_Scene->CreateEntity("Sky");
    sky.AddComponent<SkyLightComponent>();

    LogCapture log;
    Invoke("OddValues", Id(camera), Id(point), Id(spot), Id(sky));
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(camera.GetComponent<CameraComponent>().Camera.GetPerspectiveNearClip(), 5.0f);
    EXPECT_EQ(camera.GetComponent<CameraComponent>().Camera.GetPerspectiveFarClip(), 0.01f);
    EXPECT_EQ(point.GetComponent<PointLightComponent>().Intensity, -2.0f);
    EXPECT_TRUE(spot.GetComponent<SpotLightComponent>().CastsShadows);
    EXPECT_EQ(spot.GetComponent<SpotLightComponent>().Radiance, glm::vec3(0.25f, 0.5f, 0.75f));
    EXPECT_EQ(sky.GetComponent<SkyLightComponent>().TurbidityAzimuthInclination, glm::vec3(3.0f, 0.5f, -0.25f));
}

// Sets up two layers of material slots: the component's table has red in slots 0 and 1, and the
// mesh asset has three slots with blue in slot 2 alone. Slot 2 can therefore be found through the
// mesh asset but not through the component, and slot 3 in neither.
TEST_F(RenderCallsTest, MeshSlotsAndMaterials)
{
    const AssetHandle red = AssetManager::AddMemoryOnlyAsset(Ref<MaterialAsset>::Create(false));
    const AssetHandle blue = AssetManager::AddMemoryOnlyAsset(Ref<MaterialAsset>::Create(false));
    Ref<MeshSource> source = Ref<MeshSource>::Create();
    // The source gets exactly one submesh, and it is rigged. Index 0 therefore answers 1 below,
    // and index 1 is the first one out of range.
    source->GetSubmeshes().emplace_back().IsRigged = true;
    Ref<Mesh> mesh = Ref<Mesh>::Create(AssetManager::AddMemoryOnlyAsset(source));
    mesh->GetMaterials()->SetMaterialCount(3);
    mesh->GetMaterials()->SetMaterial(2, blue);
    const AssetHandle meshHandle = AssetManager::AddMemoryOnlyAsset(mesh);
    Ref<Texture2D> texture = Ref<Texture2D>::Create(TextureSpecification());
    const AssetHandle textureHandle = AssetManager::AddMemoryOnlyAsset(texture);

    Entity entity = m_Scene->CreateEntity("Mesh");
    auto& submesh = entity.AddComponent<SubmeshComponent>();
    submesh.AssetID = meshHandle;
    submesh.MaterialTable = Ref<MaterialTable>::Create(2);
    submesh.MaterialTable->SetMaterial(0, red);
    submesh.MaterialTable->SetMaterial(1, red);
    Entity bare = m_Scene->CreateEntity("Bare");

    LogCapture log;
    // Starts at a value that is neither 0 nor a handle in use, to show that a failed lookup writes
    // 0 to the out parameter as well as returning 0.
    uint64_t found = 7;
    EXPECT_EQ(InternalCalls::MeshComponent_GetMesh(Id(bare), &found), 0);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(InternalCalls::MeshComponent_GetMesh(Id(entity), &found), 1);
    EXPECT_EQ(found, uint64_t(meshHandle));
    EXPECT_EQ(InternalCalls::MeshComponent_GetIsRigged(Id(entity)), 1);
    submesh.SubmeshIndex = 1;
    EXPECT_EQ(InternalCalls::MeshComponent_GetIsRigged(Id(entity)), 0) << "an index past the source's submeshes";
    // The component's slots first, then the mesh asset's.
    EXPECT_EQ(InternalCalls::MeshComponent_GetMaterial(Id(entity), 2, &found), 1);
    EXPECT_EQ(found, uint64_t(blue));
    EXPECT_EQ(InternalCalls::MeshComponent_HasMaterial(Id(entity), 1), 1);
    EXPECT_EQ(InternalCalls::MeshComponent_HasMaterial(Id(entity), 3), 0);
    // A handle that belongs to no asset cuts off the second layer. Slot 2 lies past the
    // component's own two, so the answer turns from 1 to 0 until the handle is restored.
    submesh.AssetID = AssetHandle(777);
    EXPECT_EQ(InternalCalls::MeshComponent_HasMaterial(Id(entity), 2), 0) << "without the mesh asset, the table only";
    submesh.AssetID = meshHandle;

    // Mesh asset slots: a negative slot and one below the count without an entry answer false and 0.
    EXPECT_EQ(InternalCalls::Mesh_GetMaterialCount(meshHandle), 3u);
    EXPECT_EQ(InternalCalls::Mesh_GetMaterialByIndex(meshHandle, -1, &found), 0);
    EXPECT_EQ(found, 0u);
    EXPECT_EQ(InternalCalls::Mesh_GetMaterialByIndex(meshHandle, 0, &found), 0);
    EXPECT_EQ(InternalCalls::Mesh_GetMaterialByIndex(meshHandle, 2, &found), 1);
    EXPECT_EQ(found, uint64_t(blue));

    // Resolution: not in the table gives the defaults; an invalid mesh handle reaches the material itself;
    // entity 0 with a mesh handle of no mesh resolves to nothing.
    glm::vec3 colour(0.0f);
    // Blue is in the mesh asset's slot 2 but not in this entity's table of two reds, so the read
    // answers with the default magenta.
    InternalCalls::Material_GetAlbedoColor(Id(entity), meshHandle, blue, &colour);
    EXPECT_EQ(colour, glm::vec3(1.0f, 0.0f, 1.0f));
    // With 777 naming no mesh, the write lands on the blue asset itself, and the next read finds
    // it there even with entity 0.
    InternalCalls::Material_SetMetalness(Id(entity), 777, blue, 0.75f);
    EXPECT_EQ(InternalCalls::Material_GetMetalness(0, 777, blue), 0.75f);
    EXPECT_EQ(InternalCalls::Material_GetMetalness(0, textureHandle, blue), 0.0f);
    // The texture's handle is a valid asset but not a mesh, so this write is dropped. The check
    // reads the asset directly and finds 0.75, not 0.25.
    InternalCalls::Material_SetMetalness(0, textureHandle, blue, 0.25f);
    EXPECT_EQ(AssetManager::GetAsset<MaterialAsset>(blue)->GetMetalness(), 0.75f);

    // From a script: slot 1 holds the material of slot 0; the float goes into the first of UVScale's two.
    Ref<MaterialAsset> redAsset = AssetManager::GetAsset<MaterialAsset>(red);
    // Two distinct values, so that it shows which half of the uniform a write touches. The
    // script's float 7 turns (2, 3) into (7, 3).
    redAsset->SetUVScale({2.0f, 3.0f});
    EXPECT_EQ(Call<int32_t>("Recolour", Id(entity), uint32_t(1)), 1);
    EXPECT_EQ(redAsset->GetAlbedoColor(), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(redAsset->GetUVScale(), glm::vec2(7.0f, 3.0f)) << "a float writes 4 bytes of a larger uniform";
    // Twelve bytes offered to an eight-byte uniform: 9 and 8 are stored and the 6 is dropped, so
    // nothing spills into the memory behind UVScale.
    glm::vec3 wide(9.0f, 8.0f, 6.0f);
    Brenn::String uvScale = Brenn::String::New("u_MaterialUniforms.UVScale");
    InternalCalls::Material_SetVector3(0, 777, red, uvScale, &wide);
    // The string made with New stays the test's to release after the call has returned.
    uvScale.Free();
    EXPECT_EQ(redAsset->GetUVScale(), glm::vec2(9.0f, 8.0f)) << "no more than the uniform declares";
    EXPECT_EQ(log.Text(), "");

    // The static mesh's table takes a slot below its count only.
    auto& staticMesh = entity.AddComponent<StaticMeshComponent>();
    // The new component's table has a single slot, so index 1 is refused without the table
    // growing, and index 0 is accepted.
    InternalCalls::StaticMeshComponent_SetMaterial(Id(entity), 1, blue);
    EXPECT_FALSE(staticMesh.MaterialTable->HasMaterial(1));
    InternalCalls::StaticMeshComponent_SetMaterial(Id(entity), 0, blue);
    EXPECT_EQ(staticMesh.MaterialTable->GetMaterial(0), blue);

    Brenn::String input = Brenn::String::New("u_AlbedoTexture");
    // Passes the handle of a mesh where a texture is expected. This comes after the check for an
    // empty log because it is meant to write a line.
    InternalCalls::Material_SetTexture(0, 777, red, input, meshHandle);
    input.Free();
    EXPECT_TRUE(log.Contains("Material_SetTexture: asset " + std::to_string(uint64_t(meshHandle)) + " is not a texture"))
        << log.Text();
}

// Follows one 4 by 2 texture from creation to filling, then the inputs that must be refused. A
// refused creation returns handle 0, and a refused fill leaves the pixels as they were.
TEST_F(RenderCallsTest, TexturesAreMadeMeasuredAndFilled)
{
    const uint64_t handle = Call<uint64_t>("CreateTexture", uint32_t(4), uint32_t(2));
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(AssetManager::IsAssetHandleValid(handle));
    EXPECT_EQ(Call<uint32_t>("TextureArea", handle), 4002u);
    Ref<Texture2D> texture = AssetManager::GetAsset<Texture2D>(handle);
    EXPECT_EQ(texture->GetFormat(), ImageFormat::RGBA);

    Invoke("FillTexture", handle, int32_t(8));
    // Copies the whole image, 4 x 2 pixels of 4 bytes each, or 32 bytes. The copy is taken before
    // the next fill, so that it can show that fill changed nothing.
    std::vector<uint8_t> bytes(texture->GetPixelBuffer().As<uint8_t>(), texture->GetPixelBuffer().As<uint8_t>() + 32);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), (std::vector<uint8_t>{255, 127, 0, 50, 0, 255, 255, 255}));

    LogCapture log;
    // One pixel short of the 4 x 2 = 8 needed. The call does not fill the part it has data for; it
    // refuses the whole array.
    Invoke("FillTexture", handle, int32_t(7));
    EXPECT_TRUE(log.Contains("warning: [Scripting] Texture2D_SetData: argument 'pixels' has 7 elements, the texture needs 8"))
        << log.Text();
    EXPECT_EQ(std::memcmp(texture->GetPixelBuffer().Data, bytes.data(), bytes.size()), 0) << "unchanged";

    EXPECT_EQ(Call<uint64_t>("CreateTexture", uint32_t(0), uint32_t(2)), 0u);
    EXPECT_TRUE(log.Contains("Texture2D_Create: width and height must not be 0")) << log.Text();
    ScriptCall::ResetReports([] { return std::chrono::steady_clock::time_point{}; }); // one line a call name
    // The height is one past the limit of 65535 while the width is fine, so a single oversized
    // side is enough for a refusal.
    EXPECT_EQ(Call<uint64_t>("CreateTexture", uint32_t(4), uint32_t(65536)), 0u);
    EXPECT_TRUE(log.Contains("Texture2D_Create: width and height must not exceed 65535")) << log.Text();
    const AssetHandle material = AssetManager::AddMemoryOnlyAsset(Ref<MaterialAsset>::Create(false));
    // Recognisable starting values: for an asset of the wrong type the call leaves the out
    // parameter alone, unlike MeshComponent_GetMesh, which writes 0.
    uint32_t width = 11, height = 12;
    InternalCalls::Texture2D_GetSize(material, &width, &height);
    EXPECT_EQ(width, 11u);
    EXPECT_TRUE(log.Contains("Texture2D_GetSize: asset " + std::to_string(uint64_t(material)) + " is not a texture"));
}

TEST_F(RenderCallsTest, TextHashesAndTileGrids)
{
    Entity label = m_Scene->CreateEntity("Label");
    label.AddComponent<TextComponent>();
    EXPECT_EQ(Call<uint64_t>("SetText", Id(label), int32_t(0)), 0xe71fa2190541574bull);
    EXPECT_EQ(Call<uint64_t>("SetText", Id(label), int32_t(1)), 0xcbf29ce484222325ull);
    // The last text ends in an accented letter that UTF-8 stores as the bytes c3 and a9. Both are
    // above 7f and would be negative as signed chars, and sign extension would then change the
    // hash.
    EXPECT_EQ(Call<uint64_t>("SetText", Id(label), int32_t(2)), 0x48e8823acfa40d89ull) << "bytes taken unsigned";
    EXPECT_EQ(label.GetComponent<TextComponent>().TextString, "caf\xc3\xa9");

    Entity grid = m_Scene->CreateEntity("Grid");
    auto& tiles = grid.AddComponent<TileRendererComponent>();
    EXPECT_EQ(Call<int32_t>("TileCount", Id(grid), uint32_t(0), uint32_t(2)), 0);
    // An empty list comes back as a null pointer with length 0, so a reader must go by the length
    // before touching the elements.
    Brenn::InteropArray<uint8_t> empty = InternalCalls::TileRendererComponent_GetMaterialIDs(Id(grid));
    EXPECT_EQ(empty.m_Elements, nullptr);
    EXPECT_EQ(empty.m_Length, 0);

    EXPECT_EQ(Call<int32_t>("TileCount", Id(grid), uint32_t(4), uint32_t(2)), 8);
    // Numbers the IDs 1 to 8 so that the next resize shows where each one ends up. Going from 4 x
    // 2 to 5 x 2 keeps every ID at its old index and appends two zeros.
    std::iota(tiles.MaterialIDs.begin(), tiles.MaterialIDs.end(), uint8_t(1));
    EXPECT_EQ(Call<int32_t>("TileCount", Id(grid), uint32_t(5), uint32_t(2)), 10);
    EXPECT_EQ(tiles.MaterialIDs, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0})) << "kept at the start, not re-laid";
    // The fields are set directly, so both must be changed together: 4 x 2 needs eight IDs again,
    // the count that the warnings below name.
    tiles.Width = 4;
    tiles.MaterialIDs.assign(8, 9);

    // How many IDs the script passes, the warning expected for that count, and the grid's IDs
    // afterwards.
    struct Case {
        int32_t Count;
        std::string Line; // empty: none
        std::vector<uint8_t> After;
    };
    const std::vector<Case> cases = {
        {8, "", {1, 2, 3, 4, 5, 6, 7, 8}},
        {5, "warning: [Scripting] TileRenderer.SetMaterialIDs - provided 5 IDs but needed 8. Setting remainder to ID 0.",
         {1, 2, 3, 4, 5, 0, 0, 0}},
        {10, "warning: [Scripting] TileRenderer.SetMaterialIDs - provided 10 IDs but only needed 8", {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        // The nines are put back each round so that one case cannot pass on what the last one
        // left. With five IDs given, the last three must become 0 and not stay 9.
        tiles.MaterialIDs.assign(8, 9);
        // A new capture for each case keeps an earlier warning from satisfying, or spoiling, the
        // check of a later one.
        LogCapture log;
        Invoke("SetTiles", Id(grid), c.Count);
        EXPECT_EQ(tiles.MaterialIDs, c.After) << c.Count;
        if (c.Line.empty())
            EXPECT_EQ(log.Text(), "") << c.Count;
        else
            EXPECT_TRUE(log.Contains(c.Line)) << c.Count << ": " << log.Text();
    }
    uint8_t ids[2] = {1, 2};
    // A length of -1 has to be refused before it is compared with the grid's size, which is why
    // the warning about too few IDs must not appear. The grid still holds 1 to 8 from the last
    // case.
    Brenn::InteropArray<uint8_t> negative{ids, 0, -1};
    LogCapture log;
    InternalCalls::TileRendererComponent_SetMaterialIDs(Id(grid), &negative);
    EXPECT_TRUE(log.Contains("TileRendererComponent_SetMaterialIDs: argument 'ids' has a negative count")) << log.Text();
    EXPECT_FALSE(log.Contains("TileRenderer.SetMaterialIDs"));
    EXPECT_EQ(tiles.MaterialIDs, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8})) << "unchanged";
}

TEST_F(RenderCallsTest, SceneRendererSettingsAndDebugDraws)
{
    // The script packs its answers into bits: 1 for bloom and 4 for an opacity of 1 are set, and
    // the 2 for depth of field is not, giving 5.
    EXPECT_EQ(Call<int32_t>("FreshSettings"), 1 | 4) << "bloom on, depth of field off, opacity 1";
    // Compares the bits and not the values, so the float must come through the call unaltered.
    EXPECT_EQ(std::bit_cast<uint32_t>(Call<float>("OddSettings")), std::bit_cast<uint32_t>(-3.5f));
    EXPECT_EQ(m_Renderer->GetOpacity(), 7.0f);
    EXPECT_EQ(m_Renderer->GetGTAOConstants().HalfRes, 1u);
    EXPECT_EQ(InternalCalls::SceneRenderer_GTAO_GetHalfRes(), 1);

    // Line, width 4, line: replayed in order, the width before the second line only, then emptied.
    Invoke("LineWidthLine");
    // Debug draws are stored as callbacks and stage nothing until they are run against a
    // Renderer2D. Running them one at a time shows what each contributes.
    DebugRenderer& debug = m_Renderer->GetDebugRenderer();
    ASSERT_EQ(debug.GetRenderQueue().size(), 3u);
    Ref<Renderer2D> renderer = Ref<Renderer2D>::Create();
    renderer->BeginScene(glm::mat4(1.0f), glm::mat4(1.0f));
    const float defaultWidth = renderer->GetLineWidth();
    debug.GetRenderQueue()[0](renderer);
    EXPECT_EQ(StagedLines(*renderer).size(), 2u);
    EXPECT_EQ(renderer->GetLineWidth(), defaultWidth);
    debug.GetRenderQueue()[1](renderer);
    EXPECT_EQ(renderer->GetLineWidth(), 4.0f);
    debug.GetRenderQueue()[2](renderer);
    // StagedLines holds two vertices per line, so the count goes from 2 to 4 and index 2 is the
    // start of the second line.
    ASSERT_EQ(StagedLines(*renderer).size(), 4u);
    EXPECT_EQ(StagedLines(*renderer)[2].Position, glm::vec3(0.0f, 1.0f, 0.0f));
    // Emptied here so that the last check of the test can tell whether a draw was queued without
    // an active renderer.
    debug.ClearRenderQueue();

    // Detaches the renderer from the engine only; m_Renderer keeps it alive, so the reference to
    // its debug renderer stays valid.
    ScriptEngine::GetMutable().SetSceneRenderer(nullptr);
    LogCapture log;
    EXPECT_EQ(InternalCalls::SceneRenderer_GetOpacity(), 0.0f);
    EXPECT_TRUE(log.Contains("SceneRenderer_GetOpacity: no active scene renderer")) << log.Text();
    glm::vec3 a(0.0f), b(1.0f);
    glm::vec4 colour(1.0f);
    InternalCalls::DebugRenderer_DrawLine(&a, &b, &colour);
    EXPECT_TRUE(log.Contains("DebugRenderer_DrawLine: no active scene renderer")) << log.Text();
    EXPECT_TRUE(debug.GetRenderQueue().empty());
}
