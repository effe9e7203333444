#include <gtest/gtest.h>

#include "Highlight/Colours/SharedThemeColors.h"
#include "PipelineFixture.h"

namespace Kav::Testing {
namespace {

using PipelineLimitsTest = PipelineFixture;

// Past 100 MiB a document is filled with the text colour and never tokenized; exactly 100 MiB is coloured.
TEST_F(PipelineLimitsTest, DocumentsPastTheLimitStayInTheTextColour)
{
    open("a.cs", "class A {}");
    document.content.assign(EditorHighlight::MaxHighlightBytes + 1, 'x');
    document.colors.clear();
    highlighter->highlightContent(document, true, false);
    EXPECT_FALSE(highlighter->isHighlightInProgress());
    ASSERT_EQ(document.colors.size(), EditorHighlight::MaxHighlightBytes + 1);
    const HighlightColor text = SharedThemeColors::get(SharedThemeColors::Text);
    EXPECT_EQ(document.colors.front(), text);
    EXPECT_EQ(document.colors.back(), text);
}

} // namespace
} // namespace Kav::Testing
