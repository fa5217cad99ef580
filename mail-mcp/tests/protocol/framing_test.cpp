#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/frame_reader.h"
#include "lib/json_text.h"

using namespace quillery;
using namespace quillery::mcp;

namespace {

// Hands out its bytes in chunks of a fixed size, like a pipe would.
class ChunkedSource : public ByteSource {
public:
    ChunkedSource(std::string bytes, std::size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
    Result<std::size_t> read_some(char* buffer, std::size_t capacity) override {
        // Once all bytes are handed out the last term is 0, and a read of 0 bytes means end of
        // input.
        std::size_t n = std::min({chunk_, capacity, bytes_.size() - pos_});
        bytes_.copy(buffer, n, pos_);
        pos_ += n;
        return n;
    }

private:
    std::string bytes_;
    std::size_t chunk_;
    std::size_t pos_ = 0;
};

class FailingSource : public ByteSource {
public:
    Result<std::size_t> read_some(char*, std::size_t) override { return fail("Input/output error"); }
};

class StringSink : public ByteSink {
public:
    Result<void> write_all(std::string_view bytes) override {
        out += bytes;
        ++writes;
        return {};
    }
    std::string out;
    int writes = 0;
};

std::string describe(const FrameOutcome& outcome) {
    // The prefix keeps a line whose text is "bad" or "end" apart from those outcomes, and so keeps
    // the loop in frames_of from stopping early.
    if (auto* line = std::get_if<FrameLine>(&outcome)) return "line:" + line->text;
    if (std::holds_alternative<BadFrame>(outcome)) return "bad";
    if (std::holds_alternative<EndOfInput>(outcome)) return "end";
    return "error:" + std::get<Error>(outcome).message();
}

std::vector<std::string> frames_of(std::string input, std::size_t chunk, std::size_t buffer = 64) {
    ChunkedSource source(std::move(input), chunk);
    FrameReader reader(source, buffer);
    std::vector<std::string> out;
    for (;;) {
        auto outcome = describe(reader.read_frame());
        out.push_back(outcome);
        if (outcome == "end" || outcome.starts_with("error")) return out;
    }
}

}  // namespace

TEST(FrameReader, SplitsLinesKeepsCarriageReturnsAndAnswersAnUnfinishedLastLine) {
    using V = std::vector<std::string>;
    // Chunks of 1 and 3 bytes spread lines over several reads; 1000 offers all the input at once.
    for (std::size_t chunk : {1u, 3u, 1000u}) {
        EXPECT_EQ(frames_of("a\r\n\nb\nlast", chunk), (V{"line:a\r", "line:", "line:b", "line:last", "end"}));
        // Empty input is the end at once, not an empty line.
        EXPECT_EQ(frames_of("", chunk), (V{"end"}));
    }
}

TEST(FrameReader, ALineOfExactlyTheLimitPassesAndOneByteMoreIsSkippedWhole) {
    std::string exact(kFrameLimit, 'x');
    std::string over(kFrameLimit + 1, 'y');
    auto frames = frames_of(exact + "\n" + over + "\nnext\n" + over, 4096, 65536);
    ASSERT_EQ(frames.size(), 5u);
    // The 5 is the length of the "line:" prefix that describe adds.
    EXPECT_EQ(frames[0].size(), kFrameLimit + 5);
    EXPECT_EQ(frames[1], "bad");
    EXPECT_EQ(frames[2], "line:next");
    EXPECT_EQ(frames[3], "bad");  // overlong and unfinished at end of input
    EXPECT_EQ(frames[4], "end");
}

TEST(FrameReader, InvalidUtf8IsABadFrameAndReadErrorsAreReported) {
    using V = std::vector<std::string>;
    // A bad frame costs only its own line; the next one is read normally.
    EXPECT_EQ(frames_of("\xff\xfe\nok\n", 2), (V{"bad", "line:ok", "end"}));
    EXPECT_EQ(frames_of("\xed\xa0\x80\n", 2), (V{"bad", "end"}));  // a UTF-16 surrogate
    // One-byte reads split the two bytes of "è", so a character cut between reads must not count
    // as invalid.
    EXPECT_EQ(frames_of("caff\xc3\xa8\n", 1), (V{"line:caff\xc3\xa8", "end"}));
    FailingSource failing;
    FrameReader reader(failing);
    EXPECT_EQ(describe(reader.read_frame()), "error:Input/output error");
}

TEST(ReplyWriter, WritesOneCompactLinePerReplyAndFlushesIt) {
    StringSink sink;
    ReplyWriter writer(sink);
    ASSERT_TRUE(writer.write_reply(Json::parse(R"({"b": 1, "a": [true, null]})")));
    EXPECT_EQ(sink.out, "{\"b\":1,\"a\":[true,null]}\n");
    Json big = {{"text", std::string(20000, 'z')}};
    ASSERT_TRUE(writer.write_reply(big));
    // The first reply took 24 bytes with its newline; the final 1 is the second reply's newline.
    EXPECT_EQ(sink.out.size(), 24u + json_text(big).size() + 1);
    EXPECT_GE(sink.writes, 4);  // a reply larger than the buffer goes out in pieces
}
