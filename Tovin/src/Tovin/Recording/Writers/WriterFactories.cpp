/*
 * Maps the configured data mode and video method to concrete writers, returned as owning pointers
 * that still need Initialize. A value outside the cases yields null for data and colour video, so
 * callers have to check the result; without a test factory, masks get the same writer whatever the
 * method. One file-level test factory, once set, takes over both video paths, told apart by its
 * bool, while data writers ignore it.
 */
#include "Tovin/Core/Log.h"
#include "Tovin/Recording/Writers/CSVWriter.h"
#include "Tovin/Recording/Writers/FFmpegWriter.h"
#include "Tovin/Recording/Writers/MaskImageWriter.h"
#include "Tovin/Recording/Writers/ParquetWriter.h"
#include "Tovin/Recording/Writers/RawImageWriter.h"

namespace Tovin::Data {

std::unique_ptr<DataWriter> DataWriter::Create(DataWriteMode mode)
{
    switch (mode) {
    case DataWriteMode::Parquet: return std::make_unique<ParquetWriter>();
    case DataWriteMode::CSV: return std::make_unique<CSVWriter>();
    }
    return nullptr;
}

namespace {
VideoWriter::Factory s_Factory;
}

void VideoWriter::SetFactoryForTesting(Factory factory) { s_Factory = std::move(factory); }

std::unique_ptr<VideoWriter> VideoWriter::Create(VideoMethod method)
{
    TV_CONSOLE_LOG_INFO("Create Video Writer Called with mode {0}", int32_t(method));
    if (s_Factory)
        return s_Factory(method, false);
    switch (method) {
    case VideoMethod::FfmpegPipeNVENC: return std::make_unique<FFmpegWriter>(true);
    case VideoMethod::FFmpegGeneric: return std::make_unique<FFmpegWriter>(false);
    case VideoMethod::RawRGBA: return std::make_unique<RawImageWriter>();
    }
    return nullptr;
}

std::unique_ptr<VideoWriter> MaskImageWriter::Create(VideoMethod method)
{
    TV_CONSOLE_LOG_INFO("Create Mask Writer Called with mode {0}", int32_t(method));
    if (s_Factory)
        return s_Factory(method, true);
    return std::make_unique<MaskImageWriter>();
}

} // namespace Tovin::Data
