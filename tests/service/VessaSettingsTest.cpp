// settings.json read at start: each unusable member reported once then, never later.
#include <fstream>
#include "ServiceFixture.h"
#include "service/ConfigComplaints.h"

using namespace Vessa;
using svctest::ServiceTest;

namespace {

class VessaSettingsReadTest : public ServiceTest {
protected:
    /// Own assets with this settings.json (none: no file).
    void settings(const std::optional<std::string>& text) {
        // Own assets are used even without a text, so the shipped settings.json cannot stand in
        // for the missing file. The reset comes after the write, or values loaded earlier would be
        // used.
        const std::string dir = useOwnAssets();
        if (text) std::ofstream(dir + "/StreamingAssets/settings.json", std::ios::binary) << *text;
        VessaSettings::reset();
    }
    // Covers the getters the game would call again and again, to show that none of them repeats a
    // complaint.
    static void useEverySetting() {
        (void)VessaSettings::serverRoot();
        (void)VessaSettings::privacyPage();
        (void)VessaSettings::storePage();
        (void)VessaSettings::feedbackAddress();
        (void)VessaSettings::remoteUpdate();
    }
};

TEST_F(VessaSettingsReadTest, EachUnusableMemberIsReportedOnceAtTheRead) {
    const std::string tag = "VESSAMSG VessaSettings ";
    struct Case {
        std::optional<std::string> file;
        // Expected in the order of reporting. Known members follow a fixed order, not the file's:
        // remote_update comes second in the file of the fourth case but last in its lines. Unknown
        // members follow the order of the file.
        std::vector<std::string> lines;
        // A refused value leaves the built-in root in place. An accepted one gets a closing slash
        // if it has none, as the last case shows.
        std::string serverRoot;
        bool remoteUpdate;
    } cases[] = {
        {std::nullopt, {"no settings.json, built-in settings used"}, "https://vessa.example.com/", false},
        {std::string("\x01\x02garbage{"),
         {"settings.json is not a JSON object, built-in settings used"},
         "https://vessa.example.com/",
         false},
        {std::string(R"(["server_root"])"),
         {"settings.json is not a JSON object, built-in settings used"},
         "https://vessa.example.com/",
         false},
        {std::string(R"({"server_root":"http://plain.example.com/","remote_update":"yes","store_page":5,)"
                     R"("feedback_address":"no-at-sign"})"),
         {R"(settings.json member server_root value "http://plain.example.com/" is not usable, kept )"
          "https://vessa.example.com/",
          "settings.json member store_page value 5 is not usable, kept none",
          R"(settings.json member feedback_address value "no-at-sign" is not usable, kept none)",
          R"(settings.json member remote_update value "yes" is not true or false, kept false)"},
         "https://vessa.example.com/",
         false},
        {std::string(R"({"remote_updates":true,"server_root":"https://staging.example.org/","Server_Root":"x"})"),
         {"settings.json member remote_updates value true is not a setting the game knows, ignored",
          R"(settings.json member Server_Root value "x" is not a setting the game knows, ignored)"},
         "https://staging.example.org/",
         false},
        {std::string(R"({"server_root":"https://staging.example.org","remote_update":true})"),
         {},
         "https://staging.example.org/",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.value_or("no file"));
        settings(c.file);
        log.clear();
        // The list of complaints is shared by the whole process, so it is cleared along with the
        // log. Both then start at index 0 and can be compared line by line.
        ConfigComplaints::clear();
        VessaSettings::read();
        const auto lines = log.lines();
        const auto complaints = ConfigComplaints::all();
        // The sizes are asserted first because the loop below indexes c.lines by the number of
        // logged lines.
        ASSERT_EQ(lines.size(), c.lines.size());
        ASSERT_EQ(complaints.size(), c.lines.size()) << "every line is a complaint a tool can list";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].channel, eng::LogChannel::Error);
            EXPECT_EQ(lines[i].text, tag + c.lines[i]);
            EXPECT_EQ(complaints[i].line(), c.lines[i]);
            EXPECT_EQ(complaints[i].file, "settings.json");
        }
        log.clear();
        // After the first read, 100 rounds through the getters and one more explicit read must add
        // nothing to the log.
        for (int frame = 0; frame < 100; ++frame) useEverySetting();
        VessaSettings::read();
        EXPECT_TRUE(log.lines().empty()) << "said once, at the read";
        EXPECT_EQ(VessaSettings::serverRoot(), c.serverRoot);
        // A value such as the text "yes" is not converted: only a JSON true switches the remote
        // update on.
        EXPECT_EQ(VessaSettings::remoteUpdate(), c.remoteUpdate);
    }
}

TEST_F(VessaSettingsReadTest, TheAboutPanelsAddressesMayBeLeftEmpty) {
    // An empty text in these three members is accepted without a complaint, whereas a wrong type
    // or a malformed address is reported.
    settings(std::string(R"({"privacy_host":"","store_page":"","feedback_address":""})"));
    useEverySetting();
    EXPECT_TRUE(ConfigComplaints::all().empty()) << "empty is a choice, not a fault";
    EXPECT_EQ(VessaSettings::privacyPage(), "");
    EXPECT_EQ(VessaSettings::storePage(), "");
    EXPECT_EQ(VessaSettings::feedbackAddress(), "");
}

TEST_F(VessaSettingsReadTest, TheServerRootCanBeReplacedForARunByAnHttpsAddressOnly) {
    settings(std::string(R"({"server_root":"https://shipped.example.com/"})"));
    // Plain http is refused even for the local machine, as are another scheme, an address without
    // a host, a blank inside the host and an empty text. Each refusal returns false and leaves the
    // root from settings.json in use.
    for (const char* bad : {"http://127.0.0.1:8080/", "ftp://x/", "https://", "https://a b/", ""}) {
        EXPECT_FALSE(VessaSettings::overrideServerRoot(bad)) << bad;
        EXPECT_EQ(VessaSettings::serverRoot(), "https://shipped.example.com/");
    }
    // Given without a closing slash, which is added, so the paths below join correctly. The port
    // is kept, and the three addresses built from the root all follow the replacement.
    ASSERT_TRUE(VessaSettings::overrideServerRoot("https://127.0.0.1:8443"));
    EXPECT_EQ(VessaSettings::gbConfigEndpoint(), "https://127.0.0.1:8443/appserver/index.php/GetGBConfig");
    EXPECT_EQ(VessaSettings::adConfigEndpoint(), "https://127.0.0.1:8443/appserver/index.php/GetADConfig");
    EXPECT_EQ(VessaSettings::forumPage(), "https://127.0.0.1:8443/bbs/m");
}

}  // namespace
