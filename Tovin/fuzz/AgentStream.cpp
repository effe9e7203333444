// The agent's chat stream: server-sent event bytes from the chat service, split into writes anywhere, decoded
// line by line and assembled into the completion object and the tool calls.
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "Agent/Stream.h"
#include "Agent/StreamingContext.h"
#include "Support/FuzzTarget.h"

namespace Tovin::Fuzzing {

void Setup() {}

// The first byte chooses where the rest is split: a write ends wherever the running byte sum hits the seed's
// pattern, so the same stream is cut differently by different seeds.
void Run(std::span<const uint8_t> input)
{
    if (input.empty())
        return;
    const uint8_t seed = input[0];
    const std::string_view stream = AsText(input.subspan(1));

    Kav::StreamingContext context;
    size_t contentBytes = 0;
    context.onContent = [&](const std::string& text) { contentBytes += text.size(); };
    context.onReasoning = [&](const std::string& text) { contentBytes += text.size(); };
    context.onComplete = [&](const nlohmann::json& completion) {
        const nlohmann::json& choices = completion.value("choices", nlohmann::json::array());
        for (const nlohmann::json& choice : choices) {
            if (choice.is_object() && choice.contains("message") && choice["message"].is_object() &&
                choice["message"].contains("tool_calls") &&
                choice["message"]["tool_calls"].size() > size_t(Kav::StreamingContext::MaxToolCallIndex) + 1)
                std::abort(); // the tool-call array grew past its bound
        }
    };
    size_t start = 0;
    unsigned sum = 0;
    for (size_t i = 0; i < stream.size(); ++i) {
        sum += uint8_t(stream[i]);
        if (seed == 0 || (sum + i) % (seed | 1u) == 0) {
            const size_t length = i + 1 - start;
            if (Kav::OpenRouter::WriteDataStreamWithResponse(stream.data() + start, 1, length, &context) != length)
                return;
            start = i + 1;
        }
    }
    Kav::OpenRouter::WriteDataStreamWithResponse(stream.data() + start, 1, stream.size() - start, &context);
}

void WriteSeeds(SeedWriter& seeds)
{
    const std::string content = "data: {\"id\":\"g\",\"choices\":[{\"index\":0,\"delta\":{\"content\":\"Hel\"}}]}\r\n\r\n"
                                "data: {\"choices\":[{\"delta\":{\"content\":\"lo\",\"reasoning\":\"r\"},\"finish_reason\":\"stop\"}]}\n\n"
                                "data:[DONE]\n\n";
    seeds.Add("content.sse", std::string(1, char(7)) + content);
    const std::string tools =
        "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"id\":\"c1\",\"type\":\"function\","
        "\"function\":{\"name\":\"readFile\",\"arguments\":\"{\\\"p\"}}]}}]}\n\n"
        "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"arguments\":\"\\\":1}\"}}]}}]}\n\n"
        "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":2147483647}]}}]}\n\n"
        "data: {\"choices\":[{\"delta\":{\"reasoning_details\":[{\"type\":\"reasoning.text\",\"text\":\"t\"}]},"
        "\"finish_reason\":\"tool_calls\"}],\"usage\":{\"total_tokens\":3}}\n\n"
        "data: [DONE]\n\n";
    seeds.Add("tools.sse", std::string(1, char(3)) + tools);
    seeds.Add("noise.sse", std::string(1, char(0)) + ": comment\nevent: x\ndata: [1,2]\ndata: {\"choices\":7}\ndata: {bad\n");
}

} // namespace Tovin::Fuzzing
