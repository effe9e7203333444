/*
 * Builds pseudo-random value trees and converts bytes to and from hex text. The tree builder calls
 * itself with a shrinking depth until only scalars remain, and its random draws all come from the
 * caller's generator, so adding or moving a draw changes the values that follow it. The hex pair
 * shares one text form, two digits per byte with spaces between.
 */
#include "Support/GraphValueFixtures.h"

#include <cstdio>
#include <sstream>

namespace Tovin::Testing {

using GraphValue::Value;

namespace {
    Value RandomScalar(std::mt19937& random)
    {
        static const char* Words[] = { "alpha", "beta", "", "gamma", "alpha", "<root>", "δ" };
        switch (random() % 7) {
        case 0: return Value(bool(random() & 1));
        case 1: return Value(int32_t(random()));
        case 2: return Value(int64_t(uint64_t(random()) << 32 | random()));
        case 3: return Value(float(random() % 1000) / 8.0f);
        case 4: return Value(double(random()) / 3.0);
        case 5: return Value();
        default: return Value(Words[random() % 7]);
        }
    }
}

Value RandomGraphValue(std::mt19937& random, int depth)
{
    // At depth 0 nothing is drawn here and the scalar branch is taken, which ends the recursion.
    int choice = depth > 0 ? int(random() % 6) : 0;
    switch (choice) {
    case 1: {
        uint32_t count = random() % 5;
        return GraphValue::CreateVector<float>(count, [](uint32_t i) { return float(i) * 0.5f; });
    }
    case 2: {
        uint32_t count = 1 + random() % 4;
        int64_t base = random();
        return GraphValue::CreateArray(count, [base](uint32_t i) { return Value(base + i); });
    }
    case 3: {
        uint32_t count = random() % 5;
        return GraphValue::CreateArray(count, [&random, depth](uint32_t) { return RandomGraphValue(random, depth - 1); });
    }
    // Two of the six choices lead here, so objects come up twice as often as each kind of array.
    case 4:
    case 5: {
        Value object = GraphValue::CreateObject(random() % 2 ? "Obj" : "vec<3,float,0>");
        uint32_t count = random() % 5;
        for (uint32_t i = 0; i < count; ++i)
            object.AddMember("m" + std::to_string(i), RandomGraphValue(random, depth - 1));
        return object;
    }
    default: return RandomScalar(random);
    }
}

std::vector<uint8_t> ParseHex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    std::istringstream stream(text);
    std::string byte;
    // Splits on whitespace; std::stoul throws on a token that is not hex, and the cast keeps the
    // low eight bits.
    while (stream >> byte)
        bytes.push_back(uint8_t(std::stoul(byte, nullptr, 16)));
    return bytes;
}

std::string ToHex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    // Room for two digits, the space and the terminator.
    char digits[4];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof(digits), "%02X ", byte);
        text += digits;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

} // namespace Tovin::Testing
