#pragma once

#include <cstdint>
#include <functional>
#include <span>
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

    // The bytes of a file the document mounted, by the name it now references it with (empty when unknown).
    using FileBytes = std::function<std::span<const uint8_t>(const char* reference)>;

    // False, with a parse error naming the element and the bound, when the document below root (its
    // includes expanded) passes one. A height field read from a PNG is bounded by the image's size, which
    // its header gives.
    static bool Check(const tinyxml2::XMLElement* root, const std::string& document, std::string& error,
                      const FileBytes& files = {});
};

} // namespace Tovin
