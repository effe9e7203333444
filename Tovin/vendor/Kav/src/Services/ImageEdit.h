#pragma once

#include <functional>
#include <string>

namespace Kav {

// The client of the image model on the chat-completions service, made for one editImage call: sends the image
// with the prompt and saves the returned image beside it. Reports in text.
class ImageEdit {
public:
    using LogCallback = std::function<void(const std::string&)>;

    void setLogCallback(LogCallback callback) { log = std::move(callback); }
    std::string editImage(const std::string& imagePath, const std::string& prompt);

private:
    LogCallback log;
};

} // namespace Kav
