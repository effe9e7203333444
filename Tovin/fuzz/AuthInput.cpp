// What reaches the sign-in from outside: the browser's redirect URI, the token file read back at start,
// and the scripts' header text of the HTTP calls. The input's first byte picks the reader.
#include "Support/FuzzTarget.h"
#include "Tovin/Net/Http/HttpClient.h"
#include "Tovin/Net/Hub/Auth.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    if (input.empty())
        return;
    const std::string_view text = AsText(input.subspan(1));
    switch (input[0] % 3) {
        case 0: {
            std::string code, state;
            ParseRedirectUri(text, code, state);
            break;
        }
        case 1: {
            AuthTokens tokens;
            std::string reason;
            if (ParseTokenFile(text, tokens, reason)) {
                // What is read back writes back to the same set.
                AuthTokens again;
                ParseTokenFile(FormatTokenFile(tokens), again, reason);
            }
            break;
        }
        default: HttpClient::ParseHeaders(text); break;
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("redirect.txt", std::string(1, '\0') + "ruzivizovez://auth/callback?code=a%20b&state=ABCDEFGHIJKLMNOP#x");
    AuthTokens tokens{"acc", "ref\"q", "id\\t", "dev", "scope", 1700000000};
    seeds.Add("tokens.json", std::string(1, '\x01') + FormatTokenFile(tokens));
    seeds.Add("headers.txt", std::string(1, '\x02') + "X-One: 1\n\nX-Two: 2\r\n");
}

} // namespace Tovin::Fuzzing
