/*
 * Moves whole byte vectors to and from files in binary mode, so no newline translation alters
 * them; writing replaces the old content, and a file that cannot be opened reads as empty.
 */
#include "Support/ByteBuilder.h"

#include <fstream>
#include <iterator>

namespace Tovin::Testing {

void ByteBuilder::WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ByteBuilder::ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

} // namespace Tovin::Testing
