/*
 * Checks the byte format that client and server exchange. A frame is a four-byte length, highest
 * byte first, a kind byte and the payload. Append functions write frames into a byte vector;
 * FrameReader is fed pieces of any size and hands out complete frames through Next, or reports the
 * stream as broken.
 */
#include <gtest/gtest.h>

#include "Tovin/Net/Transport/Frames.h"
#include "Tovin/Net/Transport/Transport.h"

namespace Tovin::Net {
namespace {

// Three frames fed a byte at a time come out whole and in order.
TEST(FramesTest, FramesSurviveAnySplitOfTheStream)
{
    std::vector<uint8_t> stream;
    const std::string text = "ping";
    AppendAcceptedFrame(stream);
    AppendDataFrame(stream, text.data(), uint32_t(text.size()));
    AppendDataFrame(stream, nullptr, 0);
    AppendCloseFrame(stream, 7, "Server Shutdown");

    FrameReader reader;
    std::vector<Frame> frames;
    Frame frame;
    for (uint8_t byte : stream) {
        reader.Feed(&byte, 1);
        // Next is repeated until it has no whole frame left, so a byte that completes one delivers
        // it at once.
        while (reader.Next(frame) == FrameReader::Status::Frame)
            frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].Kind, FrameKind::Accepted);
    EXPECT_EQ(std::string(frames[1].Payload.begin(), frames[1].Payload.end()), "ping");
    EXPECT_EQ(frames[2].Kind, FrameKind::Data);
    EXPECT_TRUE(frames[2].Payload.empty());
    EXPECT_EQ(frames[3].Kind, FrameKind::Close);
    EXPECT_EQ(frames[3].Reason, 7);
    EXPECT_EQ(frames[3].Text, "Server Shutdown");
}

// A header is judged before its payload arrives: an oversized or unknown frame breaks the stream at once.
TEST(FramesTest, HeadersBeyondTheLimitsBreakTheStream)
{
    struct Case {
        std::vector<uint8_t> Header;
        const char* Problem;
    };
    // 0x00080001 is 524289, one byte over the limit for data. The limit depends on the kind: kind
    // 1 allows 1028 bytes and kind 2 none.
    const Case cases[] = {
        {{0x80, 0, 0, 0, 0}, "a frame of 2147483648 bytes (limit 524288)"},
        {{0x00, 0x08, 0x00, 0x01, 0}, "a frame of 524289 bytes (limit 524288)"},
        {{0, 0, 0, 2, 1}, "a frame of 2 bytes (limit 1028)"}, // a close frame without its reason
        {{0, 0, 0, 1, 2}, "a frame of 1 bytes (limit 0)"},
        {{0, 0, 0, 0, 9}, "a frame of unknown kind 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Problem);
        FrameReader reader;
        reader.Feed(c.Header.data(), c.Header.size());
        Frame frame;
        EXPECT_EQ(reader.Next(frame), FrameReader::Status::Broken);
        EXPECT_EQ(reader.Problem(), c.Problem);
        // Five zero bytes would be a valid empty data frame, yet a broken reader must stay broken.
        const uint8_t more[5] = {0, 0, 0, 0, 0};
        reader.Feed(more, sizeof(more));
        EXPECT_EQ(reader.Next(frame), FrameReader::Status::Broken);
    }
}

TEST(FramesTest, AMessageOfTheLimitPasses)
{
    std::vector<uint8_t> message(MaxMessageBytes, 0xab);
    std::vector<uint8_t> stream;
    AppendDataFrame(stream, message.data(), uint32_t(message.size()));
    FrameReader reader;
    // Holding back the last byte shows that a message of exactly the limit passes the header check
    // and is not handed out early.
    reader.Feed(stream.data(), stream.size() - 1);
    Frame frame;
    EXPECT_EQ(reader.Next(frame), FrameReader::Status::NeedMore);
    reader.Feed(&stream.back(), 1);
    ASSERT_EQ(reader.Next(frame), FrameReader::Status::Frame);
    EXPECT_EQ(frame.Payload, message);
}

} // namespace
} // namespace Tovin::Net
