/*
 * Turns the JSON replies of the model service and of the image model into plain texts and small
 * structs. The functions do no I/O and share no state, so a result depends on the body passed in
 * alone. Fields are looked up with checks first, and a value of the wrong type makes the JSON
 * library throw; the catch blocks turn that into a diagnostic, a warning or an error text. A
 * caller tells success from failure by those texts and by TaskStatus::state.
 */
#include "Services/ServiceReplies.h"

#include <nlohmann/json.hpp>

namespace Kav::Services {

using nlohmann::json;

namespace {

// The "url" text of an {"image_url": {"url": ...}} part, or "" when the part has none.
std::string ImageUrlOf(const json& part)
{
    if (!part.is_object() || !part.contains("image_url"))
        return {};
    const json& image = part.at("image_url");
    if (!image.is_object() || !image.contains("url"))
        return {};
    // Throws when "url" is not text. Both calls sit inside readImageReply's second try block,
    // which turns the exception into the reply's error.
    return image.at("url").get<std::string>();
}

} // namespace

std::string readEnvelope(const std::string& body, const char* member, const EnvelopeTexts& texts,
                         std::string& diagnostic)
{
    diagnostic.clear();
    if (body.empty()) {
        diagnostic = texts.emptyResponse;
        return {};
    }
    try {
        const json document = json::parse(body);
        // A reply without "code" passes as a success. A code of another type, such as the text
        // "0", throws and is reported with jsonErrorPrefix.
        if (document.is_object() && document.contains("code") && document.at("code").get<int64_t>() != 0) {
            const auto message = document.find("message");
            diagnostic = std::string(texts.apiErrorPrefix) +
                         (message == document.end() ? std::string("Unknown error") : message->get<std::string>());
            return {};
        }
        if (document.is_object() && document.contains("data")) {
            const json& data = document.at("data");
            // An empty member text is returned with an empty diagnostic, so an empty diagnostic
            // does not prove that the result holds anything.
            if (data.is_object() && data.contains(member))
                return data.at(member).get<std::string>();
        }
        diagnostic = std::string(texts.missingMemberPrefix) + std::to_string(body.size()) + " bytes";
    } catch (const json::exception& error) {
        diagnostic = std::string(texts.jsonErrorPrefix) + error.what();
    }
    return {};
}

TaskStatus readTaskStatus(const std::string& body)
{
    TaskStatus result;
    if (body.empty()) {
        result.warning = "Empty response when polling task status";
        return result;
    }
    try {
        const json document = json::parse(body);
        // Without "data" the result stays Running, unreported and without a warning, so a poller
        // simply asks again.
        if (!document.is_object() || !document.contains("data"))
            return result;
        const json& data = document.at("data");
        result.status = data.value("status", std::string()); // throws unless an object with a text or none
        // Set after the read above, so a status that throws is not reported.
        result.reported = true;
        if (result.status == "success") {
            const auto output = data.find("output");
            if (output != data.end() && output->is_object()) {
                // The first key present decides: "pbr_model" is read only when "model" is absent.
                // The URL is stored before the state changes, so a value that is no text throws
                // while the state is still Running.
                for (const char* key : { "model", "pbr_model" }) {
                    if (output->contains(key)) {
                        result.modelUrl = output->at(key).get<std::string>();
                        result.state = TaskStatus::State::Succeeded;
                        return result;
                    }
                }
            }
            result.state = TaskStatus::State::Failed;
            result.error = "Task succeeded but no model URL found in output";
        } else if (result.status == "failed" || result.status == "cancelled" || result.status == "unknown") {
            result.state = TaskStatus::State::Failed;
            result.error = "Task failed with status: " + result.status;
        }
    } catch (const json::exception& error) {
        // An unreadable reply does not end the task: Running keeps the poll loop going. The status
        // may already be reported by then, in which case the poller logs both it and the warning.
        result.state = TaskStatus::State::Running;
        result.modelUrl.clear();
        result.warning = std::string("JSON parse error while polling: ") + error.what();
    }
    return result;
}

ImageReply readImageReply(const std::string& body)
{
    ImageReply reply;
    json document;
    try {
        document = json::parse(body);
    } catch (const json::parse_error& error) {
        reply.error = std::string("Error: Failed to parse API response: ") + error.what();
        return reply;
    }
    // The presence of "error" is enough, even beside "choices". Without a message text the whole
    // value is quoted as JSON.
    if (document.is_object() && document.contains("error")) {
        const json& error = document.at("error");
        const bool hasMessage = error.is_object() && error.contains("message") && error.at("message").is_string();
        reply.error = "Error: API returned error: " + (hasMessage ? error.at("message").get<std::string>() : error.dump());
        return reply;
    }
    try {
        // empty() is true for null as well as for [], so both get this message. A non-empty value
        // that is no array throws at at(0) below.
        if (!document.is_object() || !document.contains("choices") || document.at("choices").empty()) {
            reply.error = "Error: No choices in API response";
            return reply;
        }
        const json& message = document.at("choices").at(0).at("message");
        if (message.is_object() && message.contains("images") && message.at("images").is_array() &&
            !message.at("images").empty())
            reply.imageUrl = ImageUrlOf(message.at("images").at(0));
        // The content parts are searched only when "images" gave no URL. The assignment inside the
        // condition stores each candidate, and a part without a URL leaves it empty, so the loop
        // moves on to the next.
        if (reply.imageUrl.empty() && message.is_object() && message.contains("content") &&
            message.at("content").is_array()) {
            for (const json& part : message.at("content")) {
                if (part.is_object() && part.contains("type") && part.at("type") == "image_url" &&
                    !(reply.imageUrl = ImageUrlOf(part)).empty())
                    break;
            }
        }
    } catch (const json::exception& error) {
        // Keeps the rule that a reply carries a URL or an error, not both.
        reply.imageUrl.clear();
        reply.error = std::string("Error: Failed to extract image from response: ") + error.what();
        return reply;
    }
    if (!reply.imageUrl.empty())
        return reply;
    // No image was found, so the model's own words, if any, become the error. Content that is an
    // array of parts or is absent throws here and leads to the general message.
    std::string text;
    try {
        text = document.at("choices").at(0).at("message").at("content").get<std::string>();
    } catch (const json::exception&) {
        // Content that is no text leaves nothing to quote.
    }
    reply.error = text.empty() ? "Error: No image found in API response" : "Error: Model did not generate an image. Response: " + text;
    return reply;
}

} // namespace Kav::Services
