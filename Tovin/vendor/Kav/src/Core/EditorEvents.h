#pragma once

#include <string>

#include "Core/EventSignal.h"

namespace Kav {

struct DocumentState;

// The editor's event bus: seventeen signals in a fixed order, four of them unnamed and unused.
struct EditorEvents {
    EventSignal<const std::string&, DocumentState&> fileOpened;
    EventSignal<> reserved2;
    EventSignal<> reserved3;
    EventSignal<DocumentState&> contentChanged;
    EventSignal<const std::string&> workspaceOpened;
    EventSignal<> settingsChanged;
    EventSignal<> toggleEditorFlag;
    EventSignal<float> agentViewRefresh;
    EventSignal<> reserved9;
    // Lines and columns are 1-based.
    EventSignal<const std::string&, int, int> openAtLocation;
    EventSignal<const std::string&, DocumentState&> fileLoaded;
    EventSignal<int> closePopups;
    EventSignal<> projectChanged;
    EventSignal<> reserved14;
    EventSignal<const std::string&> agentNotice;
    EventSignal<> explorerNotice;
    EventSignal<bool> modifiedStateChanged;
};

} // namespace Kav
