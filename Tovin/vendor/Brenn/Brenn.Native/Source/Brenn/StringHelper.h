#pragma once

#include <string>
#include <string_view>

// UTF-8 <-> UTF-16. Surrogate pairs are joined and split; an invalid sequence (a stray continuation
// byte, an overlong or truncated form, an unpaired surrogate) becomes U+FFFD.
namespace Brenn::StringHelper {

std::u16string ConvertUtf8ToWide(std::string_view text);
// Into `out`, which holds at least text.size() units (no sequence gives more units than bytes);
// returns the units written, without a terminator.
size_t ConvertUtf8ToWide(std::string_view text, char16_t* out);
std::string ConvertWideToUtf8(std::u16string_view text);

}
