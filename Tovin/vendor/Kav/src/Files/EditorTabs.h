#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Kav {

class EditorAgent;
class FileServices;
class Settings;
struct EditorViewState;

struct TabInfo {
    std::string path;
    int32_t cursorPosition = 0;
    // The two leading floats of the editor's view state when the tab was left.
    std::array<float, 2> savedView {};
    bool isActive = false;
};

// The files open as tabs, in opening order, and which is active. Tabs are only added. The editor's
// user-interface thread only.
class EditorTabs {
public:
    EditorTabs(FileServices& fileServices, EditorAgent* agent, Settings& settings);

    // The tab naming the same file (weakly canonical form, the lexical form when that fails), or -1.
    int32_t findTab(const std::string& path) const;
    // Makes the file's tab active, adding it when needed; the leaving tab keeps the caret and view. An empty
    // path and "Terminal" change nothing.
    void activateTab(const std::string& path, int32_t caret, const EditorViewState& view);

    bool pendingFlag = false;
    bool selectionChanged = false;
    FileServices* fileServices;
    EditorAgent* agent;
    Settings* settings;
    std::vector<TabInfo> tabs;
    int32_t activeIndex = -1;
    int32_t reserved = 0;
    int32_t requestedIndex = -1;

private:
    void storeActive(int32_t caret, const EditorViewState& view);
};

} // namespace Kav
