/*
 * Tracks the open tabs by comparing files rather than path spellings, and moves the active mark
 * between them. Leaving a tab first stores its caret and scroll offsets, then the index moves on.
 */
#include "Files/EditorTabs.h"

#include <filesystem>

#include "Shell/EditorViewState.h"

namespace Kav {

namespace {
    // Used for comparison only, so that "./a.cpp" and "a.cpp" meet in one tab; the tab keeps the
    // path as it was given.
    std::string TabKey(const std::string& path)
    {
        std::error_code error;
        std::filesystem::path key = std::filesystem::weakly_canonical(path, error);
        if (error)
            key = std::filesystem::path(path).lexically_normal();
        return key.string();
    }
}

EditorTabs::EditorTabs(FileServices& files, EditorAgent* editorAgent, Settings& settingsRef)
    : fileServices(&files), agent(editorAgent), settings(&settingsRef)
{
}

int32_t EditorTabs::findTab(const std::string& path) const
{
    const std::string key = TabKey(path);
    for (size_t i = 0; i < tabs.size(); ++i)
        if (TabKey(tabs[i].path) == key)
            return int32_t(i);
    return -1;
}

void EditorTabs::storeActive(int32_t caret, const EditorViewState& view)
{
    // Before the first activation the index is -1 and there is nothing to store.
    if (activeIndex < 0 || activeIndex >= int32_t(tabs.size()))
        return;
    TabInfo& tab = tabs[size_t(activeIndex)];
    tab.cursorPosition = caret;
    tab.savedView = { view.scrollX, view.scrollY };
    tab.isActive = false;
}

void EditorTabs::activateTab(const std::string& path, int32_t caret, const EditorViewState& view)
{
    if (path.empty() || path == "Terminal")
        return;
    const int32_t index = findTab(path);
    if (index >= 0) {
        if (index != activeIndex) {
            // Must run before activeIndex changes, since it writes to the tab that index names.
            storeActive(caret, view);
            activeIndex = index;
            tabs[size_t(index)].isActive = true;
            requestedIndex = index;
        }
        selectionChanged = true;
        return;
    }
    storeActive(caret, view);
    tabs.push_back({ path, 0, { 0.0f, 0.0f }, true });
    // Taken after the push: with two tabs open, the new one gets index 2.
    activeIndex = requestedIndex = int32_t(tabs.size() - 1);
    selectionChanged = true;
}

} // namespace Kav
