// The data path's body buffer alone: bytes kept in order across its growth, a new response
// starting over, and the text limit of a text page. Answers of a text type are bounded through
// the data path's tests, which need a server to name the type.
#include "viewercontrol/BodyBuffer.h"

#include <gtest/gtest.h>

#include <string>

using namespace viewer;

TEST(BodyBuffer, KeepsEveryByteInOrderAsItGrows) {
    http::Transfer transfer; // not started: its answer names no type
    BodyBuffer buffer;
    buffer.Begin(transfer, false, 1000);
    std::string expected;
    // Pieces of odd sizes up to 3 MiB and a bit, past several growths of the buffer.
    for (std::size_t i = 0; expected.size() < (std::size_t{3} << 20) + 5; ++i) {
        const std::string piece(4093 + i % 7, static_cast<char>('a' + i % 26));
        ASSERT_TRUE(buffer.Write(piece.data(), piece.size()));
        expected += piece;
    }
    ASSERT_EQ(buffer.Size(), expected.size());
    EXPECT_TRUE(buffer.Text() == expected) << "the bytes differ from what was written";
    EXPECT_EQ(buffer.Bytes().size(), expected.size());

    EXPECT_TRUE(buffer.Restart());
    EXPECT_EQ(buffer.Size(), 0u);
    ASSERT_TRUE(buffer.Write("next", 4));
    EXPECT_EQ(buffer.Text(), "next");
    buffer.Release();
    EXPECT_TRUE(buffer.Text().empty());
}

TEST(BodyBuffer, ATextPageStopsAtTheTextLimit) {
    http::Transfer transfer;
    BodyBuffer buffer;
    buffer.Begin(transfer, true, 10);
    EXPECT_TRUE(buffer.Write("0123456", 7));
    EXPECT_FALSE(buffer.Write("789A", 4));
    EXPECT_EQ(buffer.Text(), "0123456") << "a refused write keeps what came before";
    EXPECT_TRUE(buffer.Write("789", 3));
    EXPECT_FALSE(buffer.Write("A", 1));
    // A new response is measured from its own start.
    buffer.Restart();
    EXPECT_TRUE(buffer.Write("0123456789", 10));
}

TEST(BodyBuffer, TextTypes) {
    const std::pair<const char*, bool> cases[] = {
        {"text/html", true},
        {"text/html; charset=UTF-8", true},
        {"TEXT/HTML", true},
        {" text/plain", true},
        {"image/tiff", false},
        {"", false},
        {"application/x-text/html", false},
    };
    for (const auto& [type, text] : cases)
        EXPECT_EQ(IsTextType(type), text) << type;
}
