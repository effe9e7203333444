/*
 * Checks how address texts are parsed and how host names are turned into address texts. Parsing
 * takes numeric IPv4 and IPv6 only and is tried from a table. The name tests replace the
 * process-wide resolver with a scripted one, so no real look-up decides the result, and put it
 * back after each test.
 */
#include <gtest/gtest.h>

#include "Tovin/Net/HostAddress.h"

namespace Tovin::Net {
namespace {

TEST(AddressTest, ParsesNumericAddressesOnly)
{
    struct Case {
        const char* Text;
        bool Valid;
        const char* Written;
    };
    // Without a port the address is written with port 0, and IPv6 gains brackets. 65536 is one
    // more than a port can hold.
    const Case cases[] = {
        {"127.0.0.1:5000", true, "127.0.0.1:5000"}, {"10.1.2.3", true, "10.1.2.3:0"},
        {"[::1]:80", true, "[::1]:80"},             {"::1", true, "[::1]:0"},
        {"[fe80::1]", true, "[fe80::1]:0"},         {"999.1.1.1:5", false, ""},
        {"127.0.0.1:65536", false, ""},             {"127.0.0.1:", false, ""},
        {"localhost:80", false, ""},                {"[::1]80", false, ""},
        {"", false, ""},                            {"1.2.3.4:5:6", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(IsValidIPAddress(c.Text), c.Valid);
        if (c.Valid)
            EXPECT_EQ(IPAddress::Parse(c.Text)->ToString(), c.Written);
    }
}

class ResolveTest : public ::testing::Test {
protected:
    // The resolver is shared by the whole process; a scripted one left behind would answer in
    // later tests.
    void TearDown() override { SetHostResolver(nullptr); }

    void Answer(std::vector<const char*> addresses)
    {
        // The list is captured by value because the resolver runs after Answer has returned.
        SetHostResolver([addresses](const std::string& host, std::vector<IPAddress>& out) {
            EXPECT_EQ(host, "localhost");
            for (const char* text : addresses)
                out.push_back(*IPAddress::Parse(text));
            return 0;
        });
    }
};

// The last address the resolver gives wins; an IPv6 one is written in brackets so that it parses again.
TEST_F(ResolveTest, TakesTheLastAddressAndBracketsIPv6)
{
    Answer({"::1", "127.0.0.1"});
    EXPECT_EQ(ResolveDomainName("localhost:5000"), "127.0.0.1:5000");
    Answer({"127.0.0.1", "::1"});
    const std::string written = ResolveDomainName("localhost:5000");
    EXPECT_EQ(written, "[::1]:5000");
    EXPECT_TRUE(IsValidIPAddress(written));
    // With no port given, neither brackets nor a port are added.
    EXPECT_EQ(ResolveDomainName("localhost"), "::1");
}

TEST_F(ResolveTest, RefusesTextsThatAreNoHostAndPort)
{
    // Being called at all is the failure here; the return value hardly matters.
    SetHostResolver([](const std::string& host, std::vector<IPAddress>&) {
        ADD_FAILURE() << "looked up " << host;
        return 1;
    });
    EXPECT_EQ(ResolveDomainName("host:a:b"), "");
    EXPECT_EQ(ResolveDomainName(":80"), "");
    // Digits and dots are no name: nothing is looked up, the text comes back for the parser to refuse.
    EXPECT_EQ(ResolveDomainName("999.1.1.1:5"), "999.1.1.1:5");
}

TEST_F(ResolveTest, AFailedLookUpGivesEmptyText)
{
    // A non-zero result means failure, and its number appears in the printed line.
    SetHostResolver([](const std::string&, std::vector<IPAddress>&) { return -2; });
    testing::internal::CaptureStdout();
    EXPECT_EQ(ResolveDomainName("localhost:80"), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "getaddrinfo failed with error: -2\n");
}

} // namespace
} // namespace Tovin::Net
