#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Core/HighlightColor.h"

namespace Kav {

// The open document. After every successful change of `content`, `colors` holds one colour per byte. The
// mutex guards both between the editor's thread and a highlight copy-back; it is held for nothing else.
struct DocumentState {
    std::string content;
    std::vector<HighlightColor> colors;
    std::mutex mutex;
};

// The caret as a byte offset into the content, and the selection.
struct CursorState {
    int32_t position = 0;
    int32_t selectionStart = 0;
    int32_t selectionEnd = 0;
    uint8_t selectionState = 0;
};

// The pending jump of an open-at-location, 0-based, taken up once the file is shown.
struct PendingJump {
    bool active = false;
    int32_t line = 0;
    int32_t column = 0;
};

// Scroll state of the text view. Opening a file zeroes the offsets, raises the first two flags and zeroes
// every field between `scrollToCursor` and the pending jump.
struct ScrollState {
    float scrollX = 0.0f;
    float scrollY = 0.0f;
    bool resetHorizontal = false;
    bool resetVertical = false;
    bool scrollToCursor = false;
    float targetScrollY = 0.0f;
    int32_t firstVisibleLine = 0;
    int32_t visibleLines = 0;
    PendingJump pendingJump;
};

// Per-frame flags of the text view.
struct EditorSignals {
    bool contentChanged = false;
    bool cursorMoved = false;
    bool selectionChanged = false;
    bool focusRequested = false;
    bool fileSwitched = false;
};

} // namespace Kav
