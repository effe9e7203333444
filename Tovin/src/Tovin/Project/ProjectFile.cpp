/*
 * Checks a listen address by letting inet_pton parse it, so host names and ports are refused.
 */
#include "Tovin/Project/ProjectFile.h"

#include <arpa/inet.h>

namespace Tovin {

bool ProjectFile::IsListenAddress(std::string_view text)
{
    const bool bracketed = text.size() >= 2 && text.front() == '[' && text.back() == ']';
    if (bracketed)
        text = text.substr(1, text.size() - 2);
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN)
        return false;
    const std::string host(text);
    unsigned char bytes[16];
    if (!bracketed && inet_pton(AF_INET, host.c_str(), bytes) == 1)
        return true;
    return inet_pton(AF_INET6, host.c_str(), bytes) == 1;
}

} // namespace Tovin
