/*
 * Colours source text with Tree-sitter, one colour per byte, and reuses the previous pass when the
 * same file is highlighted again. A call picks a grammar and query file by extension, parses the
 * text (incrementally when a previous tree exists), paints the query's captures over the changed
 * lines and copies the result to the caller. The parser, previous tree, text, colours and compiled
 * queries live in one process-wide state behind a mutex, so calls run one at a time. The tree,
 * text and colours describe the same document and are dropped together when the path, grammar or
 * extension changes.
 */
#include "Highlight/TreeSitter/TreeSitterHighlighter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string_view>
#include <unistd.h>
#include <unordered_map>

#include <tree_sitter/api.h>

#include "Core/KavLog.h"
#include "Core/ResourceRoot.h"
#include "Highlight/Colours/SharedThemeColors.h"
#include "Highlight/TreeSitter/Grammars.h"

namespace Kav {

namespace {

    // Everything the lock guards.
    struct State {
        std::mutex mutex;
        TSParser* parser = nullptr;
        // Owned here and deleted by reset(); it is the tree of previousText under previousGrammar.
        TSTree* previousTree = nullptr;
        std::string previousText;
        const TSLanguage* previousGrammar = nullptr;
        std::string previousExtension;
        std::string lastPath;
        // Compiled queries by resolved file path, owned by the map until clearQueryCache() deletes
        // them.
        std::unordered_map<std::string, TSQuery*> queries;
        std::set<std::string> refusedGrammars;
        TreeSitterHighlighter::ParseRecord lastParse;
        // The colours of previousText, painted with previousTable and previousQuery: an incremental highlight
        // paints again only the lines its edit changed. Empty when there are none.
        std::vector<HighlightColor> previousColors;
        SharedThemeColors::Table previousTable {};
        const TSQuery* previousQuery = nullptr;
        // One bit per byte: a capture that is not weak starts there (reused between passes).
        std::vector<uint64_t> claimedStarts;

        // Forgets the previous document so that the next parse is a full one. The parser, the
        // queries and lastParse stay. previousTable may stay too, since without previousColors it
        // cannot lead to a partial repaint.
        void reset()
        {
            if (previousTree)
                ts_tree_delete(previousTree);
            previousTree = nullptr;
            previousText.clear();
            previousColors.clear();
            previousQuery = nullptr;
        }
    };

    State& state()
    {
        static State* s = new State(); // lives to process exit: a worker may still highlight at exit
        return *s;
    }

    void logError(const std::string& text)
    {
        if (KavLog::isEnabled())
            KavLog::write(3, "Editor", text);
    }

    bool opensForReading(const std::string& path) { return std::ifstream(path).is_open(); }

    // Compiles a query file once per resolved path. Failures return null and are not cached, so
    // the next highlight tries again, and a file repaired in the meantime is picked up. The caller
    // must not delete the result: the map owns it.
    TSQuery* loadQuery(State& s, const TSLanguage* grammar, const std::string& relativePath)
    {
        const std::string full = TreeSitterHighlighter::getQueriesPath(relativePath);
        if (auto cached = s.queries.find(full); cached != s.queries.end())
            return cached->second;
        std::ifstream file(full);
        if (!file.is_open()) {
            logError("Failed to open query file: " + full);
            return nullptr;
        }
        std::stringstream source;
        source << file.rdbuf();
        const std::string text = source.str();
        uint32_t errorOffset = 0;
        TSQueryError errorType = TSQueryErrorNone;
        TSQuery* query = ts_query_new(grammar, text.data(), uint32_t(text.size()), &errorOffset, &errorType);
        if (!query) {
            logError("Query error (" + std::to_string(int(errorType)) + ") at offset " + std::to_string(errorOffset));
            return nullptr;
        }
        s.queries.emplace(full, query);
        return query;
    }

