// The replies of the agent's outside services as their readers see them, all over the same bytes: the
// fast-apply model's reply body (its merged file taken only when the reply says it finished), the model
// service's envelope and task status, the image model's reply and the data URL of its image.
#include <cstdlib>

#include "Agent/Tools/FastApplyReply.h"
#include "Services/ImageEdit.h"
#include "Services/ServiceReplies.h"
#include "Support/FuzzTarget.h"

namespace Tovin::Fuzzing {

namespace {
constexpr Kav::Services::EnvelopeTexts Texts { "empty", "api: ", "missing: ", "json: " };
}

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    const std::string body(AsText(input));
    std::string error;
    const std::string merged = Kav::MCP::ReadFastApplyReply(body, error);
    if (merged.empty() == error.empty())
        std::abort(); // exactly one of the merged file and the error

    std::string diagnostic;
    if (!Kav::Services::readEnvelope(body, "task_id", Texts, diagnostic).empty() && !diagnostic.empty())
        std::abort(); // a value and a diagnostic at once

    const Kav::Services::TaskStatus status = Kav::Services::readTaskStatus(body);
    if ((status.state == Kav::Services::TaskStatus::State::Failed) == status.error.empty())
        std::abort(); // a failure always says why, and only a failure
    if (status.state != Kav::Services::TaskStatus::State::Succeeded && !status.modelUrl.empty())
        std::abort();

    const Kav::Services::ImageReply image = Kav::Services::readImageReply(body);
    if (image.imageUrl.empty() == image.error.empty())
        std::abort(); // exactly one of the image and the error

    std::string type;
    const std::string decoded = Kav::ImageEdit::decodeDataUrl(body, &type);
    if (!decoded.empty() && type != "image/png" && type != "image/jpeg" && type != "image/webp")
        std::abort();
    bool valid = false;
    if (Kav::ImageEdit::base64Decode(Kav::ImageEdit::base64Encode(body), &valid) != body || !valid)
        std::abort(); // the encoding does not round-trip
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("merge.json", R"({"choices":[{"message":{"content":"int a;"},"finish_reason":"stop"}]})");
    seeds.Add("envelope.json", R"({"code":0,"data":{"task_id":"t-1","image_token":"tok"}})");
    seeds.Add("envelope-error.json", R"({"code":2001,"message":"no credit"})");
    seeds.Add("status.json", R"({"code":0,"data":{"status":"success","output":{"model":"https://a/b.glb","pbr_model":"x"}}})");
    seeds.Add("status-failed.json", R"({"data":{"status":"failed"}})");
    seeds.Add("image.json", R"({"choices":[{"message":{"images":[{"image_url":{"url":"data:image/png;base64,UE5H"}}]}}]})");
    seeds.Add("image-content.json",
              R"({"choices":[{"message":{"content":[{"type":"text","text":"t"},{"type":"image_url","image_url":{"url":"https://a/i.webp"}}]}}]})");
    seeds.Add("data-url.txt", "data:image/jpeg;base64,SlBF\r\nRzI=");
}

} // namespace Tovin::Fuzzing
