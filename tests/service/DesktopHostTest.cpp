/*
 * Drives the desktop host through the calls the service makes and checks what leaves the process:
 * JSON lines in an analytics file, addresses handed to a URL opener, text handed to a clipboard
 * handler. The fixture puts a real DesktopHost in place of the host set up by its base, and two
 * recorders stand in for the system's opener and clipboard. Refused calls are checked both by
 * their log line and by the absence of any effect.
 */
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include "ServiceFixture.h"
#include "engine/core/Engine.h"
#include "service/VESSAReport.h"

using namespace Vessa;
using svctest::ServiceTest;

namespace {

// The recorders are plain functions and cannot reach the fixture, so what they record lives in
// statics that outlast a test; SetUp empties them.
std::vector<std::string>& opened() {
    static std::vector<std::string> v;
    return v;
}
bool recordOpen(const std::string& url) {
    opened().push_back(url);
    return true;
}
std::vector<std::string>& clipboard() {
    static std::vector<std::string> v;
    return v;
}
bool recordClipboard(const std::string& text) {
    clipboard().push_back(text);
    return true;
}

class DesktopHostTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        opened().clear();
        clipboard().clear();
        eng::Shell::setOpener(&recordOpen);
        auto h = std::make_unique<DesktopHost>();
        // NativeHost takes ownership on the next line, so this pointer is good only until another
        // host is set.
        desktop = h.get();
        NativeHost::setHost(std::move(h));
    }
    // A missing file gives an empty list, and a line that is not whole JSON makes parse throw,
    // which fails the test.
    std::vector<nlohmann::json> analyticsLines() {
        std::vector<nlohmann::json> out;
        std::ifstream in(dataDir + "/analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
    DesktopHost* desktop = nullptr;
};

TEST_F(DesktopHostTest, EventsTheFileCannotTakeAreKeptInOrderAndWrittenLater) {
    namespace fs = std::filesystem;
    const fs::path file = fs::path(dataDir) / DesktopHost::ANALYTICS_FILE;
    fs::create_directories(file);  // a folder where the file should be: every open fails
    eng::LogCapture log;
    const std::size_t extra = 5;
    // Five events more than the queue holds: e0 to e4 are pushed out, oldest first.
    for (std::size_t i = 0; i < DesktopHost::UNWRITTEN_LIMIT + extra; ++i)
        VESSAReport::reportEvent("e" + std::to_string(i));
    EXPECT_EQ(desktop->unwrittenEvents(), DesktopHost::UNWRITTEN_LIMIT);
    EXPECT_EQ(log.count("reportEvent cannot write"), 1);  // said once, not once a line
    // Works on the folder because it is empty; the next report can then create the file and flush
    // the whole queue.
    fs::remove(file);
    VESSAReport::reportEvent("after");  // joins the full queue, so one more old event goes
    EXPECT_EQ(desktop->unwrittenEvents(), 0u);
    EXPECT_TRUE(log.contains("; " + std::to_string(extra + 1) + " older ones were lost"));
    auto lines = analyticsLines();
    ASSERT_EQ(lines.size(), DesktopHost::UNWRITTEN_LIMIT);
    // "after" pushed out e5 as well, so six were lost and e6 is the first one written.
    EXPECT_EQ(lines.front()["event"], "e" + std::to_string(extra + 1));
    EXPECT_EQ(lines[lines.size() - 2]["event"], "e" + std::to_string(DesktopHost::UNWRITTEN_LIMIT + extra - 1));
    EXPECT_EQ(lines.back()["event"], "after");
}

TEST(NativeHostDefault, DesktopHostUnlessAnotherIsSet) {
    NativeHost::setHost(nullptr);
    EXPECT_NE(dynamic_cast<DesktopHost*>(&NativeHost::host()), nullptr);
}

TEST_F(DesktopHostTest, ReportEventAppendsOneJsonLinePerEvent) {
    VESSAReport::reportEvent("StartButtonDown");
    VESSAReport::reportBouns(2, 1, "7", "0");
    auto lines = analyticsLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["service"], "umeng");
    EXPECT_EQ(lines[0]["event"], "StartButtonDown");
    EXPECT_EQ(lines[0]["param"], "reporter,unity");
    EXPECT_EQ(lines[1]["event"], "um_plus_game_bonus");
    EXPECT_EQ(lines[1]["param"], "reporter,unity|game_bonus_source,2|game_coin,1|game_level,7|game_user_level,0");
    std::string time = lines[1]["time"];
    // The length of a UTC time with milliseconds: date 10, T 1, time 8, fraction 4, Z 1.
    EXPECT_EQ(time.size(), 24u);
    EXPECT_EQ(time.back(), 'Z');
}

