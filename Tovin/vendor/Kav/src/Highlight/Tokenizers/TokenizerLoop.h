#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iostream>
#include <string_view>

#include "Highlight/Tokens/HighlightToken.h"

namespace Kav {

// Whether a trace line to standard output would be written: with no buffer (or a failed stream) nothing is,
// and the line is not formatted.
inline bool traceWritten() { return std::cout.rdbuf() != nullptr && std::cout.good(); }

// Runs `body` and reports an escaping exception as "<prefix><message>" or `unknownMessage` on standard error;
// the tokens gathered so far stay. Inlined into its caller, so that a sink that is a local there keeps its
// painting state in registers through the loop instead of reaching it through the body's captures.
template <typename Body>
[[gnu::always_inline]] inline void catchTokenizerFailure(const char* prefix, const char* unknownMessage, Body body)
{
    try {
        body();
    } catch (const std::exception& error) {
        std::cerr << prefix << error.what() << std::endl;
    } catch (...) {
        std::cerr << unknownMessage << std::endl;
    }
}

// The line of a loop that reached its cap, out of the loop's way.
[[gnu::cold, gnu::noinline]] inline void reportTokenizerCap(const char* capMessage)
{
    std::cerr << capMessage << std::endl;
}

// In a handler: reports the exception being handled as catchTokenizerFailure does.
[[gnu::cold, gnu::noinline]] inline void reportTokenizerFailure(const char* prefix, const char* unknownMessage)
{
    catchTokenizerFailure(prefix, unknownMessage, [] { throw; });
}

// The loop of the C#, C++, CSS, Java and Python tokenizers, with catchTokenizerFailure's handler around it,
// inlined into the tokenizer, so that the text, the sink and whatever else the step uses stay the tokenizer's
// own locals (a shared loop calls its step as a closure of references out of line, reading them through
// pointers at every token). `step(pos)` lexes at `pos`, pushes its tokens to the sink and moves `pos` on; a step that left
// `pos` where it was is followed by `noProgress(pos)`, which pushes the one-byte token that follows it and
// moves `pos` past it. The steps never move back, so the iterations cannot outnumber the bytes and need no
// counting: a step that moved back is the fault the cap guards against, and writes `capMessage` at once,
// keeping the tokens so far. False when a step threw; true otherwise, the cap included.
template <typename Step, typename NoProgress>
[[gnu::always_inline]] inline bool runInlineScanLoop(size_t size, const char* capMessage, const char* prefix,
                                                     const char* unknownMessage, Step step, NoProgress noProgress)
{
    try {
        size_t pos = 0;
        while (pos < size) {
            const size_t before = pos;
            step(pos);
            if (pos <= before) [[unlikely]] {
                if (pos < before) {
                    reportTokenizerCap(capMessage);
                    return true;
                }
                noProgress(pos);
            }
        }
    } catch (...) {
        reportTokenizerFailure(prefix, unknownMessage);
        return false;
    }
    return true;
}

} // namespace Kav
