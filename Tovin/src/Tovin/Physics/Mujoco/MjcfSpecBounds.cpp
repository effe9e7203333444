/*
 * Adds up what a parsed MJCF document would have MuJoCo allocate and refuses the document when a
 * fixed bound is passed. One walk over the element tree tests the limits of single elements as it
 * meets them, and sums bodies and degrees of freedom for a test after the walk. The first failure
 * writes the error text and ends the check. Sizes are held as doubles, so 65536 x 65536 compares
 * as 4294967296 instead of wrapping to 0 in 32 bits.
 */
#include "Tovin/Physics/Mujoco/MjcfSpecBounds.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fmt/format.h>
#include <tinyxml2.h>

namespace Tovin {

namespace {

// The attribute's whitespace-separated numbers; a missing attribute gives none, and what does not read as
// a number reads as 0 (MuJoCo refuses it later).
std::vector<double> Numbers(const tinyxml2::XMLElement* element, const char* attribute)
{
    // Words need not be separated for the scan to go on: "12abc 5" gives 12, then 0 for the rest
    // of that word, then 5.
    std::vector<double> numbers;
    const char* text = element->Attribute(attribute);
    while (text && *text) {
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        if (end == text) {
            numbers.push_back(0.0);
            // strtod consumed nothing, so the word is skipped by hand; otherwise the loop would
            // never advance. The unsigned char cast is needed because isspace is undefined for
            // negative values.
            while (*text && !std::isspace(static_cast<unsigned char>(*text)))
                text++;
        } else {
            // Negative values and NaN fail this comparison and count as 0, so no entry can lower a
            // total.
            numbers.push_back(value > 0.0 ? value : 0.0);
            text = end;
        }
        while (*text && std::isspace(static_cast<unsigned char>(*text)))
            text++;
    }
    return numbers;
}

double Number(const tinyxml2::XMLElement* element, const char* attribute)
{
    const std::vector<double> numbers = Numbers(element, attribute);
    return numbers.empty() ? 0.0 : numbers.front();
}

bool Is(const tinyxml2::XMLElement* element, const char* name) { return std::strcmp(element->Name(), name) == 0; }

bool ParentIs(const tinyxml2::XMLElement* element, const char* name)
{
    // The root's parent is the document node, whose ToElement gives null, so a root element
    // matches no parent name.
    const tinyxml2::XMLElement* parent = element->Parent() ? element->Parent()->ToElement() : nullptr;
    return parent && Is(parent, name);
}

std::string Describe(const tinyxml2::XMLElement* element)
{
    const char* name = element->Attribute("name");
    return name ? fmt::format("<{} name=\"{}\">", element->Name(), name) : fmt::format("<{}>", element->Name());
}

int JointDofs(const tinyxml2::XMLElement* joint)
{
    if (Is(joint, "freejoint"))
        return 6;
    const char* type = joint->Attribute("type");
    if (type && std::strcmp(type, "free") == 0)
        return 6;
    if (type && std::strcmp(type, "ball") == 0)
        return 3;
    return 1; // hinge (the default) or slide
}

// Width and height from a PNG's header (the signature, then the IHDR chunk); false for anything else.
bool PngSize(std::span<const uint8_t> bytes, double& width, double& height)
{
    static constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 24 bytes cover the signature (8), the chunk length (4), the chunk type (4), the width (4)
    // and the height (4), which keeps the reads at 16 and 20 inside the span. An empty span, for
    // an unknown file, ends here too.
    if (bytes.size() < 24 || !std::equal(std::begin(Signature), std::end(Signature), bytes.begin()) ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return false;
    // PNG integers are big-endian: the bytes 00 00 10 00 read as 4096.
    auto be32 = [&](size_t at) {
        return double(uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]);
    };
    width = be32(16);
    height = be32(20);
    return true;
}

class BoundsWalk {
public:
    BoundsWalk(const std::string& document, std::string& error, const MjcfBounds::FileBytes& files)
        : m_Document(document), m_Error(error), m_Files(files)
    {
    }

