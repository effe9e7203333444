#include <functional>

#include "RHIGPU/GpuFixture.h"

using namespace rhi;

namespace {

class CommandListStateTest : public Tovin::Testing::GpuTest {
protected:
    // A closed list that clears the texture and leaves it ready for sampling.
    CommandListHandle ClosedSampleList(ITexture* texture)
    {
        CommandListHandle list = m_Device->createCommandList();
        list->open();
        list->clearTextureFloat(texture, AllSubresourceSet, Color{1.f, 1.f, 1.f, 1.f});
        list->setTextureState(texture, AllSubresourceSet, ResourceStates::ShaderResource);
        list->close();
        return list;
    }
};

} // namespace

// A list's end states count from its submission on. One that never ran must leave the texture as the GPU has
// it (undefined): a later copy that started from the list's states would claim the shader-read layout, and
// the validation layer reports the image's real layout as UNDEFINED.
TEST_F(CommandListStateTest, AListThatNeverRanCommitsNoState)
{
    struct Case {
        const char* name;
        std::function<void(CommandListHandle&)> miss;
    };
    const Case cases[] = {
        {"refused with an open list beside it", [&](CommandListHandle& list) {
             CommandListHandle open = m_Device->createCommandList();
             open->open();
             ICommandList* lists[] = {list, open};
             EXPECT_EQ(m_Device->executeCommandLists(lists, 2), 0u);
             const std::vector<std::string> reports = TakeReports();
             ASSERT_EQ(reports.size(), 1u);
             EXPECT_NE(reports[0].find("list 1 of 2 is still open"), std::string::npos) << reports[0];
             open->close();
         }},
        {"destroyed unsubmitted", [&](CommandListHandle& list) { list = nullptr; }},
        {"opened again and submitted empty", [&](CommandListHandle& list) {
             list->open();
             list->close();
             ICommandList* lists[] = {list};
             m_Device->executeCommandLists(lists, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextureHandle texture = MakeTexture(Format::RGBA8_UNORM, 4, 4, "Never sampled");
        CommandListHandle list = ClosedSampleList(texture);
        c.miss(list);
        ReadBack(texture);
        EXPECT_TRUE(TakeReports().empty());
    }
}

// Lists submitted together commit in list order: the last one's state is what the next submission sees.
TEST_F(CommandListStateTest, ListsSubmittedTogetherCommitInListOrder)
{
    TextureHandle texture = MakeTexture(Format::RGBA8_UNORM, 4, 4, "Copied");
    CommandListHandle first = ClosedSampleList(texture);
    CommandListHandle second = m_Device->createCommandList();
    second->open();
    second->clearTextureFloat(texture, AllSubresourceSet, Color{0.f, 1.f, 0.f, 1.f});
    second->setTextureState(texture, AllSubresourceSet, ResourceStates::CopySource);
    second->close();
    ICommandList* lists[] = {first, second};
    EXPECT_NE(m_Device->executeCommandLists(lists, 2), 0u);
    m_Device->waitForIdle();
    const std::vector<uint8_t> green{0, 255, 0, 255};
    const std::vector<uint8_t> texels = ReadBack(texture);
    ASSERT_EQ(texels.size(), 64u);
    for (size_t i = 0; i < texels.size(); i += 4)
        EXPECT_EQ(std::vector<uint8_t>(texels.begin() + i, texels.begin() + i + 4), green) << i;
    EXPECT_TRUE(TakeReports().empty());
}
