#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kav {

// One recorded change: the smallest replaced span of the text before it.
struct UndoEntry {
    int32_t id = 0;
    uint32_t start = 0;
    std::string removedText;
    std::string insertedText;
    int32_t cursorBefore = 0;
    int32_t cursorAfter = 0;
};

// The undo history of one file, at most `maxEntries` changes, oldest first. The caller fills `beforeText`,
// `afterText` and the cursors, then records. One thread at a time.
class UndoRedoManager {
public:
    std::vector<UndoEntry> undoStack;
    std::vector<UndoEntry> redoStack;
    uint64_t maxEntries = 50;
    std::string currentText;
    std::string beforeText;
    std::string afterText;
    int32_t cursorBefore = 0;
    int32_t currentCursor = 0;
    bool changeOpen = false;
    uint64_t lastChangeTime = 0;

    // The common prefix is trimmed first, then the common suffix of what is left; ids come from one
    // process-wide counter starting at 1.
    void recordChange();
};

} // namespace Kav
