/*
 * Truncates and opens the raw image file, closing a stream left open first because opening an
 * already open ofstream fails; a missing output directory makes it return false.
 */
#include "Tovin/Recording/Writers/RawImageWriter.h"

namespace Tovin::Data {

bool RawImageWriter::Initialize(DataState*, const ObserverConfig& config, uint64_t)
{
    m_Config = config;
    std::filesystem::path path = config.OutputDirectory / "raw_images";
    path.replace_extension(".tiraw");
    if (m_Stream.is_open())
        m_Stream.close();
    m_Stream.open(path, std::ios::binary | std::ios::out | std::ios::trunc);
    return m_Stream.good();
}

} // namespace Tovin::Data
