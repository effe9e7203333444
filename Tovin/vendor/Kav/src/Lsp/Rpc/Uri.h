#pragma once

#include <string>

namespace lsp {

// "file://" and the absolute path with every byte outside the unreserved set of RFC 3986 and "/"
// percent-encoded: "/w/a b.cpp" -> "file:///w/a%20b.cpp".
std::string FileUriFromPath(const std::string& path);
// The path of a URI ("scheme://authority/path"), percent-escapes decoded; a malformed escape stays as it is.
std::string PathFromUri(const std::string& uri);

} // namespace lsp
