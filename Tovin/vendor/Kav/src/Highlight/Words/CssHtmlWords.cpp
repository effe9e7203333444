// The word tables of CSS and HTML, in the order and with the entries the highlighters are specified with.
#include <array>
#include <string_view>
#include <utility>

#include "Highlight/Colours/ColorSlots.h"
#include "Highlight/Tokens/CssHighlight.h"
#include "Highlight/Tokens/HtmlHighlight.h"

namespace Kav {

namespace {
    // Holds the vocabulary for style sheets and for HTML pages, and loads it into the lookups of
    // the two highlighters when they are constructed. The CSS side needs only properties and
    // values. The HTML side covers three languages at once, since a page can carry script and
    // style text between its tags, and so has its own script words and its own, shorter property
    // list. The two property lists are independent: a property added to one is not known to the
    // other. Names are stored whole with their hyphens, so "margin-top" and "margin" are separate
    // entries.
    constexpr std::array<std::string_view, 247> CssProperties {
        "align-content", "align-items", "align-self", "all", "animation", "animation-delay", "animation-direction",
        "animation-duration", "animation-fill-mode", "animation-iteration-count", "animation-name",
        "animation-play-state", "animation-timing-function", "backdrop-filter", "backface-visibility", "background",
        "background-attachment", "background-blend-mode", "background-clip", "background-color", "background-image",
        "background-origin", "background-position", "background-repeat", "background-size", "border",
        "border-bottom", "border-bottom-color", "border-bottom-left-radius", "border-bottom-right-radius",
        "border-bottom-style", "border-bottom-width", "border-collapse", "border-color", "border-image",
        "border-image-outset", "border-image-repeat", "border-image-slice", "border-image-source",
        "border-image-width", "border-left", "border-left-color", "border-left-style", "border-left-width",
        "border-radius", "border-right", "border-right-color", "border-right-style", "border-right-width",
        "border-spacing", "border-style", "border-top", "border-top-color", "border-top-left-radius",
        "border-top-right-radius", "border-top-style", "border-top-width", "border-width", "bottom",
        "box-decoration-break", "box-shadow", "box-sizing", "break-after", "break-before", "break-inside",
        "caption-side", "caret-color", "clear", "clip", "clip-path", "color", "column-count", "column-fill",
        "column-gap", "column-rule", "column-rule-color", "column-rule-style", "column-rule-width", "column-span",
        "column-width", "columns", "content", "counter-increment", "counter-reset", "cursor", "direction",
        "display", "empty-cells", "filter", "flex", "flex-basis", "flex-direction", "flex-flow", "flex-grow",
        "flex-shrink", "flex-wrap", "float", "font", "font-family", "font-feature-settings", "font-kerning",
        "font-language-override", "font-size", "font-size-adjust", "font-stretch", "font-style", "font-synthesis",
        "font-variant", "font-variant-alternates", "font-variant-caps", "font-variant-east-asian",
        "font-variant-ligatures", "font-variant-numeric", "font-variant-position", "font-weight", "gap", "grid",
        "grid-area", "grid-auto-columns", "grid-auto-flow", "grid-auto-rows", "grid-column", "grid-column-end",
        "grid-column-gap", "grid-column-start", "grid-gap", "grid-row", "grid-row-end", "grid-row-gap",
        "grid-row-start", "grid-template", "grid-template-areas", "grid-template-columns", "grid-template-rows",
        "hanging-punctuation", "height", "hyphens", "image-rendering", "isolation", "justify-content",
        "justify-items", "justify-self", "left", "letter-spacing", "line-break", "line-height", "list-style",
        "list-style-image", "list-style-position", "list-style-type", "margin", "margin-bottom", "margin-left",
        "margin-right", "margin-top", "mask", "mask-clip", "mask-composite", "mask-image", "mask-mode",
        "mask-origin", "mask-position", "mask-repeat", "mask-size", "mask-type", "max-height", "max-width",
        "min-height", "min-width", "mix-blend-mode", "object-fit", "object-position", "opacity", "order", "orphans",
        "outline", "outline-color", "outline-offset", "outline-style", "outline-width", "overflow", "overflow-wrap",
        "overflow-x", "overflow-y", "padding", "padding-bottom", "padding-left", "padding-right", "padding-top",
        "page-break-after", "page-break-before", "page-break-inside", "perspective", "perspective-origin",
        "pointer-events", "position", "quotes", "resize", "right", "row-gap", "scroll-behavior", "tab-size",
        "table-layout", "text-align", "text-align-last", "text-combine-upright", "text-decoration",
        "text-decoration-color", "text-decoration-line", "text-decoration-skip-ink", "text-decoration-style",
        "text-decoration-thickness", "text-emphasis", "text-emphasis-color", "text-emphasis-position",
        "text-emphasis-style", "text-indent", "text-justify", "text-orientation", "text-overflow", "text-rendering",
        "text-shadow", "text-transform", "text-underline-offset", "text-underline-position", "top", "transform",
        "transform-box", "transform-origin", "transform-style", "transition", "transition-delay",
        "transition-duration", "transition-property", "transition-timing-function", "unicode-bidi", "user-select",
        "vertical-align", "visibility", "white-space", "widows", "width", "word-break", "word-spacing", "word-wrap",
        "writing-mode", "z-index",
    };

