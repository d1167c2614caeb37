/*
 * Drives the about panel as a player would and checks what leaves the game. The fixture builds the
 * panel with its buttons and labels in an empty scene, uses a publisher's settings and puts a
 * recorder in place of the opener for web addresses. A test passes texts and addresses with
 * setAboutParam, runs a frame through show, clicks, and then reads the recorded addresses or the
 * host's share and mail calls. Two tests without the panel check how the settings turn into page
 * addresses.
 */
#include <fstream>
#include "ServiceFixture.h"
#include "engine/core/Engine.h"
#include "engine/ui/Widgets.h"
#include "service/VessaAbout.h"
#include "service/VessaSettings.h"
#include "service/VessaShare.h"

using namespace Vessa;
using svctest::ServiceTest;

namespace {

// The recorder is a free function without an object to keep its data, so the list is static. It
// outlives each test, which is why SetUp empties it.
std::vector<std::string>& openedUrls() {
    static std::vector<std::string> urls;
    return urls;
}
bool recordOpen(const std::string& url) {
    openedUrls().push_back(url);
    return true;
}

class VessaAboutTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        process.usePublisherSettings();  // every address given, as a publisher ships them
        openedUrls().clear();
        eng::Shell::setOpener(&recordOpen);
        // The scene has to exist before buildPanel, which creates its objects in it.
        scene = &engine.scenes().createEmptyScene("About");
        buildPanel();
    }

    eng::Button* addButton(const std::string& name, bool labelled) {
        auto& obj = scene->createObject(name, panel);
        // The text widget goes on a child object, where labelOf finds it again through the button.
        if (labelled) label(name + "Label", &obj);
        return &obj.addComponent<eng::Button>();
    }
    eng::TextWidget* label(const std::string& name, eng::GameObject* parent) {
        return &scene->createObject(name, parent).addComponent<eng::TextWidget>();
    }
    void buildPanel() {
        panel = &scene->createObject("AboutPanel");
        about = &panel->addComponent<VessaAbout>();
        about->shareButton = addButton("Share", true);
        about->shareButton->gameObject().addComponent<VessaShare>();
        about->privacyButton = addButton("Privacy", true);
        about->feedbackButton = addButton("Feedback", true);
        about->closeButton = addButton("Close", false);
        about->appNameText = label("AppName", panel);
        about->appVersionText = label("AppVersion", panel);
    }
    eng::TextWidget* labelOf(eng::Button* b) { return b->gameObject().getComponentInChildren<eng::TextWidget>(true); }
    // The panel's texts and button states are checked after a frame has run, since making the
    // object active may not be enough to start its components.
    void show() {
        panel->setActive(true);
        engine.frame(1.0f / 60.0f);
    }

    eng::Engine engine;
    eng::Scene* scene = nullptr;
    eng::GameObject* panel = nullptr;
    VessaAbout* about = nullptr;
};

TEST_F(VessaAboutTest, FirstShowSetsTheTexts) {
    show();
    EXPECT_EQ(about->appNameText->text, "Timberline");
    EXPECT_EQ(about->appVersionText->text, eng::Device::version());
    EXPECT_EQ(labelOf(about->privacyButton)->text, "Privacy Policy");
    EXPECT_EQ(labelOf(about->feedbackButton)->text, "Feedback");
}

TEST_F(VessaAboutTest, MainMenuPanelSharesSubjectAndBody) {
    // The line break in the body has to reach the host unchanged. The last argument, the forum
    // address, is only stored and is read back through m_bbs below.
    about->setAboutParam("Play!", "Come play:\nhttps://store.example/x", "https://vessa.example.com/p",
                         "https://vessa.example.com/bbs/m");
    show();
    ASSERT_TRUE(about->shareButton->gameObject().activeSelf());
    about->shareButton->click();
    auto calls = host->callsOf("shareString");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args,
              (HostArgs{hostNone, std::string("Play!"), std::string("Come play:\nhttps://store.example/x")}));
    EXPECT_EQ(about->m_bbs, "https://vessa.example.com/bbs/m");
}

TEST_F(VessaAboutTest, EmptyShareBodyPassesUnchanged) {
    about->setAboutParam("Play!", "", std::nullopt, std::nullopt);
    show();
    about->shareButton->click();
    auto calls = host->callsOf("shareString");
    ASSERT_EQ(calls.size(), 1u);
    // An empty body is passed as an empty text, not as none; a host can tell the two apart.
    EXPECT_EQ(calls[0].args[2], HostArg(std::string("")));
}

TEST_F(VessaAboutTest, LevelSelectionPanelHasNoShareButtonForGood) {
    panel->setActive(false);
    // No subject and no body before the first show means a panel without sharing. The button then
    // stays hidden even when a later call brings both texts, unlike the privacy button, which
    // returns once it gets an address. The other two buttons keep working.
    about->setAboutParam(std::nullopt, std::nullopt, "https://vessa.example.com/privacy", std::nullopt);
    show();
    EXPECT_FALSE(about->shareButton->gameObject().activeSelf());
    about->setAboutParam("Play!", "body", std::nullopt, std::nullopt);
    EXPECT_FALSE(about->shareButton->gameObject().activeSelf());

    about->privacyButton->click();
    EXPECT_EQ(openedUrls(), std::vector<std::string>{"https://vessa.example.com/privacy"});
    about->feedbackButton->click();
    EXPECT_EQ(host->callsOf("mailString").size(), 1u);
}

