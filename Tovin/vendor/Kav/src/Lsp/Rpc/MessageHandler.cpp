/*
 * Dispatches JSON-RPC messages by their shape: one without a method is an answer, one with a
 * method and an id is a request, and one with a method alone is a notification. sendRequest stores
 * a promise under a fresh id and returns its future; handleResponse later finds the promise by
 * that id and settles it from the reading thread. The pending map is shared by both sides and
 * guarded by its mutex. The handler maps are read without a lock, which is why they must be filled
 * before reading starts.
 */
#include "Lsp/Rpc/MessageHandler.h"

#include <limits>
#include <stdexcept>

#include "Lsp/Rpc/Connection.h"
#include "Lsp/Rpc/Errors.h"

namespace lsp {

using nlohmann::json;

namespace {
    // A short view of a value for an error text.
    std::string Shown(const json& value)
    {
        // With the replace handler, invalid UTF-8 in the value cannot make dump throw while an
        // error text is being built.
        std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
        return text.size() > 64 ? text.substr(0, 64) + "..." : text;
    }

    // A code that is missing, not an integer or outside 32 bits, such as 3000000000, becomes
    // InternalError, so a malformed code still fails the request it answers.
    int32_t ErrorCode(const json& error)
    {
        auto code = error.find("code");
        if (code != error.end() && code->is_number_integer()) {
            const int64_t value = code->get<int64_t>();
            if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
                return int32_t(value);
        }
        return ErrorCodes::InternalError;
    }
}

MessageHandler::MessageHandler(Connection& connection) : m_Connection(connection) {}

// The pending promises go with the map: their futures end with a broken promise.
MessageHandler::~MessageHandler() = default;

void MessageHandler::processIncomingMessages() { processMessage(m_Connection.readMessage()); }

void MessageHandler::processMessage(const std::string& body)
{
    json message = json::parse(body);
    if (!message.is_object())
        throw std::runtime_error("message is not a JSON object: " + Shown(message));
    auto method = message.find("method");
    if (method == message.end()) {
        handleResponse(message);
        return;
    }
    if (!method->is_string())
        throw std::runtime_error("message method is not a string: " + Shown(*method));
    // This reference points into message, which has to stay alive and keep its method member until
    // the handler is done.
    const std::string& name = method->get_ref<const std::string&>();
    if (message.contains("id")) {
        handleRequest(message, name);
        return;
    }
    auto handler = m_Notifications.find(name);
    if (handler == m_Notifications.end())
        return; // a notification nobody asked for
    auto params = message.find("params");
    // Missing params are passed as an empty object, so a typed handler reports the member it lacks
    // instead of failing on null.
    handler->second(params == message.end() ? json::object() : *params);
}

void MessageHandler::handleRequest(const json& message, const std::string& method)
{
    // The const operator[] requires the key to exist; processMessage has checked that before
    // calling.
    const json& id = message["id"];
    if (!id.is_number_integer() && !id.is_string())
        throw std::runtime_error("request '" + method + "' with an id that is neither an integer nor a string: " + Shown(id));
    auto handler = m_Requests.find(method);
    if (handler == m_Requests.end()) {
        respondError(id, ErrorCodes::MethodNotFound, "Method not found: " + method);
        return;
    }
    auto params = message.find("params");
    json result;
    // The catch order matters, since the first two types also derive from std::exception. A
    // handler picks its own code by throwing ResponseError, and a JSON error, such as params
    // without a required member, is answered with InvalidParams.
    try {
        result = handler->second(params == message.end() ? json::object() : *params);
    } catch (const ResponseError& error) {
        respondError(id, error.code(), error.what());
        return;
    } catch (const json::exception& error) {
        respondError(id, ErrorCodes::InvalidParams, error.what());
        return;
    } catch (const std::exception& error) {
        respondError(id, ErrorCodes::InternalError, error.what());
        return;
    }
    // Sending stays outside the try block, so a failed write reaches the caller and does not
    // trigger a second answer to the same id.
    respond(id, std::move(result));
}

void MessageHandler::handleResponse(json& message)
{
    auto id = message.find("id");
    if (id == message.end())
        throw std::runtime_error("message without method and id: " + Shown(message));
    auto error = message.find("error");
    auto result = message.find("result");
    // An error that is not an object counts as absent, so an answer with "error": null and a
    // result is a success. Throwing here leaves the request pending, as its promise has not been
    // taken yet.
    if ((error == message.end() || !error->is_object()) && result == message.end())
        throw std::runtime_error("response without result or error: " + Shown(message));

    std::promise<Outcome> promise;
    {
        std::lock_guard lock(m_PendingMutex);
        // The ids sent are integers, so a string id such as "1" matches nothing.
        auto pending = id->is_number_integer() ? m_Pending.find(id->get<int64_t>()) : m_Pending.end();
        if (pending == m_Pending.end())
            throw std::runtime_error("response to no pending request, id " + Shown(*id));
        // Taking the promise out and erasing its entry under the lock means a second answer with
        // the same id finds nothing, and the promise can be settled after the lock is released.
        promise = std::move(pending->second);
        m_Pending.erase(pending);
    }
    Outcome outcome;
    if (error != message.end() && error->is_object()) {
        auto text = error->find("message");
        outcome.failed = true;
        outcome.code = ErrorCode(*error);
        outcome.message = text != error->end() && text->is_string() ? text->get<std::string>() : "";
    } else {
        outcome.result = std::move(*result);
    }
    promise.set_value(std::move(outcome));
}

void MessageHandler::respond(const json& id, json result)
{
    m_Connection.writeMessage({ { "jsonrpc", "2.0" }, { "id", id }, { "result", std::move(result) } });
}

void MessageHandler::respondError(const json& id, int32_t code, const std::string& text)
{
    m_Connection.writeMessage({ { "jsonrpc", "2.0" }, { "id", id }, { "error", { { "code", code }, { "message", text } } } });
}

std::pair<int64_t, MessageHandler::FutureRequestResult<json>> MessageHandler::sendRequest(const std::string& method,
                                                                                         std::optional<json> params)
{
    const int64_t id = m_NextId++;
    std::future<Outcome> future;
    {
        // The promise is registered before the message is written, because the answer may reach
        // the reading thread before writeMessage returns.
        std::lock_guard lock(m_PendingMutex);
        future = m_Pending[id].get_future();
    }
    json message = { { "jsonrpc", "2.0" }, { "id", id }, { "method", method } };
    if (params)
        message["params"] = std::move(*params);
    try {
        m_Connection.writeMessage(message);
    } catch (...) {
        // No answer is expected for a request that failed to go out, so its entry is removed
        // rather than left in the map for good.
        std::lock_guard lock(m_PendingMutex);
        m_Pending.erase(id);
        throw;
    }
    return { id, FutureRequestResult<json>(std::move(future)) };
}

void MessageHandler::sendNotification(const std::string& method, std::optional<json> params)
{
    json message = { { "jsonrpc", "2.0" }, { "method", method } };
    if (params)
        message["params"] = std::move(*params);
    m_Connection.writeMessage(message);
}

} // namespace lsp
