// The network transport's frame reader: the bytes a peer sends, fed in pieces whose sizes the input's
// first byte picks.
#include "Support/FuzzTarget.h"
#include "Tovin/Net/Transport/Frames.h"

namespace Tovin::Fuzzing {

void Setup() {}

void Run(std::span<const uint8_t> input)
{
    if (input.empty())
        return;
    // Adding one gives pieces of 1 to 256 bytes and keeps the loop's step from being zero: a first
    // byte of 7 feeds 20 bytes as 8, 8 and 4.
    const size_t piece = size_t(input[0]) + 1;
    input = input.subspan(1);
    Net::FrameReader reader;
    Net::Frame frame;
    for (size_t at = 0; at < input.size(); at += piece) {
        const size_t count = std::min(piece, input.size() - at);
        reader.Feed(input.data() + at, count);
        Net::FrameReader::Status status;
        // One piece can complete several frames or none, so the reader is drained before the next
        // feed; the status that ends the loop is tested below.
        while ((status = reader.Next(frame)) == Net::FrameReader::Status::Frame) {
        }
        if (status == Net::FrameReader::Status::Broken)
            return;
    }
}

void WriteSeeds(SeedWriter& seeds)
{
    // The leading 7 is the piece selector that Run strips, not frame data.
    std::vector<uint8_t> stream = {7};
    const std::string text = "ping";
    Net::AppendAcceptedFrame(stream);
    Net::AppendDataFrame(stream, text.data(), uint32_t(text.size()));
    Net::AppendDataFrame(stream, nullptr, 0);
    Net::AppendCloseFrame(stream, 0, "Server Shutdown");
    seeds.Add("frames.bin", stream);
    seeds.Add("oversized.bin", std::vector<uint8_t>{0, 0x80, 0, 0, 0, 0});
}

} // namespace Tovin::Fuzzing
