/*
 * The helpers of VESSAUtil are tested in groups: log lines, stored preferences, asset files, and
 * the form sent with a web request. Most of what is fixed here is how absence looks to a caller,
 * which differs between them: -1 for an integer preference, "" for a text preference or a
 * streaming asset, none for a resource. The web form also depends on the configuration held by
 * VESSAManager, so those tests call readGbConfig before they ask for the form.
 */
#include <fstream>
#include "ServiceFixture.h"
#include "service/VESSAUtil.h"

using namespace Vessa;
using svctest::ServiceTest;

namespace {

class VESSAUtilTest : public ServiceTest {};

TEST_F(VESSAUtilTest, LogLineGoesToTheChannelOfItsType) {
    struct Case {
        int type;
        eng::LogChannel channel;
    };
    // Only 2 and 3 leave the Info channel, for Warning and Error. Types 0, 4 and 5 go to Info just
    // as 1 does.
    const Case cases[] = {{1, eng::LogChannel::Info}, {5, eng::LogChannel::Info},    {0, eng::LogChannel::Info},
                          {4, eng::LogChannel::Info}, {2, eng::LogChannel::Warning}, {3, eng::LogChannel::Error}};
    for (const Case& c : cases) {
        log.clear();
        VESSAUtil::VESSALog(c.type, "SomeTag", "some message");
        auto lines = log.lines();
        // Exactly one line must exist before lines[0] is read.
        ASSERT_EQ(lines.size(), 1u) << "type " << c.type;
        EXPECT_EQ(lines[0].text, "VESSAMSG SomeTag some message") << "type " << c.type;
        EXPECT_EQ(lines[0].channel, c.channel) << "type " << c.type;
    }
}

// The line is the prefix, a blank, the tag, a blank and the message. Both blanks are written even
// when a part is absent, so with neither tag nor message the line still ends in two blanks.
TEST_F(VESSAUtilTest, AbsentTagOrMessageContributesNothingButTheBlanksStay) {
    VESSAUtil::VESSALog(1, std::nullopt, "msg");
    VESSAUtil::VESSALog(1, "tag", std::nullopt);
    VESSAUtil::VESSALog(1, std::nullopt, std::nullopt);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "VESSAMSG  msg");
    EXPECT_EQ(lines[1].text, "VESSAMSG tag ");
    EXPECT_EQ(lines[2].text, "VESSAMSG  ");
}

TEST_F(VESSAUtilTest, RunCountReadsZeroWhenAbsentOrNegative) {
    EXPECT_EQ(VESSAUtil::AppRunCount(), 0);
    // A negative count is stored as it is and turned into 0 only when read through AppRunCount().
    // The raw preference still holds -7, as the check two lines on shows.
    VESSAUtil::AppRunCount(-7);
    EXPECT_EQ(VESSAUtil::AppRunCount(), 0);
    EXPECT_EQ(VESSAUtil::getPreferenceInt("appruncount"), -7);
    VESSAUtil::AppRunCount(3);
    EXPECT_EQ(VESSAUtil::AppRunCount(), 3);
}

TEST_F(VESSAUtilTest, AbsentPreferencesReadMinusOneAndEmpty) {
    // -1 stands for "not there", which keeps a stored 0 apart from an absent entry. A stored -1
    // could not be told from an absent one.
    EXPECT_EQ(VESSAUtil::getPreferenceInt("never_written"), -1);
    EXPECT_EQ(VESSAUtil::getPreferenceString("never_written"), "");
    VESSAUtil::setPreferenceString("gbconfig", "{}");
    VESSAUtil::setPreferenceInt("count", 0);
    EXPECT_EQ(VESSAUtil::getPreferenceString("gbconfig"), "{}");
    EXPECT_EQ(VESSAUtil::getPreferenceInt("count"), 0);
    VESSAUtil::delPreference("count");
    EXPECT_EQ(VESSAUtil::getPreferenceInt("count"), -1);
}

TEST_F(VESSAUtilTest, MissingResourceIsNoneWithTheErrorLine) {
    // The name is given without an extension, which is why the error line writes ".*" behind it.
    EXPECT_EQ(VESSAUtil::getStringFromAssets("localizations/nothere"), std::nullopt);
    EXPECT_TRUE(log.contains(eng::LogChannel::Error,
                             "VESSAMSG VESSAUtil Read Local Config file failed, confirm "
                             "Resources/localizations/nothere.* is exist."));
}

TEST_F(VESSAUtilTest, ResourceIsReadByNameWithoutExtensionAndEmptyCountsAsMissing) {
    std::string assets = useOwnAssets();
    // The three leading bytes are the UTF-8 byte order mark, and the result must come back without
    // them. The temporary stream closes at the end of the statement, so the text is on disk before
    // it is read. The escape \xBF ends here because h is not a hex digit; a text starting with a
    // to f would be drawn into it.
    std::ofstream(assets + "/Resources/localizations/string.txt") << "\xEF\xBB\xBFhello|Hello|";
    // Opening the stream is enough to create a file of length zero, which is then reported like a
    // missing one.
    std::ofstream(assets + "/Resources/localizations/blank.txt");
    EXPECT_EQ(VESSAUtil::getStringFromAssets("localizations/string"), "hello|Hello|");
    EXPECT_EQ(VESSAUtil::getStringFromAssets("localizations/blank"), std::nullopt);
    EXPECT_TRUE(log.contains(eng::LogChannel::Error, "confirm Resources/localizations/blank.* is exist."));
}

