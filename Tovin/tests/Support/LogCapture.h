#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace spdlog { class logger; }

namespace Tovin::Testing {

// Routes the core and client loggers, and separately their console-feeding twins, into memory for its
// lifetime; the previous loggers come back after.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line so far, "<level>: [tag] text\n" each.
    std::string Text() const;
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
    // Blocks until a line holding the text was written (by any thread) or the limit passed; whether it was.
    bool WaitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(2)) const;
    // How often the text occurs so far (overlaps counted).
    size_t Count(const std::string& text) const;
    // What the console twins (user-facing messages) received, in the same form.
    std::string ConsoleText() const;
    size_t ConsoleCount(const std::string& text) const;
    void Clear();

private:
    struct State;
    std::unique_ptr<State> m_State;
};

} // namespace Tovin::Testing
