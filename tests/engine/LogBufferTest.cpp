/*
 * Tests of LogBuffer's take, which hands appended lines over once as newline-ended text in a
 * NUL-ended block and returns the bytes written without the NUL.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogBuffer.h"

using dvd::LogBuffer;

TEST(LogBuffer, HandsOverEachTextOnce)
{
    LogBuffer log;
    log.appendLine("first");
    log.appendLine("second");
    std::vector<char> out(100, 'x');
    // "first\n" is 6 bytes and "second\n" is 7, so 13.
    EXPECT_EQ(log.take(out.data(), out.size()), 13u);
    EXPECT_STREQ(out.data(), "first\nsecond\n");
    EXPECT_EQ(log.take(out.data(), out.size()), 0u);
    EXPECT_STREQ(out.data(), "");
}

TEST(LogBuffer, KeepsNewestTextWithinItsBoundOnCharacterBoundaries)
{
    LogBuffer log(64);
    for (int i = 0; i < 100; ++i)
        log.appendLine("\xC3\xA9t\xC3\xA9 " + std::to_string(i)); // "été n"
    EXPECT_LE(log.size(), 64u);
    std::vector<char> out(200);
    log.take(out.data(), out.size());
    std::string text(out.data());
    EXPECT_NE(text.find("été 99\n"), std::string::npos);
    EXPECT_EQ(text.find("été 0\n"), std::string::npos);
    // UTF-8 continuation bytes have top bits 10, so the first byte must not be one.
    EXPECT_NE(static_cast<unsigned char>(text[0]) & 0xC0, 0x80) << "starts inside a character";
}

TEST(LogBuffer, SmallBlockGetsWholeCharactersAndTheRestLater)
{
    LogBuffer log;
    log.appendLine("ab\xE2\x82\xAC"); // "ab€"
    char out[4];
    // Four bytes leave three after the NUL, and "ab" plus the three-byte euro sign would need
    // five.
    EXPECT_EQ(log.take(out, sizeof out), 2u); // "ab", the euro sign does not fit
    EXPECT_STREQ(out, "ab");
    char rest[16];
    log.take(rest, sizeof rest);
    EXPECT_STREQ(rest, "\xE2\x82\xAC\n");
}

TEST(LogBuffer, RefusesMissingBlock)
{
    LogBuffer log;
    log.appendLine("kept");
    EXPECT_EQ(log.take(nullptr, 100), 0u);
    char out[16];
    EXPECT_EQ(log.take(out, 0), 0u);
    // The refused takes removed nothing, so all of "kept\n" (5 bytes) remains.
    EXPECT_EQ(log.take(out, sizeof out), 5u);
}