TEST_F(VessaAboutTest, PrivacyNoneKeepsTheEarlierAddress) {
    show();
    about->privacyButton->click();
    EXPECT_TRUE(openedUrls().empty()) << "no address set: nothing opens";
    about->setAboutParam("s", "b", "https://vessa.example.com/first", std::nullopt);
    // For the privacy address, none means "leave as it is": the second call does not clear the
    // first one's address. An empty text is different and hides the button.
    about->setAboutParam("s", "b", std::nullopt, std::nullopt);
    about->privacyButton->click();
    EXPECT_EQ(openedUrls(), std::vector<std::string>{"https://vessa.example.com/first"});
}

TEST_F(VessaAboutTest, PrivacyAddressThatIsNotAWebAddressIsRefused) {
    show();
    // The last entry has the right scheme but contains a line break, so checking the scheme alone
    // would let it through. Clearing the log in each turn makes every address produce its own
    // error line.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://x.example/\nrm"}) {
        log.clear();
        about->setAboutParam("s", "b", bad, std::nullopt);
        about->privacyButton->click();
        EXPECT_TRUE(log.contains(eng::LogChannel::Error, "Refused to open")) << bad;
    }
    EXPECT_TRUE(openedUrls().empty());
}

TEST_F(VessaAboutTest, FeedbackMailsTheLocalizedWordWithNoBody) {
    // Set before the panel is shown, because the labels take their words from the language current
    // at that time.
    eng::Device::setLanguage("zh_CN");
    show();
    EXPECT_EQ(labelOf(about->feedbackButton)->text, "意见反馈");
    about->feedbackButton->click();
    auto calls = host->callsOf("mailString");
    ASSERT_EQ(calls.size(), 1u);
    // The subject is the same localized word as on the button, and the body is none rather than an
    // empty text.
    EXPECT_EQ(calls[0].args, (HostArgs{hostNone, VessaSettings::feedbackAddress(), std::string("意见反馈"), hostNone}));
    EXPECT_EQ(VessaSettings::feedbackAddress(), "feedback@publisher.test");
}

TEST_F(VessaAboutTest, CloseHidesThePanel) {
    show();
    about->closeButton->click();
    EXPECT_FALSE(panel->activeSelf());
}

// Runs without the fixture, so it points to the real assets itself. The settings are cached: the
// first reset makes them load from there, the last keeps them from reaching the next test.
TEST(VessaSettingsTest, AddressesBuiltFromTheShippedSettings) {
    eng::Paths::setAssetsDir(TIMBERLINE_SOURCE_DIR "/assets");
    VessaSettings::reset();
    EXPECT_EQ(VessaSettings::serverRoot(), "https://vessa.example.com/");
    EXPECT_EQ(VessaSettings::forumPage(), "https://vessa.example.com/bbs/m");
    EXPECT_EQ(VessaSettings::gbConfigEndpoint(), "https://vessa.example.com/appserver/index.php/GetGBConfig");
    EXPECT_FALSE(VessaSettings::remoteUpdate()) << "the shipped server root is a placeholder";
    // The about panel's addresses are the publisher's: the game ships none that looks real.
    EXPECT_EQ(VessaSettings::privacyHost(), "");
    EXPECT_EQ(VessaSettings::privacyPage(), "");
    EXPECT_EQ(VessaSettings::storePage(), "");
    EXPECT_EQ(VessaSettings::feedbackAddress(), "");
    VessaSettings::reset();
}

TEST(VessaSettingsTest, APublishersAddressesMakeThePages) {
    testsupport::FreshProcess process;
    // start reports its failures with fatal assertions, which end only start itself; this wrapper
    // ends the test as well.
    ASSERT_NO_FATAL_FAILURE(process.start("timberline-svc"));
    process.usePublisherSettings();
    // The page is the publisher's privacy host followed by a fixed path and the game's name.
    EXPECT_EQ(VessaSettings::privacyPage(), "https://privacy.publisher.test/appserver/index.php/Privacy/Timberline");
    EXPECT_EQ(VessaSettings::storePage(), "https://store.publisher.test/timberline");
    EXPECT_EQ(VessaSettings::feedbackAddress(), "feedback@publisher.test");
    EXPECT_EQ(VessaSettings::forumPage(), "https://config.publisher.test/bbs/m");
    process.end();
}

TEST_F(VessaAboutTest, AnAddressLeftEmptyHidesItsButton) {
    const std::string dir = useOwnAssets();
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // reset makes the settings load again.
    std::ofstream(dir + "/StreamingAssets/settings.json", std::ios::binary) << R"({"feedback_address":""})";
    VessaSettings::reset();
    // Two ways to be without an address: the privacy address is given as an empty text here, the
    // feedback address is empty in the settings. Both hide their button, while sharing has its
    // texts and stays.
    about->setAboutParam(std::string("s"), std::string("b"), std::string(""), std::nullopt);
    show();
    EXPECT_FALSE(about->privacyButton->gameObject().activeSelf());
    EXPECT_FALSE(about->feedbackButton->gameObject().activeSelf());
    EXPECT_TRUE(about->shareButton->gameObject().activeSelf());
    about->setAboutParam(std::string("s"), std::string("b"), std::string("https://p.example.org/"), std::nullopt);
    EXPECT_TRUE(about->privacyButton->gameObject().activeSelf()) << "an address given later brings it back";
    VessaSettings::reset();
}

}  // namespace
