#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Highlight/Tokens/HighlightToken.h"
#include "Settings/Settings.h"

namespace Kav::Testing {

// A token as the text it covers and its kind, the form the case tables are written in.
using KindAndText = std::pair<int32_t, std::string>;

// The tokens of `tokens` over `text`, leaving out those of `skipKind` (whitespace) and empty ones.
std::vector<KindAndText> Significant(std::string_view text, const TokenList& tokens, int32_t skipKind = 0);

// Settings whose document holds one theme, current, with the given colour members.
Settings ThemedSettings(const nlohmann::json& theme, const std::string& name = "test");

// Every token in bounds, in order and without overlap.
::testing::AssertionResult TokensWellFormed(std::string_view text, const TokenList& tokens);

} // namespace Kav::Testing
