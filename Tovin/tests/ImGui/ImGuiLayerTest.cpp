/*
 * Tests the ImGui layer and its renderer without a GPU, by reading the text trace of what a null
 * device executed. Frames come either from real ImGui windows or from HandMadeDrawData, which
 * gives control over textures, clips and vertex counts. Render first flushes older commands, then
 * draws and returns the trace of that draw alone, so a test can count the calls of one frame.
 * Separate tests cover font names and the scaling of saved layouts, the last of them with a
 * settings file on disk before the layer attaches.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Core/Events/ApplicationEvent.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/ImGui/ImGuiFonts.h"
#include "Tovin/ImGui/ImGuiLayer.h"
#include "Tovin/ImGui/ImGuiRenderer.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/UI/UI.h"

namespace Tovin::Testing {
namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". A word that is part of a longer one is also counted.
size_t Occurrences(const std::string& text, const std::string& word)
{
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        count++;
    return count;
}

// A headless layer attached on the null device, with an empty settings file.
class ImGuiLayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Attaching creates the ImGui context that the next lines use. It may also have read a
        // layout from the working directory, so the settings are cleared afterwards, and the null
        // file name keeps this test's layout from being written.
        m_Layer.OnAttach();
        ImGui::GetIO().IniFilename = nullptr;
        ImGui::ClearIniSettings();
        FramebufferSpecification specification;
        specification.Width = 64;
        specification.Height = 32;
        specification.Attachments = { ImageFormat::RGBA };
        m_Target = Framebuffer::Create(specification);
        // Executes what the setup recorded and drops its trace.
        RunRenderCommands();
    }
    void TearDown() override { m_Layer.OnDetach(); }

    // Runs the recorded render commands; what the null device executed.
    static std::string RunRenderCommands()
    {
        {
            // The scope closes before the trace is taken.
            RenderCommandScope scope;
            Renderer::GetRenderCommandQueue().Execute();
        }
        // The cast is valid because NullRendererScope puts the null device behind
        // Renderer::GetDevice().
        return rhi::null::ToText(static_cast<rhi::null::IDevice*>(Renderer::GetDevice())->takeTrace());
    }
    // Draws the draw data into the 64x32 target on the render thread's side; what the device executed.
    std::string Render(ImDrawData* drawData)
    {
        // Anything recorded earlier, such as the work of Begin and End, is run here and its trace
        // thrown away.
        RunRenderCommands();
        {
            RenderCommandScope scope;
            // EXPECT and not ASSERT, because ASSERT returns without a value and this function
            // returns a string.
            EXPECT_TRUE(m_Layer.GetRenderer()->RenderToFramebuffer(drawData, m_Target->GetHandle()));
        }
        return RunRenderCommands();
    }

    // Declared first so that it is built before the layer and the target and destroyed after them.
    NullRendererScope m_Core;
    ImGuiLayer m_Layer { ImGuiLayerWindow { nullptr, 1.0f, 64, 32, 64 } };
    Ref<Framebuffer> m_Target;
};

TEST_F(ImGuiLayerTest, FontsAreNamedOnceAndAnUnknownNameIsFatal)
{
    EXPECT_EQ(ImGuiFonts::Get("Default"), ImGui::GetIO().FontDefault);
    EXPECT_NE(ImGuiFonts::Get("SplashTitle"), ImGuiFonts::Get("Default"));

    LogCapture log;
    // Font and font count are noted before the second Add, to prove that a taken name is only
    // logged and changes neither.
    const ImFont* bold = ImGuiFonts::Get("Bold");
    const int fonts = ImGui::GetIO().Fonts->Fonts.Size;
    ImGuiFonts::Add({ "Bold", Renderer::ResolveResourcePath("Resources/Fonts/Roboto/Roboto-Regular.ttf"), 30.0f });
    EXPECT_EQ(log.Count("Tried to add font with name 'Bold' but that name is already taken!"), 1u) << log.Text();
    EXPECT_EQ(ImGuiFonts::Get("Bold"), bold);
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, fonts) << "nothing is loaded for a taken name";

    // A death test runs its statement in a child process, so the fatal error does not end this
    // one.
    EXPECT_DEATH(ImGuiFonts::Get("Nope"), "Failed to find font with that name!");
    EXPECT_DEATH(ImGuiFonts::Add({ "Missing", "/nonexistent/font.ttf", 12.0f }), "Failed to load font file!");
}

TEST_F(ImGuiLayerTest, ADpiChangeScalesTheSavedWindowSizesAndIsSaved)
{
    // Puts a window size and its scale straight into ImGui's settings. No window named Panel is
    // ever begun, so only the stored entry is there to be scaled.
    ImGui::LoadIniSettingsFromMemory("[Window][Panel]\nPos=10,20\nSize=100,50\n\n[DpiScale][Config]\nScale=1.0000\n");
    EXPECT_FLOAT_EQ(ImGuiLayer::GetLoadedDpiScale(), 1.0f);

    WindowDpiScaleChangedEvent event(2.0f);
    // Going from scale 1 to 2 multiplies the saved size by 2 / 1, so 100 by 50 becomes 200 by 100.
    m_Layer.OnEvent(event);
    const ImGuiWindowSettings* panel = ImGui::FindWindowSettings(ImHashStr("Panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Size.x, 200);
    EXPECT_EQ(panel->Size.y, 100);
    EXPECT_EQ(panel->Pos.x, 10) << "positions stay";
    EXPECT_EQ(panel->Pos.y, 20);
    EXPECT_FLOAT_EQ(ImGuiLayer::GetCurrentDpiScale(), 2.0f);
    EXPECT_NE(std::string(ImGui::SaveIniSettingsToMemory()).find("[DpiScale][Config]\nScale=2.0000\n"), std::string::npos);

    m_Layer.OnEvent(event); // the same scale again changes nothing
    EXPECT_EQ(ImGui::FindWindowSettings(ImHashStr("Panel"))->Size.x, 200);
}

TEST_F(ImGuiLayerTest, AFrameUploadsTheFontAtlasOnceAndDrawsItsWindows)
{
    // Two frames are needed: the first has to upload the font atlas and the second has to do
    // without another upload.
    for (int frame = 0; frame < 2; frame++) {
        m_Layer.Begin();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(48.0f, 24.0f)); // a window of unknown size hides its first frame
        ImGui::Begin("Panel");
        ImGui::TextUnformatted("Hi");
        ImGui::End();
        m_Layer.End(true);
        ImDrawData* drawData = ImGui::GetDrawData();
        ASSERT_GT(drawData->TotalVtxCount, 0);

        const std::string trace = Render(drawData);
        EXPECT_EQ(Occurrences(trace, "writeTexture"), frame == 0 ? 1u : 0u) << trace;
        EXPECT_EQ(Occurrences(trace, "clearTextureFloat"), 1u) << trace;
        EXPECT_GE(Occurrences(trace, "drawIndexed"), 1u) << trace;
        // The size is the vertex count plus 5000 spare, times 20 bytes per vertex. This holds in
        // the second frame because it draws the same window, so the buffer from the first still
        // fits exactly.
        EXPECT_EQ(m_Layer.GetRenderer()->GetVertexBufferSize(), uint64_t(drawData->TotalVtxCount + 5000) * 20);
        EXPECT_EQ(m_Layer.GetRenderer()->GetBindingSetCacheSize(), 1u) << "the font atlas";
        // Ids 0 and 1 both stand for the font atlas.
        EXPECT_EQ(m_Layer.GetRenderer()->ResolveTexture(0), m_Layer.GetRenderer()->ResolveTexture(1));
        EXPECT_NE(m_Layer.GetRenderer()->ResolveTexture(1), nullptr);
    }
}

TEST_F(ImGuiLayerTest, AnImageDrawsItsTextureThroughTheFrame)
{
    Ref<Texture2D> white = Renderer::GetWhiteTexture();
    m_Layer.Begin();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(48.0f, 24.0f));
    ImGui::Begin("Panel");
    UI::Image(white, glm::vec2(8.0f, 8.0f));
    ImGui::End();
    m_Layer.End(true);
    // Asked for after the frame was recorded, yet it must give the id the frame used. The low 32
    // bits tell ids given out per frame from persistent ones, which lie below FirstFrameTextureID.
    const uint64_t id = UI::GetTextureID(white);
    EXPECT_GE(id & 0xFFFFFFFFu, ImGuiRenderer::FirstFrameTextureID) << "named in this frame";
    EXPECT_EQ(m_Layer.GetRenderer()->ResolveTexture(id), white->GetImage()->GetTexture());

    const std::string trace = Render(ImGui::GetDrawData());
    // A change of texture ends an ImGui draw command, so the image cannot share one with the
    // window's background and text.
    EXPECT_GE(Occurrences(trace, "drawIndexed"), 2u) << trace;
    EXPECT_EQ(m_Layer.GetRenderer()->GetBindingSetCacheSize(), 2u) << "the font atlas and the image";
}

// One hand-made draw list of a quad per command, each command with its texture and clip rectangle.
class HandMadeDrawData {
public:
    // Needs a current ImGui context for the shared data. Four vertices are the least a quad can
    // index. They all lie at the origin, because the tests look at calls and buffer sizes and not
    // at pixels.
    explicit HandMadeDrawData(uint32_t vertexCount = 4) : m_List(ImGui::GetDrawListSharedData())
    {
        m_List.VtxBuffer.resize(int(vertexCount));
        for (ImDrawVert& vertex : m_List.VtxBuffer)
            vertex = ImDrawVert { ImVec2(0.0f, 0.0f), ImVec2(0.0f, 0.0f), IM_COL32_WHITE };
        // The draw data points at m_Lists, which points at m_List, all inside this object. A
        // copied or moved object would still refer to the old one.
        m_Lists[0] = &m_List;
        m_Data.Valid = true;
        m_Data.CmdLists = m_Lists;
        m_Data.CmdListsCount = 1;
        m_Data.DisplayPos = ImVec2(0.0f, 0.0f);
        m_Data.DisplaySize = ImVec2(64.0f, 32.0f);
        m_Data.FramebufferScale = ImVec2(1.0f, 1.0f);
    }
    void Add(uint64_t textureID, ImVec4 clip = ImVec4(0.0f, 0.0f, 64.0f, 32.0f))
    {
        ImDrawCmd command;
        command.ClipRect = clip;
        command.TextureId = ImTextureID(uintptr_t(textureID));
        // Each command starts where the previous one ended: 0, 6, 12 and so on. All quads reuse
        // vertices 0 to 3, so adding commands does not change the vertex count.
        command.IdxOffset = uint32_t(m_List.IdxBuffer.Size);
        command.ElemCount = 6;
        for (ImDrawIdx index : { 0, 1, 2, 0, 2, 3 })
            m_List.IdxBuffer.push_back(index);
        m_List.CmdBuffer.push_back(command);
    }
    // The totals are filled in here, so call this after the last Add. The pointer is valid only as
    // long as this object.
    ImDrawData* Get()
    {
        m_Data.TotalVtxCount = m_List.VtxBuffer.Size;
        m_Data.TotalIdxCount = m_List.IdxBuffer.Size;
        return &m_Data;
    }

private:
    ImDrawList m_List;
    ImDrawList* m_Lists[1];
    ImDrawData m_Data;
};

TEST_F(ImGuiLayerTest, OnlyCommandsWithAKnownTextureAndAVisibleClipAreDrawn)
{
    Ref<Texture2D> white = Renderer::GetWhiteTexture();
    rhi::ITexture* texture = white->GetTexture();
    ImGuiRenderer::BeginTextureFrame();
    // This id belongs to the frame that the next BeginTextureFrame ends, so the renderer must no
    // longer accept it, although the texture itself still exists.
    const uint64_t stale = ImGuiRenderer::GetFrameTextureID(texture);
    ImGuiRenderer::BeginTextureFrame();
    const uint64_t id = ImGuiRenderer::GetFrameTextureID(texture);
    EXPECT_EQ(ImGuiRenderer::GetFrameTextureID(texture), id);
    EXPECT_NE(id, stale) << "a new frame names its textures anew";
    EXPECT_GE(id & 0xFFFFFFFFu, ImGuiRenderer::FirstFrameTextureID);

    HandMadeDrawData drawData;
    drawData.Add(id);
    drawData.Add(stale);
    drawData.Add(77); // no persistent texture of that number
    drawData.Add(id, ImVec4(10.0f, 0.0f, 10.0f, 32.0f)); // zero width
    drawData.Add(id, ImVec4(70.0f, 0.0f, 90.0f, 32.0f)); // beyond the target
    // Of the five commands only the first has both a current id and a clip that overlaps the 64 by
    // 32 target. The skipped ones must not add binding sets either.
    const std::string trace = Render(drawData.Get());
    EXPECT_EQ(Occurrences(trace, "drawIndexed"), 1u) << trace;
    EXPECT_EQ(m_Layer.GetRenderer()->GetBindingSetCacheSize(), 1u);
}

TEST_F(ImGuiLayerTest, BuffersGrowWithHeadroomAndIdleBindingSetsAreDropped)
{
    rhi::ITexture* texture = Renderer::GetWhiteTexture()->GetTexture();
    ImGuiRenderer::BeginTextureFrame();
    const uint64_t id = ImGuiRenderer::GetFrameTextureID(texture);
    ImGuiRenderer& renderer = *m_Layer.GetRenderer();

    // 10 vertices give (10 + 5000) * 20 = 100200 bytes. The index buffer follows the same rule
    // with 6 indices of 2 bytes.
    HandMadeDrawData small(10);
    small.Add(id);
    Render(small.Get());
    EXPECT_EQ(renderer.GetVertexBufferSize(), 100200u);
    EXPECT_EQ(renderer.GetIndexBufferSize(), uint64_t(6 + 5000) * 2);

    // 5010 vertices fill the 100200 bytes to the last one, the largest draw that needs no new
    // buffer. There is no command in it, so the texture's binding set goes unused.
    HandMadeDrawData untextured(5010); // fits: the buffer stays
    Render(untextured.Get());
    EXPECT_EQ(renderer.GetVertexBufferSize(), 100200u);
    EXPECT_EQ(renderer.GetBindingSetCacheSize(), 1u) << "used one draw ago";

    // 10011 vertices need 200220 bytes, more than the buffer has, so it is made anew with room for
    // 15011.
    HandMadeDrawData large(10011);
    Render(large.Get());
    EXPECT_EQ(renderer.GetVertexBufferSize(), uint64_t(10011 + 5000) * 20);
    EXPECT_EQ(renderer.GetBindingSetCacheSize(), 1u) << "used two draws ago";
    // The set was last used by the first draw. It outlives the second and third and is dropped in
    // the fourth.
    Render(large.Get());
    EXPECT_EQ(renderer.GetBindingSetCacheSize(), 0u) << "idle for three draws";
}

// A layout saved at another scale, found in the working directory when the layer attaches.
TEST(ImGuiLayerStartupTest, ALayoutSavedAtAnotherScaleIsRescaledWhenLoaded)
{
    // The process id keeps test runs at the same time from sharing a directory.
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("tovin-imgui-ini-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the layer reads it.
    std::ofstream(directory / "imgui.ini")
        << "[Window][Panel]\nPos=10,20\nSize=100,50\n\n[DpiScale][Config]\nScale=1.0000\n";
    // The working directory belongs to the whole process, so it is remembered here and put back
    // once the layer has saved.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    {
        NullRendererScope core;
        // The window's scale is 2 and the file's is 1, so attaching alone must double the saved
        // size, with no scale event.
        ImGuiLayer layer { ImGuiLayerWindow { nullptr, 2.0f, 64, 32, 64 } };
        layer.OnAttach();
        const ImGuiWindowSettings* panel = ImGui::FindWindowSettings(ImHashStr("Panel"));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->Size.x, 200);
        EXPECT_EQ(panel->Size.y, 100);
        EXPECT_EQ(panel->Pos.x, 10) << "positions stay";
        layer.OnDetach(); // saves the layout
    }
    std::filesystem::current_path(previous);
    std::stringstream saved;
    // Read back before the directory is removed. The file must hold the new size together with the
    // new scale, or the next start would scale it again.
    saved << std::ifstream(directory / "imgui.ini").rdbuf();
    std::filesystem::remove_all(directory);
    EXPECT_NE(saved.str().find("Size=200,100"), std::string::npos) << saved.str();
    EXPECT_NE(saved.str().find("[DpiScale][Config]\nScale=2.0000\n"), std::string::npos) << saved.str();
}

} // namespace
} // namespace Tovin::Testing
