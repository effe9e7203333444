/*
 * Converts absolute paths to file URIs and URIs back to paths, byte by byte, so multi-byte
 * characters pass through as separate escapes.
 */
#include "Lsp/Rpc/Uri.h"

namespace lsp {

namespace {
    bool IsUnreserved(unsigned char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_' || c == '~';
    }

    int HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }
}

std::string FileUriFromPath(const std::string& path)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + path.size());
    // The unsigned type keeps c >> 4 within 0 to 15: byte 0xC3 gives the digits 12 and 3, so
    // "%C3".
    for (unsigned char c : path) {
        if (IsUnreserved(c) || c == '/') {
            uri += char(c);
        } else {
            uri += '%';
            uri += Digits[c >> 4];
            uri += Digits[c & 15];
        }
    }
    return uri;
}

std::string PathFromUri(const std::string& uri)
{
    std::string::size_type start = 0;
    const auto scheme = uri.find("://");
    if (scheme != std::string::npos && uri.find_first_of("/?#") > scheme) {
        start = uri.find('/', scheme + 3);
        if (start == std::string::npos)
            return "";
    }
    // The query and fragment are cut before decoding, so an escaped "%3F" or "%23" stays part of
    // the path.
    const auto end = uri.find_first_of("?#", start);
    const std::string encoded = uri.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string path;
    path.reserve(encoded.size());
    for (size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 && HexValue(encoded[i + 2]) >= 0) {
            path += char(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
            i += 2;
        } else {
            path += encoded[i];
        }
    }
    return path;
}

} // namespace lsp