    // The changed middle of two texts: the common prefix and, once a byte differs, the common suffix trimmed.
    TreeSitterHighlighter::ParseRecord editBetween(std::string_view old, std::string_view now)
    {
        // Equal texts are reported as wholly replaced, from 0 to their full sizes; highlight()
        // compares the texts itself and then paints nothing.
        TreeSitterHighlighter::ParseRecord edit { true, 0, uint32_t(old.size()), uint32_t(now.size()) };
        if (old == now)
            return edit;
        size_t start = 0;
        while (start < old.size() && start < now.size() && old[start] == now[start])
            ++start;
        size_t oldEnd = old.size(), newEnd = now.size();
        // Neither end may pass `start`, or a byte would count in both prefix and suffix. From
        // "abcab" to "abab" the prefix is 2, and the suffix stops at oldEnd 3 and newEnd 2: one
        // byte removed. If one text is a prefix of the other, there is no suffix to trim.
        if (start < old.size() && start < now.size())
            while (newEnd > start && oldEnd > start && old[oldEnd - 1] == now[newEnd - 1])
                --oldEnd, --newEnd;
        return { true, uint32_t(start), uint32_t(oldEnd), uint32_t(newEnd) };
    }

    // The parser's read callback. The text is contiguous, so everything from byteIndex on is
    // returned in one piece: offset 10 of 25 bytes gives 15. Zero bytes read tells the parser that
    // the input has ended.
    const char* readContent(void* payload, uint32_t byteIndex, TSPoint, uint32_t* bytesRead)
    {
        const std::string& content = *static_cast<const std::string*>(payload);
        if (byteIndex >= content.size()) {
            *bytesRead = 0;
            return "";
        }
        *bytesRead = uint32_t(content.size() - byteIndex);
        return content.data() + byteIndex;
    }

    // Maps a capture name to a theme slot by exact match, so a dotted name needs its own entry. A
    // name that is not listed takes the text colour.
    SharedThemeColors::Slot slotOfCapture(std::string_view name, bool& known)
    {
        using S = SharedThemeColors;
        static const std::unordered_map<std::string_view, S::Slot> Slots = {
            { "keyword", S::Keyword },   { "string", S::String },       { "number", S::Number },
            { "comment", S::Comment },   { "type", S::Type },           { "function", S::Function },
            { "variable", S::Variable }, { "tag", S::Type },            { "attribute", S::Number },
            { "property", S::Variable }, { "hook", S::Function },       { "variable.parameter", S::Variable },
            { "punctuation.special", S::String },                       { "constant.builtin", S::Number },
        };
        auto found = Slots.find(name);
        known = found != Slots.end();
        return known ? found->second : S::Text;
    }

    // Weak captures are the general ones that give way to a more specific capture starting at the
    // same byte. Unlisted names are not weak, so they claim their start although they paint in the
    // text colour.
    bool isWeakCapture(std::string_view name)
    {
        return name == "variable" || name == "property" || name == "variable.parameter";
    }

