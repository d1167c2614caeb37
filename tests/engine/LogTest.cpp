// The log's lines: printable text, cut long values, time stamps, and the file's rotation.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include "engine/core/Log.h"

using namespace eng;

namespace {

namespace fs = std::filesystem;

// Each message is checked twice: directly through printable(), and through info() with a capturing
// sink, so both routes must give the same text.
TEST(LogTest, MessagesArePrintableAndLongOnesCut) {
    const std::string longValue(10000, 'a');
    const std::string chinese = "\xE4\xB8\xAD";  // one character, three bytes
    // The limit is 4096 bytes of the original message. "get remote config " takes 18 of them,
    // leaving 4078 of the value, and the mark reports the full 10018. With 4095 letters before it,
    // a three-byte character would end at 4098, so it is dropped whole.
    struct Case {
        std::string msg, line;
    } cases[] = {
        {"plain text stays", "plain text stays"},
        {chinese + " stays", chinese + " stays"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("before\0after", 12), "before\\x00after"},
        {"bell\x07 del\x7F esc\x1B", "bell\\x07 del\\x7F esc\\x1B"},
        {std::string(4096, 'a'), std::string(4096, 'a')},
        {"get remote config " + longValue, "get remote config " + std::string(4078, 'a') + "\u2026 (10018 bytes)"},
        // A cut never splits a character.
        {std::string(4095, 'a') + chinese, std::string(4095, 'a') + "\u2026 (4098 bytes)"},
        // Escaping happens after the cut, so the length counted is the message's own.
        {std::string(5000, '\n'),
         [] {
             std::string s;
             // The 4096 newlines that are kept become two characters each, so the line grows to
             // 8192 characters before the mark.
             for (int i = 0; i < 4096; ++i) s += "\\n";
             return s + "\u2026 (5000 bytes)";
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Log::printable(c.msg), c.line) << c.msg.substr(0, 40);
        // Created inside the loop so each case starts with no captured lines, and before info() so
        // that its line is caught.
        LogCapture capture;
        Log::info(c.msg);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].text, c.line) << "sinks get the printable line";
    }
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tl-log-" + std::to_string(::getpid()));
        // Leftovers of an earlier run with the same process id, such as a rotated file, would
        // upset the checks on which files exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "timberline.log").string();
        Log::setStderr(false);
    }
    void TearDown() override {
        // The log's file and its stderr switch are static: the file is closed before its directory
        // goes, and stderr is turned on again for later tests.
        Log::closeFile();
        Log::setStderr(true);
        fs::remove_all(dir);
    }
    static std::string read(const std::string& file) {
        // Binary mode keeps the bytes as they are, so text lengths can be compared with positions
        // in the file.
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path dir;
    std::string path;
};

TEST_F(LogFileTest, EachLineHasAUtcTimeStampThenTheChannelAndTheMessage) {
    ASSERT_TRUE(Log::openFile(path));
    Log::info("VESSAMSG VESSAUtil hello");
    // The explicit length of 10 (3 + 1 + 6) carries the NUL into the message; without it the
    // string would end at "nul".
    Log::warning(std::string("nul\0inside", 10));
    Log::error("multi\nline");
    Log::closeFile();
    const std::string text = read(path);
    // regex_match has to cover the whole text, so an extra, missing or reordered line fails too.
    // Four backslashes in the source stand for one in the file.
    const std::regex shape(
        "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}Z \\[info\\] VESSAMSG VESSAUtil hello\n"
        "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}Z \\[warning\\] nul\\\\x00inside\n"
        "\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}Z \\[error\\] multi\\\\nline\n");
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
    // The stamp is today's UTC date.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char day[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &utc);
    EXPECT_EQ(text.substr(0, 10), day);
}

TEST_F(LogFileTest, TheFileIsRotatedAtOneMebibyteKeepingOneOlderFile) {
    ASSERT_TRUE(Log::openFile(path));
    const std::string value(3000, 'v');
    // A line is about 3040 bytes with its stamp and channel, so roughly 344 fit into 1 MiB and the
    // 1200 lines cause three rotations. A single older file must therefore have been replaced
    // twice.
    for (int i = 0; i < 1200; ++i) Log::info("line " + std::to_string(i) + " " + value);
    Log::closeFile();

    ASSERT_TRUE(fs::exists(path + ".1"));
    EXPECT_FALSE(fs::exists(path + ".2"));
    const auto current = fs::file_size(path), older = fs::file_size(path + ".1");
    EXPECT_LE(current, std::uintmax_t(Log::kRotateBytes));
    EXPECT_LE(older, std::uintmax_t(Log::kRotateBytes));
    // Rotation leaves a gap smaller than the line that no longer fitted, about 3040 bytes, so 4000
    // is a sufficient margin.
    EXPECT_GT(older, std::uintmax_t(Log::kRotateBytes) - 4000) << "the older file was filled up to the limit";
    // 1200 lines of ~3 KiB is ~3.6 MiB: the oldest lines are gone, the newest are last.
    EXPECT_EQ(read(path + ".1").find("line 0 "), std::string::npos);
    const std::string text = read(path);
    EXPECT_NE(text.find("line 1199 "), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find("line 1199 ") + 10 + 3000 + 1, text.size());

    // A file already full when opened is moved aside at once.
    {
        std::ofstream full(path, std::ios::binary | std::ios::trunc);
        full << std::string(Log::kRotateBytes + 10, 'x') << '\n';
    }
    ASSERT_TRUE(Log::openFile(path));
    Log::info("fresh");
    Log::closeFile();
    // The limit plus 10 letters and a newline: the full file was moved unchanged and took the
    // place of the older one from the first part.
    EXPECT_EQ(fs::file_size(path + ".1"), std::uintmax_t(Log::kRotateBytes + 11));
    EXPECT_NE(read(path).find("[info] fresh\n"), std::string::npos);
    // The stamp, the channel and "fresh" come to 38 bytes, so none of the old content was carried
    // over.
    EXPECT_LT(fs::file_size(path), 100u);
}

}  // namespace
