#pragma once

#include <cstdint>
#include <string>

namespace tinyxml2 {
class XMLElement;
}

namespace Tovin {

// Fixed bounds on what an MJCF document may ask MuJoCo to allocate. MuJoCo sizes its buffers from these
// attributes without a limit of its own (a product can wrap to 32 bits), so a document past one is refused
// before it reaches the compiler.
struct MjcfBounds {
    static constexpr uint64_t HeightFieldSamples = 4096ull * 4096; // <hfield> nrow x ncol
    static constexpr uint64_t TexturePixels = 8192ull * 8192;      // <texture> width x height (a cube: six faces)
    static constexpr uint64_t CompositeElements = 10'000;          // <composite> product of count
    static constexpr uint64_t Bodies = 10'000;                     // <body> elements plus composite elements
    static constexpr uint64_t Dofs = 10'000;                       // degrees of freedom of the bodies' joints

    // False, with a parse error naming the element and the bound, when the document below root (its
    // includes expanded) passes one.
    static bool Check(const tinyxml2::XMLElement* root, const std::string& document, std::string& error);
};

} // namespace Tovin
