#pragma once

namespace Kav {

// One colour of a document's colour buffer: red, green, blue, alpha.
struct HighlightColor {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    bool operator==(const HighlightColor&) const = default;
};

} // namespace Kav
