// docs/publisher.md cannot drift from the game: its shipped-file blocks are the shipped
// files, its JSON examples are read by the game's own readers, every member of the shipped
// files is in it, its analytics sequence is what a journey sends and its log lines are ones
// the game writes.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "ShellRun.h"
#include "support/FreshProcess.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using shelltest::readAll;
namespace ad = Vessa::advertisement;

// Splits a markdown guide into fenced blocks, then holds each kind of block against the thing it
// documents. SetUp reads the guide once into guide_ and blocks_, and the fixture's tests pick
// their blocks by marker, or by language and section heading. Each of them also checks how many
// blocks or lines it handled, so a renamed marker or heading cannot leave a loop passing with
// nothing checked. The environment variable test stands outside the fixture and works from the
// sources and the executable's own help text.
const fs::path kRoot = TIMBERLINE_SOURCE_DIR;

// Section and marker are copied in when the fence opens, so a block keeps the context it started
// with whatever follows it in the guide.
struct Block {
    std::string section;  ///< the "## " heading above it
    std::string marker;   ///< the "<!-- ... -->" line just above it, without the brackets
    std::string lang;     ///< after the opening fence
    std::string text;
    int line = 0;  ///< of the opening fence
};

// Reads line by line with two states: inside a block (open is set) or outside. Only a fence at
// column 0 counts, and a block whose closing fence never comes is dropped.
std::vector<Block> blocksOf(const std::string& markdown) {
    std::vector<Block> blocks;
    std::istringstream in(markdown);
    std::string line, section, lastMarker;
    int n = 0;
    std::optional<Block> open;
    while (std::getline(in, line)) {
        ++n;
        const auto fence = line.find("```");
        if (open) {
            if (fence == 0) {
                blocks.push_back(*open);
                open.reset();
            } else {
                // Lines inside a block are kept as they are, each with its newline; the continue
                // below keeps a "## " line in an example from being taken for a heading.
                open->text += line + '\n';
            }
            continue;
        }
        if (line.starts_with("## ")) section = line.substr(3);
        if (fence == 0) {
            open = Block{section, lastMarker, line.substr(3), "", n};
            continue;
        }
        // The marker text lies between 5 leading and 4 trailing characters, hence size - 9: "<!--
        // log lines -->" has 18 characters and leaves the 9 of "log lines". Blank lines keep the
        // marker for the coming fence, other text clears it.
        if (line.starts_with("<!-- ") && line.ends_with(" -->"))
            lastMarker = line.substr(5, line.size() - 9);
        else if (!line.empty())
            lastMarker.clear();
    }
    return blocks;
}

/// Every member name of a JSON document, at any depth.
void memberNames(const json& j, std::set<std::string>& out) {
    if (j.is_object())
        for (auto& [k, v] : j.items()) {
            out.insert(k);
            memberNames(v, out);
        }
    // Array elements have no names of their own, but objects inside them do; scalars end the
    // recursion.
    if (j.is_array())
        for (auto& v : j) memberNames(v, out);
}

class PublisherGuideTest : public ::testing::Test {
protected:
    void SetUp() override {
        guide_ = readAll(kRoot / "docs" / "publisher.md");
        ASSERT_FALSE(guide_.empty());
        blocks_ = blocksOf(guide_);
        ASSERT_GE(blocks_.size(), 8u);
        // A fatal failure inside start() would only return from start(); the wrapper makes it end
        // SetUp too, so the test body does not run.
        ASSERT_NO_FATAL_FAILURE(process_.start("timberline-guide"));
    }
    void TearDown() override { process_.end(); }

    std::string guide_;
    std::vector<Block> blocks_;
    testsupport::FreshProcess process_;
};