TEST_F(VESSAUtilTest, StreamingAssetsReadAndMissingFileIsEmptyWithoutALine) {
    EXPECT_NE(VESSAUtil::getStringFromStreamingAssets("gbcfg.json").find("\"appname\""), std::string::npos);
    log.clear();
    // Unlike a missing resource, a missing streaming asset gives an empty text and logs nothing,
    // so the caller has to check for the empty result.
    EXPECT_EQ(VESSAUtil::getStringFromStreamingAssets("nothere.json"), "");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(VESSAUtilTest, FileNamesOutsideTheirFolderAreRefused) {
    // The names climb straight out, start at the root, or go down one folder and then up two. The
    // result is the same "" as for a missing file; only the error line tells a refusal apart.
    for (const char* name : {"../Resources/localizations/string.txt", "/etc/hostname", "a/../../x"}) {
        log.clear();
        EXPECT_EQ(VESSAUtil::getStringFromStreamingAssets(name), "") << name;
        EXPECT_TRUE(log.contains(eng::LogChannel::Error, "Refused")) << name;
    }
    // gbcfg.json does exist in that neighbouring folder, so a lookup that followed the two dots
    // could find it.
    EXPECT_EQ(VESSAUtil::getStringFromAssets("../StreamingAssets/gbcfg"), std::nullopt);
}

TEST_F(VESSAUtilTest, NullOrEmptyString) {
    EXPECT_TRUE(VESSAUtil::isNullorEmptyString(std::nullopt));
    EXPECT_TRUE(VESSAUtil::isNullorEmptyString(""));
    // A single blank counts as text, since nothing is trimmed.
    EXPECT_FALSE(VESSAUtil::isNullorEmptyString(" "));
}

TEST_F(VESSAUtilTest, DeviceIdIsStable) {
    EXPECT_FALSE(VESSAUtil::DeviceID().empty());
    EXPECT_EQ(VESSAUtil::DeviceID(), eng::Device::deviceId());
}

TEST_F(VESSAUtilTest, WebRequestParamUsesThePackageNameWithoutBaseApplicationId) {
    // The configuration holds no base_application_id, so package_name falls back to the device's
    // own package name. The form is compared as a whole, including the order of its fields.
    ASSERT_TRUE(VESSAManager::readGbConfig(R"({"channel":"desktop"})"));
    WebForm form = VESSAUtil::getWebRequestParam("desktop");
    WebForm expected = {{"did", eng::Device::deviceId()},
                        {"package_name", eng::Device::packageName()},
                        {"channel", "desktop"},
                        {"os", "Android"}};
    EXPECT_EQ(form, expected);
    EXPECT_TRUE(log.contains(eng::LogChannel::Info, "VESSAMSG VESSAUtil getWebRequestParam did " +
                                                        eng::Device::deviceId() + " package_name " +
                                                        eng::Device::packageName() + " channel desktop"));
}

TEST_F(VESSAUtilTest, WebRequestParamSendsTheBaseApplicationId) {
    ASSERT_TRUE(VESSAManager::readGbConfig(R"({"base_application_id":"com.corvid.base"})"));
    // A none channel is still sent, as an empty value, so the form keeps its four fields and their
    // positions.
    WebForm form = VESSAUtil::getWebRequestParam(std::nullopt);
    ASSERT_EQ(form.size(), 4u);
    EXPECT_EQ(form[1], (std::pair<std::string, std::string>{"package_name", "com.corvid.base"}));
    EXPECT_EQ(form[2], (std::pair<std::string, std::string>{"channel", ""}));
}

// Encoding works on UTF-8 bytes, so each of the two Chinese characters gives three groups. A blank
// becomes "+", and therefore a real "+" has to become "%2B". Of the marks tested, "-", ".", "_"
// and "*" stay as they are while "~" and "/" are encoded. An empty form gives an empty body.
TEST_F(VESSAUtilTest, EncodeFormPercentEncodesUtf8) {
    struct Case {
        WebForm form;
        std::string body;
    };
    const Case cases[] = {
        {{{"did", "abc123"}, {"os", "Android"}}, "did=abc123&os=Android"},
        {{{"channel", "a b&c=d"}}, "channel=a+b%26c%3Dd"},
        {{{"name", "中文"}}, "name=%E4%B8%AD%E6%96%87"},
        {{{"k", "-._*~+/"}}, "k=-._*%7E%2B%2F"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(VESSAUtil::encodeForm(c.form), c.body);
}

}  // namespace