    // Paints the captures of `query` that meet the bytes [from, to) into `colors` (one per byte of `content`),
    // those bytes first taking the text colour; only bytes inside the range are written. Among captures at
    // one start, a weak one never paints over one that is not; otherwise the last capture wins.
    void applyCaptures(State& s, TSQuery* query, TSTree* tree, const std::string& content,
                       std::vector<HighlightColor>& colors, const SharedThemeColors::Table& table, uint32_t from,
                       uint32_t to)
    {
        if (from >= to)
            return;
        std::fill(colors.begin() + from, colors.begin() + to, table[SharedThemeColors::Text]);
        // Rounds up with room to spare, so even an offset equal to the content size has a bit: 100
        // bytes take 2 words, 128 take 3. All bits are cleared because claims hold for one pass
        // only.
        s.claimedStarts.assign((content.size() + 64) / 64, 0);
        const auto claimed = [&](uint32_t start) { return (s.claimedStarts[start / 64] >> (start % 64)) & 1; };
        // What each capture name of the query means, looked up once per pass rather than per capture.
        struct CaptureInfo {
            HighlightColor color;
            bool weak = false;
            bool type = false;
        };
        std::vector<CaptureInfo> captures(ts_query_capture_count(query));
        for (uint32_t id = 0; id < captures.size(); ++id) {
            uint32_t nameLength = 0;
            const char* nameData = ts_query_capture_name_for_id(query, id, &nameLength);
            const std::string_view name(nameData, nameLength);
            bool known = false;
            captures[id] = { table[slotOfCapture(name, known)], isWeakCapture(name), name == "type" };
        }
        TSQueryCursor* cursor = ts_query_cursor_new();
        // Limits the matches to those meeting the range, but their nodes may reach outside it,
        // hence the clipping further down.
        ts_query_cursor_set_byte_range(cursor, from, to);
        ts_query_cursor_exec(cursor, query, ts_tree_root_node(tree));
        const size_t length = content.size();
        TSQueryMatch match;
        while (ts_query_cursor_next_match(cursor, &match)) {
            for (uint16_t i = 0; i < match.capture_count; ++i) {
                const TSQueryCapture& capture = match.captures[i];
                const CaptureInfo& info = captures[capture.index];
                const uint32_t start = ts_node_start_byte(capture.node);
                const uint32_t end = ts_node_end_byte(capture.node);
                const bool weak = info.weak;
                // If a function capture claimed byte 40, a later variable capture starting there
                // is skipped. In the opposite order the function capture simply paints over the
                // variable.
                if (weak && start < length && claimed(start))
                    continue;
                HighlightColor color = info.color;
                // "void" captured as a type is shown as a keyword; the length test comes first, so
                // only four-byte nodes are compared.
                if (info.type && end - start == 4 && content.compare(start, 4, "void") == 0)
                    color = table[SharedThemeColors::Keyword];
                if (end <= length && start <= end && length > 0) {
                    // Clips the capture to the range: with from 10 and to 20, a node covering 5 to
                    // 12 paints bytes 10 and 11. Bytes outside keep the colours carried over from
                    // the previous pass.
                    const size_t begin = std::max<size_t>(std::min<size_t>(start, length - 1), from);
                    const size_t stop = std::min<size_t>(end, to);
                    for (size_t byte = begin; byte < stop; ++byte)
                        colors[byte] = color;
                }
                if (!weak && start < length)
                    s.claimedStarts[start / 64] |= uint64_t(1) << (start % 64);
            }
        }
        ts_query_cursor_delete(cursor);
    }

    // The start of the line holding `pos` and the end of the line holding `end - 1` (after its line feed).
    std::pair<uint32_t, uint32_t> wholeLines(const std::string& content, uint32_t pos, uint32_t end)
    {
        // Searching from pos - 1 makes a position already at a line start stay there, and the test
        // for 0 avoids wrapping below it. In "ab\ncd\nef", 4 and 5 widen to 3 and 6.
        const size_t lineStart = pos == 0 ? std::string::npos : content.rfind('\n', pos - 1);
        const uint32_t from = lineStart == std::string::npos ? 0 : uint32_t(lineStart + 1);
        const size_t lineEnd = end == 0 ? std::string::npos : content.find('\n', end - 1);
        const uint32_t to = lineEnd == std::string::npos ? uint32_t(content.size()) : uint32_t(lineEnd + 1);
        return { from, std::max(from, to) };
    }