TEST_F(PublisherGuideTest, ShippedBlocksAreTheShippedFilesAndEveryMemberIsDescribed) {
    int shipped = 0;
    for (const Block& b : blocks_) {
        if (!b.marker.starts_with("shipped: ")) continue;
        ++shipped;
        // "shipped: " is 9 characters long, so the rest of the marker is the file's path relative
        // to the source root.
        const fs::path file = kRoot / b.marker.substr(9);
        // With exceptions off, malformed JSON comes back as a discarded value, which the next line
        // turns into a failure naming the file.
        const json onDisk = json::parse(readAll(file), nullptr, false);
        ASSERT_FALSE(onDisk.is_discarded()) << file;
        // Parsed values are compared, not text, so indentation and member order may differ between
        // guide and file.
        EXPECT_EQ(json::parse(b.text, nullptr, false), onDisk) << "publisher.md line " << b.line << " is not " << file;
        std::set<std::string> names;
        memberNames(onDisk, names);
        for (const std::string& name : names)
            EXPECT_NE(guide_.find("`" + name + "`"), std::string::npos)
                << file << " member " << name << " is not described";
    }
    EXPECT_EQ(shipped, 4) << "gbcfg.json, adcfg.json, settings.json and adsandbox.json";
}

TEST_F(PublisherGuideTest, EveryJsonExampleIsReadByTheGamesReader) {
    int read = 0;
    for (const Block& b : blocks_) {
        if (b.lang != "json") continue;
        SCOPED_TRACE("publisher.md line " + std::to_string(b.line));
        const json doc = json::parse(b.text, nullptr, false);
        // This also stops at malformed JSON, since a discarded value is not an object.
        ASSERT_TRUE(doc.is_object());
        // Reset before each example, so that it is not judged by what an earlier block loaded.
        testsupport::FreshProcess::resetLayers();
        if (b.section.starts_with("gbcfg.json")) {
            EXPECT_TRUE(Vessa::VESSAManager::readGbConfig(b.text));
            EXPECT_EQ(Vessa::VESSAManager::getGBConfigString("appname"), doc.value("appname", ""));
            for (auto& [k, v] : doc.items()) {
                // Members with this prefix have to be numbers: get<int>() throws on a string.
                if (k.starts_with("advertparam_")) {
                    EXPECT_EQ(Vessa::VESSAManager::getAdvertIntParam(k), v.get<int>()) << k;
                }
            }
        } else if (b.section.starts_with("adcfg.json")) {
            auto* manager = ad::AdvertManager::getInstance(std::string("Timberline"), std::string("guide"), false);
            ASSERT_NE(manager, nullptr);
            EXPECT_TRUE(manager->libInitByJConfig(b.text));
            for (const auto& place : doc["placeList"]) {
                auto* p = manager->getPlacement(place["name"].get<std::string>());
                ASSERT_NE(p, nullptr) << place["name"];
            }
        } else if (b.section.starts_with("settings.json")) {
            // The game reads it from its assets folder: one made for the example.
            const fs::path assets = fs::path(process_.dataDir) / "assets";
            fs::create_directories(assets / "StreamingAssets");
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete before the settings are read.
            std::ofstream(assets / "StreamingAssets" / "settings.json") << b.text;
            eng::Paths::setAssetsDir(assets.string());
            Vessa::VessaSettings::reset();
            // doc is const, so operator[] cannot add a missing member and requires the key to
            // exist: a settings example has to hold all six members read here.
            EXPECT_EQ(Vessa::VessaSettings::serverRoot(), doc["server_root"].get<std::string>());
            EXPECT_EQ(Vessa::VessaSettings::privacyHost(), doc["privacy_host"].get<std::string>());
            EXPECT_EQ(Vessa::VessaSettings::storePage(), doc["store_page"].get<std::string>());
            EXPECT_EQ(Vessa::VessaSettings::feedbackAddress(), doc["feedback_address"].get<std::string>());
            EXPECT_EQ(Vessa::VessaSettings::remoteUpdate(), doc["remote_update"].get<bool>());
            EXPECT_EQ(Vessa::VessaSettings::askAdConsent(), doc["ask_ad_consent"].get<bool>());
            // The assets folder is global to the process, so it is put back for the blocks and
            // tests that follow. Failed EXPECTs above do not return, so this line is still
            // reached.
            eng::Paths::setAssetsDir(TIMBERLINE_SOURCE_DIR "/assets");
        } else if (b.section.starts_with("adsandbox.json")) {
            std::string error;
            EXPECT_TRUE(ad::sandbox::Sandbox::loadSettingsText(b.text, &error)) << error;
        } else {
            // A new JSON section in the guide needs a branch here, or it fails instead of being
            // skipped.
            ADD_FAILURE() << "a JSON block under \"" << b.section << "\", which no reader is known for";
        }
        ++read;
    }
    EXPECT_GE(read, 6);
}