    // The value keywords, then the named colours of CSS Color Module Level 4 in alphabetical order.
    constexpr std::array<std::string_view, 228> CssValues {
        "auto", "inherit", "initial", "unset", "revert", "none", "hidden", "visible", "solid", "dashed", "dotted",
        "double", "groove", "ridge", "inset", "outset", "block", "inline", "inline-block", "flex", "grid", "table",
        "table-row", "table-cell", "absolute", "relative", "fixed", "static", "sticky", "center", "left", "right",
        "top", "bottom", "start", "end", "justify", "stretch", "normal", "bold", "italic", "underline", "overline",
        "line-through", "uppercase", "lowercase", "capitalize", "pointer", "default", "move", "not-allowed", "wait",
        "help", "crosshair", "text", "vertical-text", "alias", "copy", "no-drop", "grab", "grabbing", "all-scroll",
        "col-resize", "row-resize", "n-resize", "e-resize", "s-resize", "w-resize", "ne-resize", "nw-resize",
        "se-resize", "sw-resize", "ew-resize", "ns-resize", "nesw-resize", "nwse-resize", "zoom-in", "zoom-out",
        "transparent", "currentcolor", "aliceblue", "antiquewhite", "aqua", "aquamarine", "azure", "beige",
        "bisque", "black", "blanchedalmond", "blue", "blueviolet", "brown", "burlywood", "cadetblue", "chartreuse",
        "chocolate", "coral", "cornflowerblue", "cornsilk", "crimson", "cyan", "darkblue", "darkcyan",
        "darkgoldenrod", "darkgray", "darkgreen", "darkgrey", "darkkhaki", "darkmagenta", "darkolivegreen",
        "darkorange", "darkorchid", "darkred", "darksalmon", "darkseagreen", "darkslateblue", "darkslategray",
        "darkslategrey", "darkturquoise", "darkviolet", "deeppink", "deepskyblue", "dimgray", "dimgrey",
        "dodgerblue", "firebrick", "floralwhite", "forestgreen", "fuchsia", "gainsboro", "ghostwhite", "gold",
        "goldenrod", "gray", "green", "greenyellow", "grey", "honeydew", "hotpink", "indianred", "indigo", "ivory",
        "khaki", "lavender", "lavenderblush", "lawngreen", "lemonchiffon", "lightblue", "lightcoral", "lightcyan",
        "lightgoldenrodyellow", "lightgray", "lightgreen", "lightgrey", "lightpink", "lightsalmon", "lightseagreen",
        "lightskyblue", "lightslategray", "lightslategrey", "lightsteelblue", "lightyellow", "lime", "limegreen",
        "linen", "magenta", "maroon", "mediumaquamarine", "mediumblue", "mediumorchid", "mediumpurple",
        "mediumseagreen", "mediumslateblue", "mediumspringgreen", "mediumturquoise", "mediumvioletred",
        "midnightblue", "mintcream", "mistyrose", "moccasin", "navajowhite", "navy", "oldlace", "olive",
        "olivedrab", "orange", "orangered", "orchid", "palegoldenrod", "palegreen", "paleturquoise",
        "palevioletred", "papayawhip", "peachpuff", "peru", "pink", "plum", "powderblue", "purple", "rebeccapurple",
        "red", "rosybrown", "royalblue", "saddlebrown", "salmon", "sandybrown", "seagreen", "seashell", "sienna",
        "silver", "skyblue", "slateblue", "slategray", "slategrey", "snow", "springgreen", "steelblue", "tan",
        "teal", "thistle", "tomato", "turquoise", "violet", "wheat", "white", "whitesmoke", "yellow", "yellowgreen",
    };

    // A small selection of element names, stored without angle brackets or slash, so that the name
    // in an opening and in a closing tag is the same entry. An element outside the list, such as
    // "table" or "section", is not found here. "style" is also in HtmlAttributes, so the word
    // alone does not tell which one is meant; its place in the tag has to. The declared size must
    // be raised with each new entry, or the extra one does not compile.
    constexpr std::array<std::string_view, 13> HtmlTags {
        "html", "head", "body", "div", "span", "p", "a", "img", "script", "style", "link", "meta", "title",
    };