    // Compares raw bytes; a difference only leads to a full repaint.
    bool sameTable(const SharedThemeColors::Table& a, const SharedThemeColors::Table& b)
    {
        return std::memcmp(a.data(), b.data(), sizeof(SharedThemeColors::Table)) == 0;
    }

} // namespace

// Matches the extension exactly, with its dot and its case, so ".CPP" finds no row. Without a
// grammar the query path is left empty, and highlight() returns before touching the caller's
// colours.
TreeSitterHighlighter::LanguageChoice TreeSitterHighlighter::selectLanguage(const std::string& extension)
{
    struct Row {
        std::initializer_list<std::string_view> extensions;
        const TSLanguage* (*grammar)();
        const char* file;
    };
    static const Row Rows[] = {
        { { ".c" }, Grammars::c, "c.scm" },
        { { ".cpp", ".h", ".hpp", ".mm", ".as", ".predefined" }, Grammars::cpp, "cpp.scm" },
        { { ".py" }, Grammars::python, "python.scm" },
        { { ".cs" }, Grammars::cSharp, "csharp.scm" },
        { { ".json" }, Grammars::json, "json.scm" },
        { { ".sh" }, Grammars::bash, "sh.scm" },
        { { ".toml" }, Grammars::toml, "toml.scm" },
        // YAML and the engine's own YAML documents.
        { { ".yaml", ".yml", ".tmaterial", ".tprefab", ".tscene", ".tpm", ".tanimgraph", ".tproj", ".tsmesh",
            ".tsoundc", ".tvr", ".tanim", ".tmesh", ".tsc", ".tspatconfig", ".auto" },
          Grammars::yaml, "yaml.scm" },
    };
    for (const Row& row : Rows)
        for (std::string_view candidate : row.extensions)
            if (extension == candidate) {
                const TSLanguage* grammar = row.grammar();
                return { grammar, grammar ? std::string("editor/queries/") + row.file : std::string() };
            }
    return {};
}

// Tries the resource root first and accepts it only if the file opens. The last resort is returned
// unchecked, so callers must handle a failed open, as loadQuery does.
std::string TreeSitterHighlighter::getQueriesPath(const std::string& relativePath)
{
    if (hasCustomKavResourceRoot() && KavLog::isEnabled())
        KavLog::write(1, "Editor", "Using custom resource path: " + getCustomKavResourceRoot());
    const std::string candidate = getKavResourceRoot() + "/" + relativePath;
    if (opensForReading(candidate))
        return candidate;
    char executable[260] = {};
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable));
    // readlink adds no terminating zero and cuts a long path short without an error, so a result
    // filling the whole buffer is rejected and the length bounds the string.
    if (length > 0 && size_t(length) < sizeof(executable)) {
        const std::string path(executable, size_t(length));
        const size_t slash = path.rfind('\\');
        if (slash != std::string::npos) {
            const std::string directory = path.substr(0, slash);
            const std::string beside = directory + "\\" + relativePath;
            if (opensForReading(beside))
                return beside;
            const size_t parent = directory.rfind('\\');
            if (parent != std::string::npos)
                return directory.substr(0, parent) + "\\" + relativePath;
        }
    }
    return "..\\" + relativePath;
}

