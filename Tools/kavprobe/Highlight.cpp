// kavprobe highlight: the token dump of a hand-written tokenizer, or the colour runs of the tree-sitter
// highlighter, for one file.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Core/CurrentContext.h"
#include "Core/ResourceRoot.h"
#include "Highlight/Colours/SharedThemeColors.h"
#include "Highlight/Pipeline/EditorHighlight.h"
#include "Highlight/TreeSitter/TreeSitterHighlighter.h"
#include "Shell/KavContext.h"

namespace {

int HighlightUsage()
{
    std::cerr << "usage: kavprobe highlight (--dump [--write-golden] | --treesitter) [--as <.ext>] [--resources <dir>] "
                 "<file>\n";
    return 2;
}

// One "kind start length" line per token. The golden file and the printed dump both come from
// here, so they hold the same text.
std::string TokenDump(const Kav::TokenList& tokens)
{
    std::ostringstream out;
    for (const Kav::HighlightToken& token : tokens)
        out << token.kind << " " << token.start << " " << token.length << "\n";
    return out.str();
}

// The shared slot's name of a colour, or its four components.
std::string ColorName(const Kav::HighlightColor& color)
{
    // Indexed by table slot, so the names keep the table's order and need one entry for each of
    // its slots. When two slots hold the same colour, the first one's name is printed.
    static const char* Names[] = { "keyword", "string", "number", "comment", "text", "function", "type", "variable" };
    const Kav::SharedThemeColors::Table table = Kav::SharedThemeColors::table();
    for (size_t slot = 0; slot < table.size(); ++slot)
        if (table[slot] == color)
            return Names[slot];
    std::ostringstream out;
    out << color.r << "," << color.g << "," << color.b << "," << color.a;
    return out.str();
}

// Joins neighbouring equal colours into "start length colour" lines: the colours A A B give "0 2
// A" and "2 1 B", and no colours give an empty string.
std::string ColorRuns(const std::vector<Kav::HighlightColor>& colors)
{
    std::ostringstream out;
    for (size_t start = 0; start < colors.size();) {
        size_t end = start + 1;
        while (end < colors.size() && colors[end] == colors[start])
            ++end;
        out << start << " " << end - start << " " << ColorName(colors[start]) << "\n";
        start = end;
    }
    return out.str();
}

} // namespace

int Highlight(const std::vector<std::string>& args)
{
    bool dump = false, treesitter = false, writeGolden = false;
    std::string extension, resources, file;
    // An option without its value, an unknown "--" option and a second file name all reach the
    // last branch and end in the usage.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dump")
            dump = true;
        else if (args[i] == "--treesitter")
            treesitter = true;
        else if (args[i] == "--write-golden")
            writeGolden = true;
        else if (args[i] == "--as" && i + 1 < args.size())
            extension = args[++i];
        else if (args[i] == "--resources" && i + 1 < args.size())
            resources = args[++i];
        else if (file.empty() && !args[i].starts_with("--"))
            file = args[i];
        else
            return HighlightUsage();
    }
    // Equal flags mean that neither mode or both were asked for. A golden file holds tokens, so
    // --write-golden needs --dump.
    if (file.empty() || dump == treesitter || (writeGolden && !dump))
        return HighlightUsage();
    std::ifstream input(file, std::ios::binary);
    if (!input) {
        std::cerr << "kavprobe: cannot read '" << file << "'\n";
        return 1;
    }
    std::stringstream bytes;
    bytes << input.rdbuf();
    const std::string content = bytes.str();
    // A test fixture "sample.cpp.in" is taken by its real name.
    std::filesystem::path named = file;
    if (named.extension() == ".in")
        named.replace_extension();
    // --as replaces the extension alone; the golden file's name still comes from `named`.
    if (extension.empty())
        extension = named.extension().string();
    Kav::setCustomKavResourceRoot(resources.empty() ? std::string(TV_KAV_RESOURCE_DIR) : resources);

    Kav::KavContext context;
    Kav::SetCurrentContext(&context);
    context.ensureServicesInitialized();
    Kav::EditorHighlight highlighter(*context.getFileServices(), context.settings, context);
    int code = 0;
    if (treesitter) {
        Kav::SharedThemeColors::load(context.settings);
        // One colour per byte of the file, each starting as plain text, so bytes the highlighter
        // leaves alone print in the text colour. The theme is loaded first because that starting
        // colour is read from it.
        std::vector<Kav::HighlightColor> colors(content.size(), Kav::SharedThemeColors::get(Kav::SharedThemeColors::Text));
        Kav::TreeSitterHighlighter::highlight(content, colors, extension, context.settings, file, true);
        std::cout << ColorRuns(colors);
    } else {
        // The C++ tokenizer reports its progress on standard output; the dump is all this command prints there.
        std::streambuf* out = std::cout.rdbuf(nullptr);
        // Without a buffer the stream is in its bad state and discards what is written. The real
        // buffer has to be back before the dump or the "wrote" line is printed.
        const Kav::TokenList tokens = highlighter.tokenizeByExtension(extension, content);
        std::cout.rdbuf(out);
        std::cout.clear();
        // No tokens count as a missing tokenizer when the file has content; an empty file prints
        // an empty dump and exits with 0.
        if (tokens.empty() && !content.empty()) {
            std::cerr << "kavprobe: no tokenizer for '" << extension << "'\n";
            code = 1;
        } else if (writeGolden) {
            // "sample.cpp.in" gives "sample.cpp.tokens", and so does "sample.cpp"; an existing
            // file is replaced.
            const std::filesystem::path golden = named.string() + ".tokens";
            std::ofstream(golden, std::ios::binary) << TokenDump(tokens);
            std::cout << "wrote " << golden.string() << "\n";
        } else {
            std::cout << TokenDump(tokens);
        }
    }
    // The context lives in this stack frame, so the global pointer is cleared before it is
    // destroyed.
    Kav::SetCurrentContext(nullptr);
    return code;
}
