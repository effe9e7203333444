// A file opened in the embedded code editor and saved back: the binary test, the line endings and the size cap.
// A text file with one kind of line ending comes back byte for byte.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Core/EditorEvents.h"
#include "Files/FileExplorer.h"
#include "Settings/Settings.h"
#include "Shell/Services.h"
#include "Support/FuzzTarget.h"

namespace Tovin::Fuzzing {

namespace {
    std::string ReadBack(const std::filesystem::path& path)
    {
        std::ifstream stream(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    }

    // Every "\n" preceded by "\r", or no "\r\n" at all: saving restores exactly these bytes.
    bool OneKindOfLineEnding(std::string_view text)
    {
        if (text.size() < 2 || text.find("\r\n") == std::string_view::npos)
            return true;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
                return false;
        return true;
    }
}

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    const std::filesystem::path path = WriteScratchFile("document.txt", input);
    Kav::Settings settings;
    Kav::EditorEvents events;
    Kav::LSPServices lsp(settings, events, "");
    Kav::FileServices files(lsp, settings, events);
    Kav::FileExplorer& explorer = *files.getFileExplorer();
    Kav::DocumentState doc;
    Kav::CursorState cursor;
    Kav::ScrollState scroll;
    Kav::EditorSignals signals;
    bool opened = false;
    explorer.openFile(path.string(), cursor, doc, signals, scroll, [&] { opened = true; }, false);
    if (doc.colors.size() != doc.content.size() && opened)
        std::abort();
    if (!opened)
        return;
    explorer.hasUnsavedChanges = true;
    explorer.saveCurrentFile(doc);
    const std::string_view original = AsText(input);
    const bool truncated = original.size() > explorer.maxFileSize;
    if (!truncated && OneKindOfLineEnding(original) && ReadBack(path) != original)
        std::abort();
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("text.txt", "int main()\n{\n    return 0;\n}\n");
    seeds.Add("crlf.txt", "a\r\nb\r\nc\r\n");
    seeds.Add("mixed.txt", "a\r\nb\nc\rd");
    seeds.Add("bom.txt", "\xEF\xBB\xBFtext");
    seeds.Add("binary.bin", std::string_view("\0\1\2\3abcdefgh", 12));
}

} // namespace Tovin::Fuzzing
