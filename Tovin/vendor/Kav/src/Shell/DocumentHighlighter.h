#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Kav {

struct DocumentState;
class FileServices;
class KavContext;
class Settings;

// What the editor asks of the highlighter that colours its document. The highlighting library installs the
// factory at start-up; without one the editor keeps the white colour buffer the file explorer writes.
class DocumentHighlighter {
public:
    using Factory = std::function<std::unique_ptr<DocumentHighlighter>(FileServices& fileServices, Settings& settings,
                                                                       KavContext& context)>;

    virtual ~DocumentHighlighter() = default;

    virtual void cancelPendingHighlight() = 0;
    virtual void highlightContent(DocumentState& document, bool fullReparse, bool synchronous) = 0;
    virtual void forceRehighlight(DocumentState& document) = 0;
    virtual void setTheme(const std::string& name) = 0;

    static void setFactory(Factory factory);
    static const Factory& factory();
};

} // namespace Kav
