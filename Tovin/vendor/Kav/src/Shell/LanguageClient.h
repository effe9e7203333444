#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Kav {

struct DocumentState;
class KeyBindings;
class LSPServices;
class Settings;

// What the editor asks of its language-server client. The language-server library installs the factory at
// start-up; without one LSPServices::getClient answers null and the editor works without a server.
class LanguageClient {
public:
    using Factory = std::function<std::unique_ptr<LanguageClient>(Settings& settings, const std::string& workspacePath,
                                                                  KeyBindings* keyBindings, LSPServices& services)>;

    virtual ~LanguageClient() = default;

    // True when a server runs for the workspace, already or from now on.
    virtual bool initializeForFile(const std::string& path) = 0;
    // Whether the server of the last initialized file finished its handshake.
    virtual bool isServerReady() const = 0;
    virtual void didOpen(const std::string& path, DocumentState& document) = 0;
    virtual void didClose(const std::string& path) = 0;
    virtual void didChange(const std::string& path, DocumentState& document) = 0;
    virtual void notifyProjectChanges() = 0;

    static void setFactory(Factory factory);
    static const Factory& factory();
};

} // namespace Kav
