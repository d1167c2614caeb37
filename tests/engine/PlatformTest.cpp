// Input framing, the random source, device facts, the address opener's guard and the
// bounded file reader.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

using namespace eng;

namespace {

// Checks the platform layer piece by piece: input gathered into frames, seeded random numbers, the
// device id, the limits of the file reader and the addresses the shell agrees to open. Input is
// injected first and becomes visible at the next beginFrame(), so each input test alternates the
// two. The file and shell tests also read a LogCapture, since a refusal must leave an error line.
TEST(InputTest, OnePressPerFrameAndInjectedKeys) {
    Input in;
    in.injectPointerDown({10, 20});
    in.injectPointerUp({10, 20});
    in.injectPointerDown({30, 40});  // a second tap in the same frame
    in.injectKeyDown(Key::Escape);
    in.beginFrame();
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition().x, 10);  // the first press of the frame counts
    EXPECT_TRUE(in.keyDown(Key::Escape));
    in.injectKeyUp(Key::Escape);
    in.beginFrame();
    EXPECT_FALSE(in.pointerDown());  // held, not pressed again
    // The second tap was never released, so the pointer still counts as held although no new press
    // came in this frame.
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_FALSE(in.keyDown(Key::Escape));
    EXPECT_TRUE(in.keyUp(Key::Escape));
}

TEST(InputTest, WithheldKeysReachNobodyButAReleaseEndsTheirHold) {
    Input in;
    in.injectKeyDown(Key::P);
    in.beginFrame();
    ASSERT_TRUE(in.keyHeld(Key::P));
    in.setKeysWithheld(true);  // something went over the game
    in.injectKeyDown(Key::Escape);
    in.injectKeyUp(Key::P);
    in.injectPointerDown({5, 5});
    in.beginFrame();
    EXPECT_FALSE(in.keyDown(Key::Escape));
    EXPECT_FALSE(in.keyHeld(Key::Escape));
    // The release is hidden as an event but still applied to the state, so P does not stay stuck
    // as held once keys are let through again.
    EXPECT_FALSE(in.keyUp(Key::P));
    EXPECT_FALSE(in.keyHeld(Key::P)) << "a key let go under the ad is not held after it";
    EXPECT_TRUE(in.pointerDown()) << "the pointer is not a key";
    in.setKeysWithheld(false);
    in.injectKeyDown(Key::Escape);
    in.beginFrame();
    // Escape was pressed while withheld and never released. That press must leave nothing behind,
    // or this one could pass for a key already down.
    EXPECT_TRUE(in.keyDown(Key::Escape));
}

TEST(RandomTest, SeededAndInRange) {
    Random a(7), b(7);
    for (int i = 0; i < 200; ++i) {
        float f = a.range(400.0f, 500.0f);
        EXPECT_EQ(f, b.range(400.0f, 500.0f));
        EXPECT_GE(f, 400.0f);
        EXPECT_LE(f, 500.0f);
        int k = a.below(3);
        // Drawn only to keep b in step with a; without it the two sequences would differ from the
        // next round on.
        b.below(3);
        EXPECT_GE(k, 0);
        EXPECT_LT(k, 3);
    }
    EXPECT_EQ(a.below(1), 0);
    EXPECT_EQ(a.range(30.0f, 30.0f), 30.0f);
}

// Which locale is which language is the game's table (tests/service/VESSALanguagesTest.cpp).
TEST(DeviceTest, StableId) {
    std::string id = Device::deviceId();
    EXPECT_EQ(id, Device::deviceId());
    EXPECT_EQ(id.size(), 32u);
    std::string machine = Paths::readFile("/etc/machine-id").value_or("");
    // Skipped where the machine id is absent or short. Searching for just its first 8 characters
    // also catches an id that contains part of it.
    if (machine.size() > 8) {
        EXPECT_EQ(id.find(machine.substr(0, 8)), std::string::npos);
    }
}

// A function static, so that the opener below, a lambda without captures, can reach the list.
std::vector<std::string>& opened() {
    static std::vector<std::string> v;
    return v;
}

TEST(ReadFileTest, OnlyRegularFilesUpToTheirLimitAreRead) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tl-read-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto write = [&](const char* name, std::size_t bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << std::string(bytes, 'a');
        return (dir / name).string();
    };
    const std::string atLimit = write("at-limit.json", Paths::kReadLimit);
    const std::string over = write("over.json", Paths::kReadLimit + 1);
    fs::create_symlink("/dev/zero", dir / "zero.json");
    fs::create_symlink(atLimit, dir / "link.json");
    // Opening a pipe for reading normally waits for a writer. None ever comes, so a reader that
    // opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::optional<std::size_t> size;  // none: refused
        const char* line;                 // the error line's reason, for a refusal
    } cases[] = {
        {atLimit, Paths::kReadLimit, nullptr},
        {(dir / "link.json").string(), Paths::kReadLimit, nullptr},  // shipped files may be links
        {over, std::nullopt, "larger than"},
        {(dir / "zero.json").string(), std::nullopt, "not a regular file"},
        {(dir / "fifo.json").string(), std::nullopt, "not a regular file"},  // and no writer to wait for
        {(dir / "missing.json").string(), std::nullopt, nullptr},            // missing: no line
    };
    for (const auto& c : cases) {
        // A new capture per case, so that the empty check for a missing file sees no line from an
        // earlier refusal.
        LogCapture log;
        auto text = Paths::readFile(c.path);
        EXPECT_EQ(text ? std::optional(text->size()) : std::nullopt, c.size) << c.path;
        if (c.line) {
            EXPECT_TRUE(log.contains(LogChannel::Error, c.path + ": " + c.line)) << c.path;
        } else
            EXPECT_TRUE(log.lines().empty()) << c.path;
    }
    EXPECT_EQ(Paths::readFile(atLimit, 10), std::nullopt);  // a caller's own, smaller limit
    fs::remove_all(dir);
}

TEST(ShellTest, OnlyWebAndMailAddressesAreOpened) {
    // Stands in for the real opener: nothing is launched, and the list shows what got past the
    // check.
    Shell::setOpener([](const std::string& u) {
        opened().push_back(u);
        return true;
    });
    LogCapture log;
    EXPECT_TRUE(Shell::openURL("https://vessa.example.com/appserver/index.php/Privacy/Timberline"));
    EXPECT_TRUE(Shell::openURL("mailto:support@example.com?subject=Hi"));
    EXPECT_TRUE(Shell::openURL("HTTP://example.com"));
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "; rm -rf ~", "", "https://a\nb"})
        EXPECT_FALSE(Shell::openURL(bad)) << bad;
    // The three accepted addresses and no more: a refused one must not reach the opener at all,
    // whatever openURL() returns.
    EXPECT_EQ(opened().size(), 3u);
    EXPECT_TRUE(log.contains(LogChannel::Error, "Refused to open"));
    Shell::setOpener(nullptr);
}

}  // namespace
