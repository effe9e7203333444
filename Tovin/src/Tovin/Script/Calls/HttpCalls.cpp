#include "InternalCalls.g.h"
#include "Tovin/Net/Http/HttpClient.h"
#include "Tovin/Script/ScriptCall.h"

// Plain HTTP(S) requests for scripts; the text arguments stay the caller's.
namespace Tovin::InternalCalls {

namespace {

std::string ToText(const Brenn::String& text) { return text.IsNull() ? std::string() : std::string(text); }

} // namespace

Brenn::String Http_Get(Brenn::String url, Brenn::String headers)
{
    ScriptCall call("Http_Get");
    if (!call.NotNull(url, "url"))
        return {};
    return Brenn::String::New(HttpClient::Get(ToText(url), ToText(headers)));
}

Brenn::String Http_Post(Brenn::String url, Brenn::String body, Brenn::String headers)
{
    ScriptCall call("Http_Post");
    if (!call.NotNull(url, "url"))
        return {};
    return Brenn::String::New(HttpClient::Post(ToText(url), ToText(body), ToText(headers)));
}

} // namespace Tovin::InternalCalls
