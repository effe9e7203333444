// The colouring drivers: tokenize the text from the start position, refresh the colour slots when stale and
// paint every token's bytes in its kind's slot. Each catches its own failures.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <limits>

#include "Highlight/Colours/ColorSlots.h"
#include "Highlight/Colours/PaintTokens.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/CppHighlight.h"
#include "Highlight/Tokens/CssHighlight.h"
#include "Highlight/Tokens/HtmlHighlight.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/PythonHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"

namespace Kav {

namespace {

    size_t offsetOf(int32_t startPos) { return startPos < 0 ? 0 : size_t(startPos); }

    // Tokenizes and paints through the tokenizer's colouring pass.
    template <typename Highlight>
    void paintText(Highlight& highlight, std::string_view text, TokenPainter& painter)
    {
        highlight.paintTokens(text, painter);
    }

    // A colour no slot takes: every slot is a constant or four numbers of a theme, and JSON holds no NaN.
    constexpr float NotANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr HighlightColor Unpainted { NotANumber, NotANumber, NotANumber, NotANumber };

    bool isUnpainted(const HighlightColor& color) { return std::memcmp(&color, &Unpainted, sizeof(color)) == 0; }

    // Where the tokens of a JSX pass that stopped short end: the same pass again over entries of the unpainted
    // colour (a failure stops it at the same place), up to its last painted entry. Only a pass whose tokens
    // stop short of the text's end (one that failed) comes here.
    size_t paintedReach(const JsxHighlight& highlight, std::string_view text, const KindColorTable& colors)
    {
        try {
            std::vector<HighlightColor> probe(text.size(), Unpainted);
            TokenPainter painter(probe, 0, colors);
            try {
                highlight.paintTokens(text, painter);
            } catch (...) {
                // It failed again where it did before; what it painted shows how far it went.
            }
            size_t reach = probe.size();
            while (reach > 0 && isUnpainted(probe[reach - 1]))
                --reach;
            return reach;
        } catch (...) {
            return 0; // no room for the probe: the text colour over the whole text, never the unpainted one
        }
    }

    void fillFrom(std::vector<HighlightColor>& buffer, size_t offset, HighlightColor color)
    {
        if (offset < buffer.size())
            std::fill(buffer.begin() + std::ptrdiff_t(offset), buffer.end(), color);
    }

    // The C#, CSS, Java and TSX form: the buffer grows to the content (transparent black), the slots are
    // refreshed once at the start of the pass, and a failure fills the rest of the buffer with the text slot
    // (white while the slots are still stale).
    template <typename Highlight>
    void applyGrowing(Highlight& highlight, const char* language, const std::string& content,
                      std::vector<HighlightColor>& buffer, int32_t startPos)
    {
        const size_t offset = offsetOf(startPos);
        try {
            if (buffer.size() < content.size())
                buffer.resize(content.size(), TransparentBlack);
            highlight.updateThemeColors();
            const KindColorTable colorOf([&](int32_t kind) { return highlight.colorOf(kind); });
            TokenPainter painter(buffer, offset, colorOf);
            paintText(highlight, textFrom(content, startPos), painter);
            return;
        } catch (const std::exception& error) {
            std::cerr << "🔴 Exception in " << language << " applyHighlighting: " << error.what() << std::endl;
        } catch (...) {
            std::cerr << "🔴 Unknown exception in " << language << " applyHighlighting" << std::endl;
        }
        fillFrom(buffer, offset, highlight.themeColorsStale ? OpaqueWhite : highlight.colors[Highlight::TextColor]);
    }

} // namespace

void CSharpHighlight::applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos)
{
    applyGrowing(*this, "CSharp", content, buffer, startPos);
}

void CssHighlight::applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos)
{
    applyGrowing(*this, "CSS", content, buffer, startPos);
}

void JavaHighlight::applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos)
{
    applyGrowing(*this, "Java", content, buffer, startPos);
}

void TsxHighlight::applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos)
{
    applyGrowing(*this, "TSX", content, buffer, startPos);
}

void CppHighlight::applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos)
{
    const size_t offset = offsetOf(startPos);
    const bool trace = traceWritten();
    if (trace)
        std::cout << "Entering C++ applyHighlighting, code length: " << content.size()
                  << ", colors size: " << buffer.size() << ", start_pos: " << startPos << std::endl;
    try {
        updateThemeColors();
        const KindColorTable colors([&](int32_t kind) { return colorOf(kind); });
        TokenPainter painter(buffer, offset, colors);
        const size_t made = paintTokens(textFrom(content, startPos), painter);
        if (trace) {
            std::cout << "After tokenize, tokens size: " << made << std::endl;
            std::cout << "Exiting C++ applyHighlighting, changed " << painter.written() << " color values" << std::endl;
        }
        return;
    } catch (const std::exception& error) {
        std::cerr << "🔴 Exception in C++ applyHighlighting: " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "🔴 Unknown exception in C++ applyHighlighting" << std::endl;
    }
    fillFrom(buffer, offset, OpaqueWhite);
}

void PythonHighlight::applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos)
{
    try {
        updateThemeColors();
        const KindColorTable colors([&](int32_t kind) { return colorOf(kind); });
        TokenPainter painter(buffer, offsetOf(startPos), colors);
        paintTokens(textFrom(content, startPos), painter);
    } catch (const std::exception& error) {
        std::cerr << "🔴 Exception in applyHighlighting: " << error.what() << std::endl;
    }
}

void HtmlHighlight::applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos)
{
    const size_t offset = offsetOf(startPos);
    try {
        updateThemeColors();
        const std::string_view text = textFrom(content, startPos);
        const KindColorTable colorOfKind([&](int32_t kind) { return colorOf(kind); });
        TokenPainter painter(buffer, offset, colorOfKind);
        paintTokens(text, painter);
    } catch (const std::exception& error) {
        std::cerr << "Exception in HTML applyHighlighting: " << error.what() << std::endl;
    }
}

void JsxHighlight::applyHighlighting(const std::string& content, std::vector<HighlightColor>& buffer, int32_t startPos)
{
    try {
        updateThemeColors();
        if (buffer.size() < content.size())
            buffer.resize(content.size(), colors[TextColor]);
        // The text colour under every byte no token covers, as if the buffer had been filled with it first.
        const size_t offset = std::min(offsetOf(startPos), content.size());
        std::fill(buffer.begin(), buffer.begin() + std::ptrdiff_t(offset), colors[TextColor]);
        const KindColorTable colorOfKind([&](int32_t kind) { return colorOf(kind); });
        const std::string_view text = textFrom(content, startPos);
        // The tokens follow one another from the first byte of the text on, without a gap: only the bytes after
        // the last (the rest of the text when the pass fails) are left to fill. The pass keeps no tally of where
        // its tokens end; the text's last entry holds a colour no slot takes until a token paints it.
        if (!text.empty())
            buffer[content.size() - 1] = Unpainted;
        TokenPainter painter(buffer, offset, colorOfKind);
        auto finish = [&] {
            if (text.empty() || !isUnpainted(buffer[content.size() - 1]))
                return;
            const size_t covered = offset + paintedReach(*this, text, colorOfKind);
            std::fill(buffer.begin() + std::ptrdiff_t(covered), buffer.begin() + std::ptrdiff_t(content.size()),
                      colors[TextColor]);
        };
        try {
            // Every token lies inside the text, so every one is painted.
            paintTokens(text, painter);
        } catch (...) {
            finish();
            throw;
        }
        finish();
    } catch (...) {
        // Colouring ends; the colours written so far stay.
    }
}

} // namespace Kav