    // Like the tags, this is a selection: "href" is found, "alt" is not. The entries are bare
    // names without the equals sign or the value. "class" is also a script keyword further down,
    // so a lookup is only meaningful once it is known whether the text is inside a tag or inside a
    // script.
    constexpr std::array<std::string_view, 8> HtmlAttributes {
        "class", "id", "href", "src", "type", "rel", "style", "onclick",
    };

    // The words for script text inside a page. Control flow, declarations, operators written as
    // words ("typeof", "instanceof") and literals share this one table, so a lookup cannot tell
    // "true" from "return". "undefined" is listed although JavaScript defines it as a global
    // property and not as a reserved word. The list is partial: "switch" and "async", for example,
    // are not found.
    constexpr std::array<std::string_view, 21> HtmlScriptKeywords {
        "function", "var", "let", "const", "if", "else", "for", "while", "do", "break", "continue", "return",
        "class", "new", "this", "undefined", "null", "true", "false", "typeof", "instanceof",
    };

    // "--*" is never a collected word: custom properties are found by their "--" prefix.
    constexpr std::array<std::string_view, 116> HtmlStyleProperties {
        "cursor", "display", "position", "top", "left", "right", "bottom", "float", "clear", "visibility",
        "opacity", "z-index", "overflow", "clip", "margin", "margin-top", "margin-right", "margin-bottom",
        "margin-left", "padding", "padding-top", "padding-right", "padding-bottom", "padding-left", "width",
        "height", "min-width", "min-height", "max-width", "max-height", "box-sizing", "box-shadow", "border",
        "border-top", "border-right", "border-bottom", "border-left", "border-width", "border-style",
        "border-color", "border-radius", "outline", "outline-color", "outline-style", "outline-width", "background",
        "background-color", "background-image", "background-repeat", "background-position", "background-size",
        "background-clip", "background-origin", "background-attachment", "backdrop-filter", "color", "font",
        "font-family", "font-size", "font-weight", "font-style", "text-align", "text-decoration", "line-height",
        "letter-spacing", "text-transform", "text-indent", "word-spacing", "white-space", "text-overflow",
        "word-break", "writing-mode", "flex", "flex-direction", "flex-wrap", "flex-flow", "justify-content",
        "align-items", "align-content", "align-self", "gap", "order", "grid", "grid-template",
        "grid-template-columns", "grid-template-rows", "grid-column", "grid-row", "grid-gap", "grid-area",
        "grid-template-areas", "transform", "transform-origin", "transition", "animation", "animation-name",
        "animation-duration", "animation-timing-function", "animation-delay", "animation-iteration-count",
        "animation-direction", "animation-fill-mode", "animation-play-state", "filter", "clip-path", "mask",
        "mask-image", "content", "user-select", "pointer-events", "will-change", "-webkit-background-clip",
        "-moz-background-clip", "-webkit-text-fill-color", "-webkit-box-shadow", "--*",
    };

} // namespace

// Properties and values stay in two lookups because the same word can be in both: "flex", "grid",
// "top", "right", "bottom" and "left" are each a property and a value. In "flex: 1" the word is
// the property, in "display: flex" it is the value, so the caller has to pick the lookup by the
// position in the declaration. Unlike the C# and Java highlighters, no combined table of word
// kinds is filled here. The settings pointer is stored and not read.
CssHighlight::CssHighlight(Settings* settingsRef)
    : settings(settingsRef), properties(CssProperties), values(CssValues)
{
    // Every slot starts as transparent black, so a colour read before the real ones are set has a
    // defined value. Nothing in this constructor takes colours from the settings.
    colors.fill(TransparentBlack);
}

// Each of the four vocabularies gets its own lookup, because they overlap: "style" is a tag and an
// attribute, "class" an attribute and a script keyword. Merging them would lose which part of the
// page a word belongs to. styleProperties is loaded from the HTML list and not from CssProperties,
// so it knows "will-change" and the "-webkit-" names that the CSS table does not have, but misses
// others such as "row-gap". Its "--*" entry is loaded like any other string and does not act as a
// pattern in the table.
HtmlHighlight::HtmlHighlight(Settings* settingsRef)
    : settings(settingsRef), tags(HtmlTags), attributes(HtmlAttributes), scriptKeywords(HtmlScriptKeywords), styleProperties(HtmlStyleProperties)
{
    // Same starting state as in the CSS highlighter: the slots are defined from construction on,
    // and the actual colours have to be filled in later.
    colors.fill(TransparentBlack);
}

} // namespace Kav