    bool Walk(const tinyxml2::XMLElement* parent)
    {
        // An element is tested before its children, and a false passes up through every level, so
        // the error names the first offender in document order. The parent passed in is not tested
        // itself.
        for (const tinyxml2::XMLElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement()) {
            if (!Visit(child) || !Walk(child))
                return false;
        }
        return true;
    }

    bool CheckTotals()
    {
        if (m_Bodies > double(MjcfBounds::Bodies))
            return Fail(fmt::format("<body> elements and composite elements total {:.0f}", m_Bodies), MjcfBounds::Bodies);
        if (m_Dofs > double(MjcfBounds::Dofs))
            return Fail(fmt::format("the degrees of freedom of the bodies' joints total {:.0f}", m_Dofs), MjcfBounds::Dofs);
        return true;
    }

private:
    bool Visit(const tinyxml2::XMLElement* element)
    {
        if (Is(element, "hfield")) {
            const double rows = Number(element, "nrow"), columns = Number(element, "ncol");
            if (rows * columns > double(MjcfBounds::HeightFieldSamples))
                return Fail(fmt::format("{} asks for nrow x ncol = {:.0f} x {:.0f} samples", Describe(element), rows, columns),
                            MjcfBounds::HeightFieldSamples);
            double width = 0.0, height = 0.0;
            const char* file = element->Attribute("file");
            if (file && m_Files && PngSize(m_Files(file), width, height) && width * height > double(MjcfBounds::HeightFieldSamples))
                return Fail(fmt::format("{} reads a PNG of width x height = {:.0f} x {:.0f} samples", Describe(element), width, height),
                            MjcfBounds::HeightFieldSamples);
        } else if (Is(element, "texture")) {
            const double width = Number(element, "width"), height = Number(element, "height");
            const char* type = element->Attribute("type");
            // A missing type takes the cube path as well. There a width of 3344 counts 67,094,016
            // pixels and passes, while 3345 counts 67,134,150 and is refused.
            const bool flat = type && std::strcmp(type, "2d") == 0;
            // A cube or skybox holds six faces of width x width, whatever height says.
            const double pixels = flat ? width * height : width * std::max(height, 6.0 * width);
            if (pixels > double(MjcfBounds::TexturePixels))
                return Fail(fmt::format("{} asks for width x height = {:.0f} x {:.0f}{}", Describe(element), width, height,
                                        flat ? "" : " (six faces)"),
                            MjcfBounds::TexturePixels);
        } else if (Is(element, "composite")) {
            // Without a count the product stays 1. The message below can therefore print the
            // attribute unchecked: a product above the bound means it was present.
            double elements = 1.0;
            for (double count : Numbers(element, "count"))
                elements *= count;
            if (elements > double(MjcfBounds::CompositeElements))
                return Fail(fmt::format("{} asks for count {} = {:.0f} elements", Describe(element),
                                        element->Attribute("count"), elements),
                            MjcfBounds::CompositeElements);
            // Composites that pass one by one still add up: two of 6,000 elements each make 12,000
            // and fail in CheckTotals.
            m_Bodies += elements;
        } else if (Is(element, "body")) {
            m_Bodies += 1.0;
        } else if ((Is(element, "joint") || Is(element, "freejoint")) && ParentIs(element, "body")) {
            // Joints elsewhere (defaults, tendons, equalities, composites) are no degrees of freedom of a body.
            m_Dofs += JointDofs(element);
        }
        return true;
    }

    bool Fail(const std::string& what, uint64_t bound)
    {
        m_Error = fmt::format("XML Error in '{}': {}, above the bound of {}", m_Document, what, bound);
        return false;
    }

    const std::string& m_Document;
    std::string& m_Error;
    const MjcfBounds::FileBytes& m_Files;
    double m_Bodies = 0.0;
    double m_Dofs = 0.0;
};

} // namespace

bool MjcfBounds::Check(const tinyxml2::XMLElement* root, const std::string& document, std::string& error,
                       const FileBytes& files)
{
    BoundsWalk walk(document, error, files);
    // The totals are complete only after a full walk, and the short circuit keeps an error from
    // the walk from being overwritten.
    return walk.Walk(root) && walk.CheckTotals();
}

} // namespace Tovin