// Class, method and argument list are each checked, and none of the three refusals may leave a
// line in the file.
TEST_F(DesktopHostTest, CallsForAnotherClassOrAnUnknownMethodAreRefused) {
    NativeHost::call("com.other.Host", "reportEvent",
                     {hostNone, std::string("umeng"), std::string("e"), std::string("p")});
    EXPECT_TRUE(log.contains(eng::LogChannel::Error, "refused call reportEvent of unknown class com.other.Host"));
    NativeHost::call(NativeHost::HOST_CLASS, "eraseDisk", {});
    EXPECT_TRUE(log.contains(eng::LogChannel::Error, "refused unknown method eraseDisk"));
    NativeHost::call(NativeHost::HOST_CLASS, "reportEvent", {std::string("too few")});
    EXPECT_TRUE(log.contains(eng::LogChannel::Error, "reportEvent refused"));
    EXPECT_TRUE(analyticsLines().empty());
}

TEST_F(DesktopHostTest, MailOpensAPercentEncodedMailtoAddress) {
    VESSAManager::mailString("support@vessa.example.com", "意见 反馈", std::nullopt);
    VESSAManager::mailString("support@vessa.example.com", "Hi", "a b\nc&cc=x@y");
    ASSERT_EQ(opened().size(), 2u);
    EXPECT_EQ(opened()[0], "mailto:support@vessa.example.com?subject=%E6%84%8F%E8%A7%81%20%E5%8F%8D%E9%A6%88");
    // Encoding & and = keeps "cc" inside the body text; left bare, it would start a mail field of
    // its own.
    EXPECT_EQ(opened()[1], "mailto:support@vessa.example.com?subject=Hi&body=a%20b%0Ac%26cc%3Dx%40y");
}

TEST_F(DesktopHostTest, MailAddressCannotAddHeaderFields) {
    VESSAManager::mailString("a@b.example?bcc=evil@x.example", "s", std::nullopt);
    ASSERT_EQ(opened().size(), 1u);
    // The ? and = are encoded but @ is kept, so the whole text stays one recipient.
    EXPECT_EQ(opened()[0], "mailto:a@b.example%3Fbcc%3Devil@x.example?subject=s");
}

TEST_F(DesktopHostTest, OnlyWebAndMailAddressesReachTheOpener) {
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x.example/", "mailto:a@b\n"}) {
        // Cleared for each address, so that an earlier refusal cannot satisfy the check below.
        log.clear();
        EXPECT_FALSE(eng::Shell::openURL(bad)) << bad;
        EXPECT_TRUE(log.contains(eng::LogChannel::Error, "Refused to open")) << bad;
    }
    EXPECT_TRUE(opened().empty());
    VESSAManager::mailString("support@vessa.example.com", "s", "line one\nline two");
    ASSERT_EQ(opened().size(), 1u) << "control characters of a mail are encoded, not refused";
}

TEST_F(DesktopHostTest, ShareGoesToTheClipboardWhenThereIsOne) {
    VESSAManager::shareString("Subject", "Body");
    // With no handler set the text is dropped, not kept for later: the list below holds only the
    // two later shares.
    EXPECT_TRUE(log.contains(eng::LogChannel::Warning, "shareString has no clipboard"));
    eng::Shell::setClipboardHandler(&recordClipboard);
    VESSAManager::shareString("Subject", "Body");
    VESSAManager::shareString("Only subject", "");
    // An empty body adds no line break after the subject.
    EXPECT_EQ(clipboard(), (std::vector<std::string>{"Subject\nBody", "Only subject"}));
}

TEST_F(DesktopHostTest, ConfigurationRunCountAndQuit) {
    NativeHost::call(NativeHost::HOST_CLASS, "setGBConfig", {hostNone, std::string("{\"a\":1}")});
    EXPECT_EQ(desktop->gbConfig(), "{\"a\":1}");
    EXPECT_TRUE(log.contains("setGBConfig received 7 bytes"));
    VESSAManager::setAppRunCount(5);
    EXPECT_TRUE(log.contains("setAppRunCount 5"));

    VESSAManager::CallQuit("Menu");  // no engine: only logged
    // From here CallQuit finds the running engine by itself and sets its quit request.
    eng::Engine engine;
    EXPECT_FALSE(engine.quitRequested());
    VESSAManager::CallQuit("Menu");
    EXPECT_TRUE(engine.quitRequested());
}

}  // namespace