// The early returns leave `colors` as the caller passed it. Only a call that gets a tree and a
// query writes colours, and it then sets every element.
void TreeSitterHighlighter::highlight(const std::string& content, std::vector<HighlightColor>& colors,
                                      const std::string& extension, const Settings& settings,
                                      const std::string& filePath, bool forceFullParse)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (content.empty()) {
        logError("No content to parse!");
        return;
    }
    if (filePath != s.lastPath) {
        s.reset();
        s.lastPath = filePath;
    }
    // Clearing the path as well makes the next call with a non-empty path start from nothing too.
    if (forceFullParse) {
        s.reset();
        s.lastPath.clear();
    }
    SharedThemeColors::load(settings);
    if (!s.parser) {
        s.parser = ts_parser_new();
        if (const TSLanguage* cpp = Grammars::cpp())
            ts_parser_set_language(s.parser, cpp);
    }
    const LanguageChoice choice = selectLanguage(extension);
    if (!choice.grammar)
        return;
    // A tree built by one grammar must not seed a parse with another. The extension is compared
    // too, so going from ".h" to ".cpp" starts afresh although both use the same grammar.
    if (choice.grammar != s.previousGrammar || extension != s.previousExtension) {
        s.reset();
        s.previousGrammar = choice.grammar;
        s.previousExtension = extension;
    }
    // Fails when the grammar's ABI version does not suit the linked library. The extension is
    // remembered on the first refusal, which keeps the message from repeating at every highlight.
    if (!ts_parser_set_language(s.parser, choice.grammar)) {
        if (s.refusedGrammars.insert(extension).second && KavLog::isEnabled())
            KavLog::write(3, "Editor", "Highlight: grammar for '" + extension + "' could not be loaded (ABI "
                                           + std::to_string(ts_language_version(choice.grammar)) + ")");
        return;
    }
    TSTree* tree = nullptr;
    // The bytes whose colours may differ from the previous pass's (all of them after a full parse).
    uint32_t changedFrom = 0, changedTo = uint32_t(content.size());
    bool partial = false;
    if (!s.previousText.empty() && s.previousTree) {
        const ParseRecord edit = editBetween(s.previousText, content);
        const TSInputEdit inputEdit { edit.start, edit.oldEnd, edit.newEnd, { 0, edit.start }, { 0, edit.oldEnd },
                                      { 0, edit.newEnd } };
        // The old tree must be moved to the new offsets before the parse, so that unchanged nodes
        // can be reused and the changed ranges below are in the new text's coordinates.
        ts_tree_edit(s.previousTree, &inputEdit);
        const TSInput input { const_cast<std::string*>(&content), readContent, TSInputEncodingUTF8 };
        tree = ts_parser_parse(s.parser, s.previousTree, input);
        s.lastParse = edit;
        // Old colours are usable only with one per byte of the old text. After a pass that found
        // no query there are none: the tree is still reused, but everything is painted.
        if (tree && s.previousColors.size() == s.previousText.size()) {
            // The edit's own bytes and every range whose syntax changed, on whole lines.
            changedFrom = edit.start;
            changedTo = edit.newEnd;
            uint32_t count = 0;
            TSRange* ranges = ts_tree_get_changed_ranges(s.previousTree, tree, &count);
            // The ranges merge into one span, gaps included: 10 to 20 and 400 to 410 give 10 to
            // 410.
            for (uint32_t i = 0; i < count; ++i) {
                changedFrom = std::min(changedFrom, ranges[i].start_byte);
                changedTo = std::max(changedTo, ranges[i].end_byte);
            }
            // The library allocates this array and leaves freeing it to the caller.
            free(ranges);
            changedTo = std::min(changedTo, uint32_t(content.size()));
            changedFrom = std::min(changedFrom, changedTo);
            if (changedTo > changedFrom)
                std::tie(changedFrom, changedTo) = wholeLines(content, changedFrom, changedTo);
            // The old colours move with the text after the edit.
            if (edit.newEnd > edit.oldEnd)
                s.previousColors.insert(s.previousColors.begin() + edit.oldEnd, edit.newEnd - edit.oldEnd, HighlightColor {});
            else
                s.previousColors.erase(s.previousColors.begin() + edit.newEnd, s.previousColors.begin() + edit.oldEnd);
            partial = true;
        }
    } else {
        tree = ts_parser_parse_string(s.parser, nullptr, content.data(), uint32_t(content.size()));
        s.lastParse = { false, 0, 0, uint32_t(content.size()) };
    }
    // The colours and the query must be taken out, and the texts compared, before reset() clears
    // them. The new tree is not in the state yet, so reset() deletes only the old one. If parsing
    // failed, the state stays empty and the next call parses in full.
    std::vector<HighlightColor> painted = std::move(s.previousColors);
    const TSQuery* paintedQuery = s.previousQuery;
    if (partial && s.previousText == content)
        changedFrom = changedTo = 0; // the same text parses to the same tree: nothing to paint again
    s.reset();
    if (!tree)
        return;
    s.previousTree = tree;
    s.previousText = content;
    TSQuery* query = loadQuery(s, choice.grammar, choice.queryPath);
    if (!query)
        return;
    const SharedThemeColors::Table table = SharedThemeColors::table();
    // Kept colours are valid only under the query and theme table that painted them; a change of
    // either repaints the whole text, even after an incremental parse.
    if (!partial || query != paintedQuery || !sameTable(table, s.previousTable)) {
        changedFrom = 0;
        changedTo = uint32_t(content.size());
    }
    painted.resize(content.size());
    applyCaptures(s, query, tree, content, painted, table, changedFrom, changedTo);
    // The caller's buffer may differ in length from the text: surplus colours are not copied, and
    // surplus elements take the text colour. The full set is kept for the next pass either way.
    const size_t shown = std::min(colors.size(), painted.size());
    std::copy(painted.begin(), painted.begin() + std::ptrdiff_t(shown), colors.begin());
    std::fill(colors.begin() + std::ptrdiff_t(shown), colors.end(), table[SharedThemeColors::Text]);
    s.previousColors = std::move(painted);
    s.previousTable = table;
    s.previousQuery = query;
}

void TreeSitterHighlighter::clearQueryCache()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Deleting the queries leaves previousQuery dangling, and a new query could get the same
    // address and pass for the old one. Dropping it with the colours forces a full repaint, while
    // the tree stays usable for an incremental parse.
    for (auto& [path, query] : s.queries)
        ts_query_delete(query);
    s.queries.clear();
    s.previousColors.clear();
    s.previousQuery = nullptr;
}

bool TreeSitterHighlighter::grammarsAvailable() { return Grammars::available(); }

// Returns a copy made under the lock. Calls that return before parsing leave the earlier record in
// place.
TreeSitterHighlighter::ParseRecord TreeSitterHighlighter::lastParse()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.lastParse;
}

} // namespace Kav
