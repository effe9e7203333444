#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Core/HighlightColor.h"

struct TSLanguage;
struct TSQuery;
struct TSTree;

namespace Kav {

class Settings;

// Colours a document with a tree-sitter grammar and the highlight query of its language
// ("editor/queries/<file>.scm" below the resource root). One process-wide service: one parser, the previous
// tree and text for incremental parses, and the compiled-query cache, all under one lock that
// every entry point takes; any thread.
class TreeSitterHighlighter {
public:
    struct LanguageChoice {
        const TSLanguage* grammar = nullptr;
        std::string queryPath; // "editor/queries/<file>.scm"; empty without a grammar
    };

    // The edit of the last parse: incremental with the changed range between the previous and the new text
    // (common prefix and suffix trimmed), or a full parse.
    struct ParseRecord {
        bool incremental = false;
        uint32_t start = 0;
        uint32_t oldEnd = 0;
        uint32_t newEnd = 0;
    };

    // `colors` holds one entry per byte of `content` and is never resized. An extension without a grammar,
    // a grammar the runtime cannot load, or a query that cannot be read or compiled leaves it untouched.
    static void highlight(const std::string& content, std::vector<HighlightColor>& colors, const std::string& extension,
                          const Settings& settings, const std::string& filePath, bool forceFullParse);

    // The extension (with its dot, compared exactly) to its grammar and query file.
    static LanguageChoice selectLanguage(const std::string& extension);
    // Where the query file of `relativePath` is opened: below the resource root when it opens there.
    static std::string getQueriesPath(const std::string& relativePath);
    // Frees every compiled query, so that the next highlight reads and compiles the files again.
    static void clearQueryCache();

    // Whether this build has the pinned grammars (the setup step could fetch them).
    static bool grammarsAvailable();
    static ParseRecord lastParse();
};

} // namespace Kav
