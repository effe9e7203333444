#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "Files/DocumentState.h"
#include "Files/FileExplorer.h"
#include "Highlight/Pipeline/EditorHighlight.h"
#include "KavFixtures.h"
#include "Shell/KavContext.h"
#include "Shell/Services.h"

namespace Kav::Testing {

// An editor context whose file explorer opens files of a temporary workspace into one document, and the
// highlighter under test. "treesitter" is off unless a test turns it on.
class PipelineFixture : public ::testing::Test {
protected:
    PipelineFixture()
    {
        context.ensureServicesInitialized();
        context.settings.document = { { "treesitter", false } };
        highlighter = std::make_unique<EditorHighlight>(*context.getFileServices(), context.settings, context);
    }
    ~PipelineFixture() override { highlighter.reset(); }

    FileExplorer& explorer() { return *context.getFileServices()->getFileExplorer(); }

    // Writes the file and opens it into the document (its colour buffer white, one entry per byte).
    void open(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = root.directory.Path() / name;
        WriteBytes(path, text);
        explorer().openFile(path.string(), cursor, document, signals, scroll, {}, true);
    }

    // The task finishes on its own; waiting without cancelling keeps its result.
    void waitForTask()
    {
        for (int i = 0; i < 6000 && highlighter->isHighlightInProgress(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_FALSE(highlighter->isHighlightInProgress());
    }

    ResourceRootFixture root;
    KavContext context;
    std::unique_ptr<EditorHighlight> highlighter;
    DocumentState document;
    CursorState cursor;
    EditorSignals signals;
    ScrollState scroll;
};

} // namespace Kav::Testing
