#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "HighlightFixtures.h"
#include "Highlight/Pipeline/EditorHighlight.h"
#include "Shell/KavContext.h"
#include "Shell/Services.h"
#include "Support/TestSupport.h"

namespace Kav::Testing {
namespace {

std::string Dump(const TokenList& tokens)
{
    std::ostringstream out;
    for (const HighlightToken& token : tokens)
        out << token.kind << " " << token.start << " " << token.length << "\n";
    return out.str();
}

// Each fixture under its real name, through the tokenizer its extension selects, against the dump it pins
// (regenerated on purpose only: kavprobe highlight --dump --write-golden <fixture>).
TEST(TokenizerGoldenTest, EveryFixtureMatchesItsDump)
{
    Tovin::Testing::TempDirectory scratch;
    KavContext context;
    context.ensureServicesInitialized();
    EditorHighlight highlighter(*context.getFileServices(), context.settings, context);
    for (const char* name : { "sample.cs", "sample.cpp", "sample.java", "sample.py", "sample.jsx", "sample.tsx",
                              "sample.css", "sample.html" }) {
        SCOPED_TRACE(name);
        const std::filesystem::path data = std::filesystem::path(TV_TEST_DATA_DIR);
        std::filesystem::copy_file(data / (std::string(name) + ".in"), scratch.Path() / name);
        const std::filesystem::path file = scratch.Path() / name;
        const std::string text = Tovin::Testing::ReadTextFile(file);
        testing::internal::CaptureStdout(); // the C++ tokenizer's progress lines
        const TokenList tokens = highlighter.tokenizeByExtension(file.extension().string(), text);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(TokensWellFormed(text, tokens));
        EXPECT_EQ(Dump(tokens), Tovin::Testing::ReadTextFile(data / (std::string(name) + ".tokens")));
    }
}

} // namespace
} // namespace Kav::Testing
