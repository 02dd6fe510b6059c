#include "platform/kestrup/UpdateReply.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(UpdateReply, ReadsTheNewestVersionAndPage)
{
    const char* text = "PLENNIX-UPDATE 1\r\n"
                       "# comment\r\n"
                       "\r\n"
                       "product=KTMQ\r\n"
                       "released=2024-05-01\r\n" // a key of a later service: ignored
                       "version=2.1.0.7\r\n"
                       "page=https://www.example.com/plennix/?lang=en\r\n";
    SUpdateReply reply;
    ASSERT_TRUE(ParseUpdateReply(text, strlen(text), "KTMQ", reply));
    EXPECT_EQ("2.1.0.7", reply.m_kVersion);
    EXPECT_EQ("https://www.example.com/plennix/?lang=en", reply.m_kPage);

    const char* bare = "PLENNIX-UPDATE 1\nversion=3\nproduct=KTMQ";
    ASSERT_TRUE(ParseUpdateReply(bare, strlen(bare), "KTMQ", reply));
    EXPECT_EQ("3", reply.m_kVersion);
    EXPECT_TRUE(reply.m_kPage.empty());
}

TEST(UpdateReply, RefusesAnythingElse)
{
    const std::string good = "PLENNIX-UPDATE 1\nproduct=KTMQ\nversion=1.2\n";
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"HTML", "<html><body>Service unavailable</body></html>"},
        {"another format version", "PLENNIX-UPDATE 2\nproduct=KTMQ\nversion=1.2\n"},
        {"magic later", "\nPLENNIX-UPDATE 1\nproduct=KTMQ\nversion=1.2\n"},
        {"another product", "PLENNIX-UPDATE 1\nproduct=XXXX\nversion=1.2\n"},
        {"no product", "PLENNIX-UPDATE 1\nversion=1.2\n"},
        {"no version", "PLENNIX-UPDATE 1\nproduct=KTMQ\n"},
        {"version twice", good + "version=1.3\n"},
        {"letters in the version", "PLENNIX-UPDATE 1\nproduct=KTMQ\nversion=1.2b\n"},
        {"empty part", "PLENNIX-UPDATE 1\nproduct=KTMQ\nversion=1..2\n"},
        {"five parts", "PLENNIX-UPDATE 1\nproduct=KTMQ\nversion=1.2.3.4.5\n"},
        {"ten digits", "PLENNIX-UPDATE 1\nproduct=KTMQ\nversion=1234567890\n"},
        {"a line without a key", good + "just words\n"},
        {"plain http page", good + "page=http://www.example.com/\n"},
        {"a page with a space", good + "page=https://www.example.com/a b\n"},
        {"a page of only the scheme", good + "page=https://\n"},
        {"a page too long", good + "page=https://example.com/" + std::string(250, 'a') + "\n"},
        {"a script address", good + "page=javascript:alert(1)\n"},
        {"a control character", good + "note=\x1b[2J\n"},
        {"a byte beyond ASCII", good + "note=caf\xc3\xa9\n"},
        {"a zero byte", std::string("PLENNIX-UPDATE 1\nproduct=KTMQ\0\nversion=1\n", 40)},
    };
    for (const auto& c : cases)
    {
        SUpdateReply reply;
        EXPECT_FALSE(ParseUpdateReply(c.second.data(), c.second.size(), "KTMQ", reply)) << c.first;
        EXPECT_TRUE(reply.m_kVersion.empty()) << c.first;
    }
}

TEST(UpdateReply, ComparesVersionsNumberByNumber)
{
    struct SCase
    {
        const char* a;
        const char* b;
        int order;
    };
    const SCase cases[] = {
        {"1.2", "1.2.0", 0},        {"1.10", "1.9", 1},       {"2", "1.99.99", 1},
        {"1.0.0.1", "1", 1},        {"0.9", "1.0", -1},       {"007", "7", 0},
        {"1.2.3.4", "1.2.3.5", -1}, {"999999999", "1000", 1},
    };
    for (const SCase& c : cases)
    {
        std::vector<uint32_t> a, b;
        ASSERT_TRUE(ParseVersion(c.a, a)) << c.a;
        ASSERT_TRUE(ParseVersion(c.b, b)) << c.b;
        int order = CompareVersions(a, b);
        EXPECT_EQ(c.order, order > 0 ? 1 : order < 0 ? -1 : 0) << c.a << " vs " << c.b;
    }
    std::vector<uint32_t> parts;
    for (const char* bad : {"", ".", "1.", ".1", "-1", "1.2.3.4.5", "1 .2", "v1"})
        EXPECT_FALSE(ParseVersion(bad, parts)) << bad;
}
