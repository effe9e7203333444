#include "Highlight/Tokens/HighlightToken.h"

namespace Kav {

int32_t lastNonWhitespaceToken(const TokenList& tokens)
{
    for (size_t i = tokens.size(); i > 0; --i)
        if (tokens[i - 1].kind != 0)
            return int32_t(i - 1);
    return -1;
}

} // namespace Kav
