// The colour slots of each language: the theme key and fallback of every slot in reading order, the refresh
// that reads them while they are stale, and the slot each token kind is painted with.
#include <iostream>

#include "Highlight/Colours/ColorSlots.h"
#include "Highlight/Colours/ThemeColorReaders.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/CppHighlight.h"
#include "Highlight/Tokens/CssHighlight.h"
#include "Highlight/Tokens/HtmlHighlight.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/PythonHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"
#include "Settings/Settings.h"

namespace Kav {

namespace {

    // Any negative number would do: readColorSlots follows fallbackSlot from 0 upwards, so slot 0
    // can itself serve as a fallback and a negative one selects the entry's own colour.
    constexpr int Constant = -1;

    // Null settings give a null theme, which both refreshes below accept: the first passes it on
    // to its reader, the second turns to the built-in colours.
    const nlohmann::json* themeOf(const Settings* settings) { return settings ? currentTheme(*settings) : nullptr; }
    std::string themeNameOf(const Settings* settings) { return settings ? settings->getTheme() : std::string("default"); }

    // The refresh of a language with fallbacks: takes the stale flag at its start, so a raise while it reads is
    // kept for the next pass; an error outside the per-key readers leaves the flag raised.
    template <typename Highlight>
    void refreshWithFallbacks(Highlight& highlight, std::span<const ColorSlotRead> reads,
                              HighlightColor (*reader)(const nlohmann::json*, const std::string&, HighlightColor),
                              const char* errorPrefix)
    {
        // Every colouring pass comes through here, so the usual case is one atomic exchange and a
        // return. The theme is read again only after something has raised the flag.
        if (!highlight.themeColorsStale.exchange(false))
            return;
        try {
            const nlohmann::json* theme = themeOf(highlight.settings);
            // The colours go straight into the live slots, which is how a later entry can fall
            // back on one read earlier in the same pass. An error halfway leaves the entries
            // before it new and the rest as they were.
            readColorSlots(highlight.colors, reads,
                           [&](const char* key, HighlightColor fallback) { return reader(theme, key, fallback); });
        } catch (const std::exception& error) {
            // The raised flag does two things: the next pass reads the whole table again, and
            // applyGrowing, should its own pass fail, fills with white instead of a text slot that
            // may not have been read. The error stops here, so the current pass still paints with
            // the slots as they stand.
            highlight.themeColorsStale = true;
            std::cerr << errorPrefix << error.what() << std::endl;
        }
    }

