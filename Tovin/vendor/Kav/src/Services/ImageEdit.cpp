/*
 * Sends an image and a prompt to a chat endpoint and saves the image from the reply beside the
 * source file. editImage drives the steps: it encodes the file as a data URL, posts the request,
 * lets readImageReply pick out the image address, fetches or decodes that image and writes it
 * under a newly claimed name. The helpers report failure as an empty string or false, and
 * editImage turns that into a text for the caller. Steps logged through log also reach the
 * progress callback, while Write goes to the log alone.
 */
#include "Services/ImageEdit.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Agent/ChatConfig.h"
#include "Core/KavLog.h"
#include "Services/FreeFile.h"
#include "Services/ServiceReplies.h"
#include "Services/ServiceTransfer.h"

namespace Kav {

namespace fs = std::filesystem;

namespace {

constexpr const char* Tag = "MCP";
constexpr const char* DefaultEndpoint = "https://openrouter.ai/api/v1/chat/completions";
constexpr const char* Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// 1 GiB, the limit handed to the image download.
constexpr uint64_t MaxImageBytes = uint64_t(1) << 30;

void Write(int level, const std::string& text)
{
    if (KavLog::isEnabled())
        KavLog::write(level, Tag, text);
}

int Sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // "=" ends up here too, so padding in a wrong place is refused like a foreign character.
    return -1;
}

// The type of an image by its first bytes, for an image fetched from an address.
std::string SniffedType(const std::string& bytes)
{
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return "image/png";
    if (bytes.starts_with("\xff\xd8\xff"))
        return "image/jpeg";
    // Bytes 4 to 7 hold the RIFF chunk size and are skipped. The length test comes first because
    // compare throws when position 8 lies beyond the end.
    if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.compare(8, 4, "WEBP") == 0)
        return "image/webp";
    return {};
}

std::string ExtensionOf(const std::string& mimeType)
{
    if (mimeType == "image/jpeg")
        return ".jpg";
    if (mimeType == "image/webp")
        return ".webp";
    return ".png";
}

} // namespace

// Judges by the extension alone, in either case; an unknown or missing one counts as PNG.
std::string ImageEdit::getMimeType(const std::string& path)
{
    std::string extension = fs::path(path).extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".jpg" || extension == ".jpeg")
        return "image/jpeg";
    if (extension == ".webp" || extension == ".gif" || extension == ".bmp")
        return "image/" + extension.substr(1);
    return "image/png";
}

std::string ImageEdit::base64Encode(const std::string& bytes)
{
    std::string text;
    // Each started group of three bytes gives four characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // The uint8_t step stops a negative char from filling the upper bits. "Ma" gives the group
        // 0x4D6100, whose sextets 19, 22 and 4 are "TWE", and the missing third byte becomes "=".
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (left > 1)
            group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (left > 2)
            group |= uint8_t(bytes[i + 2]);
        text += Alphabet[group >> 18];
        text += Alphabet[(group >> 12) & 63];
        text += left > 1 ? Alphabet[(group >> 6) & 63] : '=';
        text += left > 2 ? Alphabet[group & 63] : '=';
    }
    return text;
}

// Strict: the length must be a multiple of 4, and spaces or line breaks are refused. An empty text
// is valid and decodes to "", so only the valid flag tells it from a refusal.
std::string ImageEdit::base64Decode(const std::string& text, bool* valid)
{
    const auto refuse = [valid] {
        if (valid)
            *valid = false;
        return std::string();
    };
    if (text.size() % 4 != 0)
        return refuse();
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding counts only in the last group. "TWE=" has 1 and gives two bytes, "TQ==" has 2
        // and gives one; "=" followed by another character counts as none and fails in Sextet.
        const int padding = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
        // Zeroed, so padded places add no bits to the group.
        std::array<int, 4> values {};
        for (int k = 0; k < 4 - padding; ++k)
            if ((values[k] = Sextet(text[i + k])) < 0)
                return refuse();
        const uint32_t group = uint32_t(values[0]) << 18 | uint32_t(values[1]) << 12 | uint32_t(values[2]) << 6 | uint32_t(values[3]);
        bytes += char(group >> 16);
        if (padding < 2)
            bytes += char((group >> 8) & 255);
        if (padding < 1)
            bytes += char(group & 255);
    }
    if (valid)
        *valid = true;
    return bytes;
}

std::string ImageEdit::decodeDataUrl(const std::string& url, std::string* mimeType)
{
    static constexpr std::array Types { "image/png", "image/jpeg", "image/webp" };
    for (const char* type : Types) {
        const std::string prefix = std::string("data:") + type + ";base64,";
        if (!url.starts_with(prefix))
            continue;
        std::string data;
        data.reserve(url.size() - prefix.size());
        // Line breaks and spaces are removed first because base64Decode refuses them.
        for (size_t i = prefix.size(); i < url.size(); ++i)
            if (url[i] != '\n' && url[i] != '\r' && url[i] != ' ')
                data += url[i];
        bool valid = false;
        std::string bytes = base64Decode(data, &valid);
        if (!valid || bytes.empty())
            return {};
        // Written only on success; a failed decode leaves the caller's value alone.
        if (mimeType)
            *mimeType = type;
        return bytes;
    }
    return {};
}

std::string ImageEdit::readFileBase64(const std::string& path)
{
    // Opened at the end so that tellg gives the size; the seek below returns to the start before
    // reading.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return {};
    const std::streamoff size = file.tellg();
    if (size < 0)
        return {};
    file.seekg(0);
    std::string bytes(size_t(size), '\0');
    if (!file.read(bytes.data(), size))
        return {};
    // An empty file also yields "", so editImage reports it as unreadable.
    return base64Encode(bytes);
}

