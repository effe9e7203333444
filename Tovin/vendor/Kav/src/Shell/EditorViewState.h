#pragma once

#include <cstdint>
#include <functional>

namespace Kav {

// View values of the text window; the two leading floats are stored per tab.
struct EditorViewState {
    float scrollX = 0.0f;
    float scrollY = 0.0f;
    int32_t firstLine = 0;
    int32_t lastLine = 0;
    float lineHeight = 0.0f;
    // Installed by the editor context: whether the agent holds any edit waiting for approval.
    std::function<bool()> hasPendingAgentEdits;
};

} // namespace Kav