    // The refresh of C++, Python and HTML: every slot its theme key, or that key's built-in colour.
    template <typename Highlight, size_t N>
    void refreshWithBuiltIns(Highlight& highlight, const std::array<std::pair<int, const char*>, N>& reads)
    {
        if (!highlight.themeColorsStale.exchange(false))
            return;
        const nlohmann::json* theme = themeOf(highlight.settings);
        const std::string name = themeNameOf(highlight.settings);
        // No entry depends on another here, so the order of the table does not matter. The theme
        // is tested at each slot, and without one the key alone decides the colour.
        for (const auto& [slot, key] : reads)
            highlight.colors[size_t(slot)] = theme ? themeColorOrBuiltIn(theme, name, key, highlight.reportedColors)
                                                   : builtInThemeColor(key);
    }

} // namespace

void CSharpHighlight::updateThemeColors()
{
    // The order matters: a slot named as a fallback must be read before the entries that name it,
    // or they would take its colour from the previous theme. With a theme that holds just "text"
    // and "keyword", a reader that returns the fallback gives primitive_type the keyword colour,
    // and class_name then gets the same colour through primitive_type. Comments do not follow the
    // text colour; they fall back to grey.
    static constexpr ColorSlotRead Reads[] = {
        { TextColor, "text", Constant, OpaqueWhite },          { KeywordColor, "keyword", TextColor, {} },
        { PrimitiveTypeColor, "primitive_type", KeywordColor, {} }, { StringColor, "string", TextColor, {} },
        { NumberColor, "number", TextColor, {} },                   { CommentColor, "comment", Constant, CommentGrey },
        { FunctionColor, "function", TextColor, {} },               { ClassNameColor, "class_name", PrimitiveTypeColor, {} },
        { DecoratorColor, "decorator", KeywordColor, {} },          { PreprocessorColor, "preprocessor", KeywordColor, {} },
        { OperatorColor, "operator", TextColor, {} },
    };
    refreshWithFallbacks(*this, Reads, themeColorOrDefault, "🔴 Error updating CSharp theme colors: ");
}

// KindColorTable calls this 65 times when a pass begins, for kinds 0 to 63 and once for -1, and
// not again for each token. So it must answer any number, which the default does with the text
// colour. A case for a kind of 64 or more would have no effect on painting, since the table gives
// all of those the answer for -1.
HighlightColor CSharpHighlight::colorOf(int32_t kind) const
{
    using namespace CSharpTokenKind;
    switch (kind) {
    case CSharpTokenKind::Keyword: return colors[KeywordColor];
    case CSharpTokenKind::PrimitiveType: return colors[PrimitiveTypeColor];
    case CSharpTokenKind::String: case VerbatimString: case InterpolatedString: case CharLiteral: return colors[StringColor];
    case CSharpTokenKind::Number: return colors[NumberColor];
    case CSharpTokenKind::Comment: case DocComment: return colors[CommentColor];
    case CSharpTokenKind::Preprocessor: return colors[PreprocessorColor];
    case CSharpTokenKind::Operator: return colors[OperatorColor];
    case CSharpTokenKind::Function: return colors[FunctionColor];
    case CSharpTokenKind::ClassName: case NamespaceName: return colors[ClassNameColor];
    // Attributes have no slot of their own name; the "decorator" theme key colours them, and the
    // keyword colour stands in for it.
    case Attribute: return colors[DecoratorColor];
    default: return colors[TextColor];
    }
}

void JavaHighlight::updateThemeColors()
{
    // Primitive types must come after keywords and class names after primitive types, because each
    // takes the colour just settled for the one before when its own key is absent. An entry moved
    // above its fallback would lag one theme behind.
    static constexpr ColorSlotRead Reads[] = {
        { TextColor, "text", Constant, OpaqueWhite },          { KeywordColor, "keyword", TextColor, {} },
        { PrimitiveTypeColor, "primitive_type", KeywordColor, {} }, { StringColor, "string", TextColor, {} },
        { NumberColor, "number", TextColor, {} },                   { CommentColor, "comment", Constant, CommentGrey },
        { FunctionColor, "function", TextColor, {} },               { ClassNameColor, "class_name", PrimitiveTypeColor, {} },
        { DecoratorColor, "decorator", KeywordColor, {} },          { OperatorColor, "operator", TextColor, {} },
    };
    refreshWithFallbacks(*this, Reads, themeColorOrFallback, "🔴 Error updating Java theme colors: ");
}

HighlightColor JavaHighlight::colorOf(int32_t kind) const
{
    using namespace JavaTokenKind;
    switch (kind) {
    case JavaTokenKind::Keyword: return colors[KeywordColor];
    case JavaTokenKind::PrimitiveType: return colors[PrimitiveTypeColor];
    case JavaTokenKind::String: case CharLiteral: return colors[StringColor];
    case JavaTokenKind::Number: return colors[NumberColor];
    case JavaTokenKind::Comment: return colors[CommentColor];
    case JavaTokenKind::Operator: return colors[OperatorColor];
    case JavaTokenKind::Function: return colors[FunctionColor];
    case JavaTokenKind::ClassName: return colors[ClassNameColor];
    // Annotations are coloured by the "decorator" key, so a theme without it shows them like
    // keywords.
    case Annotation: return colors[DecoratorColor];
    default: return colors[TextColor];
    }
}

void TsxHighlight::updateThemeColors()
{
    // The longest chain is class_name to type to keyword to text: a theme with only "text" set to
    // red turns all four red. Decorators fall back to the function colour here, not to the keyword
    // colour as in the C# and Java tables. Template and regex literals follow strings, so the
    // string entry has to stay above both.
    static constexpr ColorSlotRead Reads[] = {
        { TextColor, "text", Constant, OpaqueWhite },          { KeywordColor, "keyword", TextColor, {} },
        { TypeColor, "type", KeywordColor, {} },                    { StringColor, "string", TextColor, {} },
        { NumberColor, "number", TextColor, {} },                   { CommentColor, "comment", Constant, CommentGrey },
        { FunctionColor, "function", TextColor, {} },               { ClassNameColor, "class_name", TypeColor, {} },
        { DecoratorColor, "decorator", FunctionColor, {} },         { JsxTagColor, "jsx_tag", KeywordColor, {} },
        { JsxAttributeColor, "jsx_attribute", TextColor, {} },      { JsxTextColor, "jsx_text", TextColor, {} },
        { OperatorColor, "operator", TextColor, {} },               { TemplateLiteralColor, "template_literal", StringColor, {} },
        { RegexLiteralColor, "regex_literal", StringColor, {} },
    };
    refreshWithFallbacks(*this, Reads, themeColorOrFallback, "🔴 Error updating theme colors: ");
}

HighlightColor TsxHighlight::colorOf(int32_t kind) const
{
    using namespace TsxTokenKind;
    switch (kind) {
    case TsxTokenKind::Keyword: return colors[KeywordColor];
    case TsxTokenKind::Type: return colors[TypeColor];
    case TsxTokenKind::String: return colors[StringColor];
    case TsxTokenKind::TemplateLiteral: return colors[TemplateLiteralColor];
    case TsxTokenKind::Number: return colors[NumberColor];
    case TsxTokenKind::Comment: case MarkupComment: return colors[CommentColor];
    case TsxTokenKind::Operator: case OptionalChaining: return colors[OperatorColor];
    case TsxTokenKind::Function: return colors[FunctionColor];
    // Tag names are painted from the class name slot, so the "jsx_tag" key has no effect on them;
    // it colours the JsxTag kind alone.
    case TsxTokenKind::ClassName: case JsxTagName: return colors[ClassNameColor];
    case TsxTokenKind::Decorator: return colors[DecoratorColor];
    case TsxTokenKind::JsxTag: return colors[JsxTagColor];
    case TsxTokenKind::JsxAttribute: return colors[JsxAttributeColor];
    case TsxTokenKind::JsxText: return colors[JsxTextColor];
    case TsxTokenKind::RegexLiteral: return colors[RegexLiteralColor];
    default: return colors[TextColor];
    }
}

void CssHighlight::updateThemeColors()
{
    // The first six entries stand alone with white as their fallback, so a missing "comment" gives
    // white here rather than grey, and a missing "string" does not follow the text colour. Only
    // type and class_name form a chain: with "keyword" as the theme's one key, both take its
    // colour and the other five slots turn white.
    static constexpr ColorSlotRead Reads[] = {
        { KeywordColor, "keyword", Constant, OpaqueWhite }, { StringColor, "string", Constant, OpaqueWhite },
        { NumberColor, "number", Constant, OpaqueWhite },   { CommentColor, "comment", Constant, OpaqueWhite },
        { TextColor, "text", Constant, OpaqueWhite },       { FunctionColor, "function", Constant, OpaqueWhite },
        { TypeColor, "type", KeywordColor, {} },                 { ClassNameColor, "class_name", TypeColor, {} },
    };
    refreshWithFallbacks(*this, Reads, themeColorOrDefault, "🔴 Error updating CSS theme colors: ");
}

HighlightColor CssHighlight::colorOf(int32_t kind) const
{
    using namespace CssTokenKind;
    switch (kind) {
    case CssTokenKind::Comment: return colors[CommentColor];
    case AtRule: case PseudoSelector: return colors[KeywordColor];
    case TagSelector: case Property: return colors[TypeColor];
    case IdSelector: case CssTokenKind::Function: return colors[FunctionColor];
    case ClassSelector: return colors[ClassNameColor];
    case AttributeSelector: case CssTokenKind::String: return colors[StringColor];
    // Keyword values and colours share the number slot, so a theme cannot tell the three apart.
    case ValueKeyword: case CssTokenKind::Number: case Color: return colors[NumberColor];
    default: return colors[TextColor];
    }
}

// This refresh has its own body because one fallback is computed: the operator colour comes from
// the dimmed text colour, while a ColorSlotRead can name only a constant or another slot
// unchanged.
void JsxHighlight::updateThemeColors()
{
    if (!themeColorsStale.exchange(false))
        return;
    const nlohmann::json* theme = themeOf(settings);
    static constexpr std::pair<Slot, const char*> Plain[] = {
        { KeywordColor, "keyword" }, { StringColor, "string" }, { NumberColor, "number" },
        { CommentColor, "comment" }, { TextColor, "text" },     { FunctionColor, "function" },
    };
    // These six must be settled before the reads below, which use the text and function slots as
    // fallbacks. Each falls back to white by itself.
    for (const auto& [slot, key] : Plain)
        colors[slot] = themeColorQuiet(theme, key, OpaqueWhite);
    // The keys of the next two slots are spelled in camel case, unlike the "class_name" of the
    // other tables, so a theme needs both spellings to colour class names everywhere.
    colors[ClassNameColor] = themeColorQuiet(theme, "className", colors[TextColor]);
    colors[ReactHookColor] = themeColorQuiet(theme, "reactHook", colors[FunctionColor]);
    // Dimming applies to the fallback alone; an "operator" colour in the theme is used as it is.
    // With white text and no such key, operators become 0.8, 0.8, 0.8 with alpha still 1.
    colors[OperatorColor] = themeColorQuiet(theme, "operator", dimmed(colors[TextColor]));
    // No theme key is read for markup, so this colour stays the same under every theme.
    colors[MarkupColor] = { 1.0f, 0.7f, 0.75f, 1.0f };
}

HighlightColor JsxHighlight::colorOf(int32_t kind) const
{
    using namespace JsxTokenKind;
    switch (kind) {
    case JsxTokenKind::Function: return colors[FunctionColor];
    case JsxTokenKind::ClassName: return colors[ClassNameColor];
    case JsxTokenKind::Keyword: return colors[KeywordColor];
    case JsxTokenKind::String: case TemplateText: return colors[StringColor];
    // The marks that open and close a template hole are painted as operators, which sets them off
    // from the template text around them in the string colour.
    case TemplateHoleStart: case TemplateHoleEnd: case JsxTokenKind::Operator: case Paren: case Bracket: case Brace:
    case Colon: case Comma: case Dot: case Arrow:
        return colors[OperatorColor];
    case JsxTokenKind::Number: return colors[NumberColor];
    case JsxTokenKind::Comment: return colors[CommentColor];
    case JsxTokenKind::ReactHook: return colors[ReactHookColor];
    case JsxTokenKind::Markup: return colors[MarkupColor];
    default: return colors[TextColor];
    }
}

void CppHighlight::updateThemeColors()
{
    static constexpr std::array<std::pair<int, const char*>, 6> Reads { {
        { KeywordColor, "keyword" }, { StringColor, "string" }, { NumberColor, "number" },
        { CommentColor, "comment" }, { TextColor, "text" },     { FunctionColor, "function" },
    } };
    refreshWithBuiltIns(*this, Reads);
}

HighlightColor CppHighlight::colorOf(int32_t kind) const
{
    using namespace CppTokenKind;
    switch (kind) {
    case CppTokenKind::Keyword: return colors[KeywordColor];
    case CppTokenKind::String: return colors[StringColor];
    case CppTokenKind::Number: return colors[NumberColor];
    case CppTokenKind::Comment: return colors[CommentColor];
    // Operators have no slot; their colour is worked out from the text slot whenever a pass builds
    // its colour table, so it follows a theme change without an entry in Reads. A text red of 0.5
    // gives 0.4.
    case CppTokenKind::Operator: return dimmed(colors[TextColor]);
    case CppTokenKind::Function: case ScopeResolution: return colors[FunctionColor];
    default: return colors[TextColor];
    }
}

void PythonHighlight::updateThemeColors()
{
    static constexpr std::array<std::pair<int, const char*>, 6> Reads { {
        { KeywordColor, "keyword" }, { StringColor, "string" }, { NumberColor, "number" },
        { CommentColor, "comment" }, { TextColor, "text" },     { FunctionColor, "function" },
    } };
    refreshWithBuiltIns(*this, Reads);
}

HighlightColor PythonHighlight::colorOf(int32_t kind) const
{
    using namespace PythonTokenKind;
    switch (kind) {
    case PythonTokenKind::Keyword: case ClassKeyword: case Builtin: return colors[KeywordColor];
    case PythonTokenKind::String: return colors[StringColor];
    case PythonTokenKind::Number: return colors[NumberColor];
    case PythonTokenKind::Comment: return colors[CommentColor];
    case PythonTokenKind::Operator: return dimmed(colors[TextColor]);
    // The bare 19 shares this switch with the named kinds, so none of those listed may be given
    // that value: two equal case labels do not compile.
    case PythonTokenKind::Function: case Decorator: case 19: return colors[FunctionColor];
    default: return colors[TextColor];
    }
}

void HtmlHighlight::updateThemeColors()
{
    // Eleven slots draw on six keys: "keyword" fills three, "string", "number" and "function" two
    // each. Slots with the same key always get the same colour, so telling tags from script
    // keywords, for instance, takes a new key here, not a change in colorOf.
    static constexpr std::array<std::pair<int, const char*>, 11> Reads { {
        { TextColor, "text" },          { TagColor, "keyword" },         { AttributeColor, "function" },
        { ValueColor, "string" },       { StringColor, "string" },       { CommentColor, "comment" },
        { ScriptKeywordColor, "keyword" }, { ScriptNumberColor, "number" }, { StyleKeywordColor, "keyword" },
        { StyleNumberColor, "number" }, { StyleFunctionColor, "function" },
    } };
    refreshWithBuiltIns(*this, Reads);
}

HighlightColor HtmlHighlight::colorOf(int32_t kind) const
{
    using namespace HtmlTokenKind;
    switch (kind) {
    case TagName: case TagEnd: return colors[TagColor];
    case ScriptKeyword: case ScriptBrace: return colors[ScriptKeywordColor];
    case StyleProperty: case StyleBrace: return colors[StyleKeywordColor];
    // Script functions borrow the attribute slot, which is read from the "function" key. Giving
    // attributes another key would therefore recolour script functions too.
    case AttributeName: case ScriptFunction: return colors[AttributeColor];
    case StyleBang: return colors[StyleFunctionColor];
    case 4: case AttributeValue: return colors[ValueColor];
    case ScriptString: case StyleHexColor: return colors[StringColor];
    case HtmlTokenKind::Comment: case ScriptComment: case StyleComment: return colors[CommentColor];
    // Entities in the markup share the script number slot, so they change together with the
    // numbers in scripts.
    case Entity: case ScriptNumber: return colors[ScriptNumberColor];
    case StyleNumber: return colors[StyleNumberColor];
    case ScriptPunctuation: case StyleColon: case StyleSemicolon: case StyleAt: return dimmed(colors[TextColor]);
    default: return colors[TextColor];
    }
}

} // namespace Kav