std::string ImageEdit::getApiKey() { return getChatApiConfig().apiKey; }

// Transfer errors, statuses outside 200 to 299 and an empty body all come back as "". The log gets
// the body's size, not its text.
std::string ImageEdit::httpPostJson(const std::string& endpoint, const std::string& body, const std::string& apiKey)
{
    Services::Transfer transfer;
    transfer.kind = Services::Transfer::Kind::PostJson;
    transfer.url = endpoint;
    transfer.headers = { "Content-Type: application/json", "Authorization: Bearer " + apiKey };
    transfer.body = body;
    transfer.timeoutSeconds = 180;
    Write(0, "POST " + Services::withoutQuery(endpoint));
    const Services::TransferReply reply = Services::perform(transfer);
    if (reply.outcome == Services::TransferReply::Outcome::InitFailed) {
        Write(3, "Failed to initialize CURL");
        return {};
    }
    if (reply.outcome == Services::TransferReply::Outcome::TransferFailed) {
        Write(3, "CURL error: " + reply.error);
        return {};
    }
    if (reply.status < 200 || reply.status > 299) {
        Write(3, "HTTP error " + std::to_string(reply.status) + ": " + std::to_string(reply.body.size()) + " bytes");
        return {};
    }
    return reply.body;
}

void ImageEdit::log(const std::string& text)
{
    Write(1, "ImageEdit: " + text);
    if (progress)
        progress(text);
}

// Accepts data URLs and https addresses and refuses other schemes. On true, bytes is not empty and
// mimeType is one of PNG, JPEG or WebP.
bool ImageEdit::fetchImage(const std::string& url, std::string& bytes, std::string& mimeType)
{
    if (url.starts_with("data:")) {
        bytes = decodeDataUrl(url, &mimeType);
        return !bytes.empty();
    }
    if (!url.starts_with("https://"))
        return false;
    Services::Transfer transfer;
    transfer.kind = Services::Transfer::Kind::Download;
    transfer.url = url;
    transfer.timeoutSeconds = 300;
    transfer.maxRedirects = 5;
    transfer.maxBytes = MaxImageBytes;
    Write(0, "Downloading edited image from: " + Services::withoutQuery(url));
    const Services::TransferReply reply = Services::perform(transfer);
    if (reply.outcome != Services::TransferReply::Outcome::Done || reply.status != 200) {
        Write(3, "Image download failed: " + (reply.error.empty() ? "HTTP " + std::to_string(reply.status) : reply.error));
        return false;
    }
    bytes = reply.body;
    // The type comes from the content, not from the address or a header, so an error page sent
    // with status 200 is refused.
    mimeType = SniffedType(bytes);
    return !mimeType.empty();
}

std::string ImageEdit::editImage(const std::string& imagePath, const std::string& prompt)
{
    if (!fs::exists(imagePath))
        return "Error: Image file not found: " + imagePath;
    const ChatApiConfig config = getChatApiConfig();
    if (config.apiKey.empty())
        return "Error: OpenRouter API key not configured";

    log("Encoding image...");
    const std::string encoded = readFileBase64(imagePath);
    if (encoded.empty())
        return "Error: Failed to read image file: " + imagePath;
    const std::string dataUrl = "data:" + getMimeType(imagePath) + ";base64," + encoded;
    log("Sending to GPT-5 Image for editing...");
    const nlohmann::json request = {
        { "model", "openai/gpt-5-image" },
        { "modalities", { "image", "text" } },
        { "messages",
          { { { "role", "user" },
              { "content",
                { { { "type", "text" }, { "text", prompt } },
                  { { "type", "image_url" }, { "image_url", { { "url", dataUrl } } } } } } } } },
    };
    const std::string body = request.dump();
    Write(0, "Sending image edit request (payload size: " + std::to_string(body.size()) + " bytes)");

    // The configured endpoint is used only when the configuration is valid; the key was already
    // required above in both cases.
    const std::string response = httpPostJson(config.valid ? config.endpoint : DefaultEndpoint, body, config.apiKey);
    if (response.empty())
        return "Error: No response from OpenRouter API (request may have timed out)";
    const Services::ImageReply reply = Services::readImageReply(response);
    // Passed on unchanged, with no "Error: " put in front here.
    if (!reply.error.empty())
        return reply.error;

    log("Decoding edited image...");
    std::string bytes, mimeType;
    if (!fetchImage(reply.imageUrl, bytes, mimeType))
        return NoImage;
    const fs::path source(imagePath);
    const std::string stem = source.stem().string();
    const std::string extension = ExtensionOf(mimeType);
    std::string error;
    // The number starts at 2: photo_edited.png, then photo_edited_2.png. The extension follows the
    // received type, so photo.jpg can lead to photo_edited.png.
    const fs::path output = Services::claimFreeFile(
        source.parent_path(),
        [&](int n) { return stem + "_edited" + (n == 0 ? std::string() : "_" + std::to_string(n + 1)) + extension; }, error);
    if (output.empty())
        return "Error: " + error;
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(bytes.data(), std::streamsize(bytes.size()))) {
        // The claim already created the file, so a failed write removes it rather than leave an
        // empty or partial image. The error_code overload keeps a failed removal from throwing in
        // place of the message.
        std::error_code ignored;
        file.close();
        fs::remove(output, ignored);
        return "Error: Failed to create output file: " + output.string();
    }
    file.close();
    log("Image saved to: " + output.string());
    return "Success: Edited image saved to " + output.string();
}

} // namespace Kav
