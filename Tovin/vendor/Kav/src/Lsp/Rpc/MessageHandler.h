#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <nlohmann/json.hpp>

#include "Lsp/Rpc/Errors.h"

namespace lsp {

class Connection;

// Sends requests and notifications over a connection, matches the answers to the pending requests and
// hands what the other side sends to the handlers added per method. Sending is safe from any thread; one
// thread reads (processIncomingMessages). Requests of the other side are answered on the reading thread.
class MessageHandler {
public:
    // What an answer settles a request with.
    struct Outcome {
        nlohmann::json result;
        bool failed = false;
        int32_t code = 0;
        std::string message;
    };

    // Holds the result, or the lsp::ResponseError of an error answer, which get() throws; a broken promise
    // when the handler is destroyed first. The error is made on the thread that asks for it, so no exception
    // object passes between the reading thread and the waiting one.
    template <typename Result>
    class FutureRequestResult {
    public:
        FutureRequestResult() = default;
        explicit FutureRequestResult(std::future<Outcome> future) : m_Future(std::move(future)) {}

        Result get()
        {
            Outcome outcome = m_Future.get();
            if (outcome.failed)
                throw ResponseError(outcome.code, outcome.message);
            return outcome.result.get<Result>();
        }
        template <typename Rep, typename Period>
        std::future_status wait_for(const std::chrono::duration<Rep, Period>& timeout) const
        {
            return m_Future.wait_for(timeout);
        }
        bool valid() const { return m_Future.valid(); }

    private:
        std::future<Outcome> m_Future;
    };
    using RequestHandler = std::function<nlohmann::json(const nlohmann::json& params)>;
    using NotificationHandler = std::function<void(const nlohmann::json& params)>;

    explicit MessageHandler(Connection& connection);
    ~MessageHandler();
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    // A handler for a method record (requests:: or notifications::, Messages.h): the params are read into
    // the record's Params before it runs. Add every handler before the first message is read.
    template <typename Method, typename Handler>
    MessageHandler& add(Handler handler)
    {
        if constexpr (Method::IsRequest) {
            m_Requests[Method::Method] = [handler = std::move(handler)](const nlohmann::json& params) {
                return nlohmann::json(handler(params.get<typename Method::Params>()));
            };
        } else {
            m_Notifications[Method::Method] = [handler = std::move(handler)](const nlohmann::json& params) {
                handler(params.get<typename Method::Params>());
            };
        }
        return *this;
    }

    // Reads one message and dispatches it. lsp::ConnectionError when the connection ends; any other
    // exception means this one message could not be handled and the next can be read.
    void processIncomingMessages();
    // Dispatches one message body.
    void processMessage(const std::string& body);

    // Sends under a fresh id; without params the message has none (as "shutdown" wants).
    std::pair<int64_t, FutureRequestResult<nlohmann::json>> sendRequest(const std::string& method,
                                                                         std::optional<nlohmann::json> params);
    void sendNotification(const std::string& method, std::optional<nlohmann::json> params);

private:
    void handleRequest(const nlohmann::json& message, const std::string& method);
    void handleResponse(nlohmann::json& message);
    void respond(const nlohmann::json& id, nlohmann::json result);
    void respondError(const nlohmann::json& id, int32_t code, const std::string& text);

    Connection& m_Connection;
    std::map<std::string, RequestHandler, std::less<>> m_Requests;
    std::map<std::string, NotificationHandler, std::less<>> m_Notifications;
    std::atomic<int64_t> m_NextId { 1 };
    std::mutex m_PendingMutex;
    std::unordered_map<int64_t, std::promise<Outcome>> m_Pending;
};

} // namespace lsp
