#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iostream>
#include <string_view>

#include "Highlight/Tokens/HighlightToken.h"

namespace Kav {

// The loop most tokenizers share, over a sink (Tokens/TokenSink.h, Colours/PaintSink.h): `step(pos)` lexes at
// `pos`, pushes its tokens to the sink and moves `pos`. A step that leaves `pos` where it was is followed by a
// one-byte token of `noProgressKind` (none when it is negative) and the position moves on by one, so every
// iteration moves. The cap (`capFactor` times the text's length) is a guard a correct tokenizer never reaches;
// reaching it writes `capMessage` to standard error and keeps the tokens so far. Each tokenizer runs it once for
// a token list and once for a colouring pass.
template <typename Sink, typename Step>
void runScanLoop(std::string_view text, Sink& sink, size_t capFactor, const char* capMessage, int32_t noProgressKind,
                 Step step)
{
    const size_t size = text.size();
    const size_t cap = capFactor * size;
    size_t pos = 0;
    for (size_t iterations = 0; pos < size; ++iterations) {
        if (iterations >= cap) [[unlikely]] {
            std::cerr << capMessage << std::endl;
            return;
        }
        const size_t before = pos;
        step(pos);
        if (pos == before) [[unlikely]] {
            if (noProgressKind >= 0)
                sink.push(noProgressKind, pos, 1);
            ++pos;
        }
    }
}

// The same loop for tokenizers whose steps never move `pos` back (C++, Python): every iteration moves on, so the
// count of iterations cannot pass the length of the text and needs no counting. A step that moves back would
// be the fault the cap guards against; it writes `capMessage` at once and keeps the tokens so far.
template <typename Sink, typename Step>
void runForwardScanLoop(std::string_view text, Sink& sink, const char* capMessage, int32_t noProgressKind, Step step)
{
    const size_t size = text.size();
    size_t pos = 0;
    while (pos < size) {
        const size_t before = pos;
        step(pos);
        if (pos <= before) [[unlikely]] {
            if (pos < before) {
                std::cerr << capMessage << std::endl;
                return;
            }
            if (noProgressKind >= 0)
                sink.push(noProgressKind, pos, 1);
            ++pos;
        }
    }
}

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

// runForwardScanLoop and catchTokenizerFailure around it, inlined into the tokenizer: through the shared loop
// (and the handler's body) the step is a closure of references called out of line, which reads the text, the
// sink and whatever else it captured through pointers at every token; here they stay the tokenizer's own
// locals. `noProgress(pos)` pushes the one-byte token that follows a step that did not move, and moves `pos`
// past it. False when a step threw (the loop that reached its cap returns true, as runForwardScanLoop returns).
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
