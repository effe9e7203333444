#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Kav {

struct EditorEvents;
struct KavCallbacks;
class FileServices;
class LSPServices;
class Settings;

// What the editor's services ask of the AI agent. The agent library installs the factory at start-up; without
// one the context holds no agent, nothing is ever pending and no conversation is loaded.
class EditorAgent {
public:
    using Factory = std::function<std::unique_ptr<EditorAgent>(Settings& settings, FileServices& fileServices,
                                                               LSPServices& lspServices, KavCallbacks& callbacks,
                                                               EditorEvents& events)>;

    virtual ~EditorAgent() = default;

    // Whether any edit waits for the user's approval, and whether one of exactly that path does.
    virtual bool hasPendingEdits() = 0;
    virtual bool hasPendingEdit(const std::string& path) = 0;
    virtual void loadLatestConversation() = 0;

    static void setFactory(Factory factory);
    static const Factory& factory();
};

} // namespace Kav
