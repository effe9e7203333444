/*
 * Checks that renderer startup derives its frames in flight from the swap chain's image count, and
 * that a count of zero ends the process.
 */
#include "Application/ApplicationTestSupport.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/Texture2D.h"

namespace Tovin::Testing {
namespace {

class ApplicationRendererTest : public ApplicationTest {
protected:
    void TearDown() override
    {
        // The count is static and would carry over into later tests, so it goes back to 3.
        CountingSwapChain::s_ImageCount = 3;
        ApplicationTest::TearDown();
    }
};

TEST_F(ApplicationRendererTest, FramesInFlightFollowTheSwapChainImages)
{
    struct Case {
        uint32_t images, frames;
    };
    // Two images lower the frames in flight to 2, while four images leave them at 3.
    for (const Case& c : { Case { 2, 2 }, Case { 4, 3 } }) {
        CountingSwapChain::s_ImageCount = c.images;
        TestApplication app(HeadlessSpecification(1));
        EXPECT_EQ(Renderer::GetConfig().FramesInFlight, c.frames) << c.images << " images";
        EXPECT_TRUE(Renderer::GetWhiteTexture());
    }
}

using ApplicationRendererDeathTest = ApplicationRendererTest;

TEST_F(ApplicationRendererDeathTest, NoSwapChainImagesIsFatal)
{
    EXPECT_EXIT(
        {
            CountingSwapChain::s_ImageCount = 0;
            TestApplication app(HeadlessSpecification(1));
        },
        testing::ExitedWithCode(1), "Verify Failed \\(Tovin/src/Tovin/Renderer/Renderer:[0-9]+\\) : Swap chain has no images; cannot start the renderer");
}

} // namespace
} // namespace Tovin::Testing
