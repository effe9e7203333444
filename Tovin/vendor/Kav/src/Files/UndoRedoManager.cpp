#include "Files/UndoRedoManager.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Kav {

namespace {
    std::atomic<int32_t> s_NextUndoId = 1;
    constexpr size_t Block = 64;

    // Length of the common prefix of a and b, at most `limit`: whole blocks by memcmp, then bytes.
    size_t CommonPrefix(const char* a, const char* b, size_t limit)
    {
        size_t at = 0;
        while (at + Block <= limit && std::memcmp(a + at, b + at, Block) == 0)
            at += Block;
        while (at < limit && a[at] == b[at])
            ++at;
        return at;
    }

    // Length of the common suffix of a[0, aEnd) and b[0, bEnd), at most `limit`.
    size_t CommonSuffix(const char* a, size_t aEnd, const char* b, size_t bEnd, size_t limit)
    {
        size_t at = 0;
        while (at + Block <= limit && std::memcmp(a + aEnd - at - Block, b + bEnd - at - Block, Block) == 0)
            at += Block;
        while (at < limit && a[aEnd - at - 1] == b[bEnd - at - 1])
            ++at;
        return at;
    }
}

void UndoRedoManager::recordChange()
{
    const std::string& before = beforeText;
    const std::string& after = afterText;
    const size_t prefix = CommonPrefix(before.data(), after.data(), std::min(before.size(), after.size()));
    const size_t suffix = CommonSuffix(before.data(), before.size(), after.data(), after.size(),
                                       std::min(before.size(), after.size()) - prefix);
    const size_t beforeEnd = before.size() - suffix;
    const size_t afterEnd = after.size() - suffix;

    UndoEntry entry;
    entry.id = s_NextUndoId++;
    entry.start = uint32_t(prefix);
    entry.removedText = before.substr(prefix, beforeEnd - prefix);
    entry.insertedText = after.substr(prefix, afterEnd - prefix);
    entry.cursorBefore = cursorBefore;
    entry.cursorAfter = currentCursor;
    undoStack.push_back(std::move(entry));
    if (undoStack.size() > maxEntries)
        undoStack.erase(undoStack.begin(), undoStack.begin() + ptrdiff_t(undoStack.size() - maxEntries));
    // The after text becomes the base; its field is refilled before the next change is recorded.
    currentText = std::move(afterText);
    afterText.clear();
}

} // namespace Kav
