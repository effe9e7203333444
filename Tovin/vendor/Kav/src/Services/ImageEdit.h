#pragma once

#include <functional>
#include <string>

namespace Kav {

// The client of the image model on the chat-completions service, made for one editImage call: sends the image
// with the prompt and saves the returned image beside it. Reports in text. Only an image the reply carries as
// a PNG, JPEG or WebP data URL, or at an https address, is saved; the key reaches neither a log nor the result.
class ImageEdit {
public:
    using LogCallback = std::function<void(const std::string&)>;

    void setLogCallback(LogCallback callback) { progress = std::move(callback); }
    std::string editImage(const std::string& imagePath, const std::string& prompt);

    static std::string readFileBase64(const std::string& path);
    static std::string getMimeType(const std::string& path);
    static std::string base64Encode(const std::string& bytes);
    // Strict: whole groups of the standard alphabet, "=" only as the padding of the last group; a text that is
    // no such encoding decodes to "" and sets `valid` false.
    static std::string base64Decode(const std::string& text, bool* valid = nullptr);
    // The bytes of "data:image/{png|jpeg|webp};base64,..." (line breaks and blanks in the data ignored), with
    // the type in `mimeType`; "" for anything else.
    static std::string decodeDataUrl(const std::string& url, std::string* mimeType = nullptr);
    // The response body of a 2xx reply, else "" with the reason in the log (its status and size only).
    static std::string httpPostJson(const std::string& endpoint, const std::string& body, const std::string& apiKey);
    static std::string getApiKey();
    void log(const std::string& text);

    static constexpr const char* NoImage = "ERROR: the image service returned no image; nothing saved.";

private:
    // The image of the reply's URL and its type: a data URL decoded or an https address downloaded.
    bool fetchImage(const std::string& url, std::string& bytes, std::string& mimeType);

    LogCallback progress;
};

} // namespace Kav