TEST_F(PublisherGuideTest, TheAnalyticsSequenceIsWhatTheJourneySends) {
    int checked = 0;
    for (const Block& b : blocks_) {
        if (!b.marker.starts_with("analytics: ")) continue;
        ++checked;
        // "analytics: " is 11 characters; what follows is the path of the journey's expected
        // output.
        const std::string expected = readAll(kRoot / b.marker.substr(11));
        const auto analytics = expected.find("--- analytics\n");
        ASSERT_NE(analytics, std::string::npos);
        // The block's lines come in this order among the journey's.
        std::istringstream lines(b.text);
        // The search starts at the heading itself, whose closing newline serves as the one before
        // the first event line.
        std::size_t at = analytics;
        for (std::string line; std::getline(lines, line);) {
            const auto found = expected.find("\n" + line + "\n", at);
            ASSERT_NE(found, std::string::npos)
                << "publisher.md line " << b.line << ": not sent in this order: " << line;
            // Moves past the leading newline only, leaving the trailing one to open the next
            // match. In "\na\nb\n", "a" is found at 0, the search resumes at 1 and finds "b" at 2.
            // Other lines may lie between, but a line listed twice must occur twice.
            at = found + 1;
        }
    }
    EXPECT_EQ(checked, 1);
}

TEST_F(PublisherGuideTest, EveryLogLineIsOneTheGameWrites) {
    std::string sources;
    for (const char* folder : {"service", "ads", "app", "engine", "screens", "content", "game"})
        for (const auto& e : fs::recursive_directory_iterator(kRoot / folder))
            if (e.path().extension() == ".cpp") sources += readAll(e.path());
    int lines = 0;
    for (const Block& b : blocks_) {
        if (b.marker != "log lines") continue;
        std::istringstream in(b.text);
        for (std::string line; std::getline(in, line);) {
            if (line.empty()) continue;
            ++lines;
            // The search runs over raw source text, so a listed line must stand there in one
            // unbroken piece, not be put together from several literals.
            EXPECT_NE(sources.find(line), std::string::npos) << "no source writes \"" << line << "\"";
            // The line must also fill a table cell of the guide, in backticks, besides being in
            // the log block.
            EXPECT_NE(guide_.find("| `" + line + "` |"), std::string::npos) << "\"" << line << "\" is not explained";
        }
    }
    EXPECT_GE(lines, 8);
}

}  // namespace

namespace {

// Each TIMBERLINE_ variable the game reads is told in --help, the README and this guide.
TEST(PublisherGuideVariables, EveryEnvironmentVariableOfTheGameIsDescribed) {
    std::set<std::string> names;
    for (const char* folder : {"app", "engine", "content", "service", "ads", "game", "screens"})
        for (const auto& e : fs::recursive_directory_iterator(kRoot / folder)) {
            if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
            const std::string text = readAll(e.path());
            for (auto at = text.find("getenv(\"TIMBERLINE_"); at != std::string::npos;
                 at = text.find("getenv(\"TIMBERLINE_", at + 1)) {
                // getenv(" is 8 characters, so start is the name's first letter and the name runs
                // to the next quote. Only calls with the name written as a literal are found.
                const auto start = at + 8;
                names.insert(text.substr(start, text.find('"', start) - start));
            }
        }
    // Without this, a search that matched nothing would let the loop below pass unrun.
    ASSERT_FALSE(names.empty());
    int status = 0;
    const std::string help = shelltest::run(std::string(TIMBERLINE_BINARY_DIR) + "/timberline --help", &status);
    const std::string readme = readAll(kRoot / "README.md"), guide = readAll(kRoot / "docs" / "publisher.md");
    for (const std::string& name : names) {
        EXPECT_NE(help.find(name), std::string::npos) << name << " is not in --help";
        EXPECT_NE(readme.find(name), std::string::npos) << name << " is not in the README";
        EXPECT_NE(guide.find(name), std::string::npos) << name << " is not in docs/publisher.md";
    }
}

}  // namespace
