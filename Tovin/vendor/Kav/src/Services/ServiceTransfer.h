#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Kav::Services {

// One HTTPS transfer of the agent's service clients. Only https is spoken, for the first request and for
// every redirect, and the peer is always verified.
struct Transfer {
    enum class Kind { Get, PostJson, PostMultipart, Download };
    Kind kind = Kind::Get;
    std::string url;
    std::vector<std::string> headers; // whole lines, "Name: value"
    std::string body;                 // PostJson
    std::string filePath;             // PostMultipart: the file sent as the one part
    std::string fieldName;            // PostMultipart: the part's name
    long timeoutSeconds = 30;
    long maxRedirects = 0; // 0: a redirect is not followed
    uint64_t maxBytes = 0; // 0: no limit on the received bytes
};

struct TransferReply {
    enum class Outcome { Done, InitFailed, TransferFailed };
    Outcome outcome = Outcome::Done;
    long status = 0;
    std::string body;      // empty when the bytes went to a sink
    std::string error;     // libcurl's text for TransferFailed
    bool tooLarge = false; // the reply passed maxBytes; the transfer was stopped
};

// Takes the received bytes in place of the reply's body; false stops the transfer.
using BodySink = std::function<bool(const char* data, size_t size)>;

// Runs the transfer on the calling thread (or hands it to the hook, when one is set).
TransferReply perform(const Transfer& transfer, const BodySink& sink = {});

// Tests and fuzz targets: answers every transfer in perform's place, without a socket (null: libcurl again).
// A body it returns reaches the sink as the network's bytes would.
using TransferHook = std::function<TransferReply(const Transfer&)>;
void setTransferHook(TransferHook hook);

// The URL as the log shows it: without its query and fragment, which may carry signatures.
std::string withoutQuery(const std::string& url);

} // namespace Kav::Services
