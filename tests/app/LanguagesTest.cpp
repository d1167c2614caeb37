// The languages through the real executable: --lang and the system's locale choose a
// language from the table; English and Chinese read as before; an unknown code is refused
// with the codes the table has.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include "GameProcess.h"

namespace {

namespace fs = std::filesystem;
using gametest::Launch;
using gametest::run;

struct LanguageCase {
    const char* what;
    std::vector<std::string> args;
    const char* locale;  ///< LANG; LC_ALL and LC_MESSAGES unset
    std::vector<const char*> texts;
};

TEST(LanguagesTest, TheLevelSelectionSpeaksTheChosenLanguage) {
    const fs::path data = fs::temp_directory_path() / ("tl-lang-" + std::to_string(::getpid()));
    const LanguageCase cases[] = {
        {"--lang ja", {"--lang", "ja"}, "en_US.UTF-8", {"\"レベル選択\"", "\"アプリ情報\"", "\"終了\""}},
        {"a Japanese system", {}, "ja_JP.UTF-8", {"\"レベル選択\"", "\"アプリ情報\""}},
        {"--lang zh", {"--lang", "zh"}, "ja_JP.UTF-8", {"\"选择关卡\"", "\"关于\"", "\"退出\""}},
        {"a Chinese system", {}, "zh_TW.UTF-8", {"\"选择关卡\""}},
        {"--lang en", {"--lang", "en"}, "zh_CN.UTF-8", {"\"Select Level\"", "\"About\"", "\"Exit\""}},
        {"any other system", {}, "fr_FR.UTF-8", {"\"Select Level\""}},
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--headless", "--scene", "levels", "--frames", "3", "--print-screen", "--data-dir",
                                 data.string()});
        auto r = run(Launch{args, {{"LANG", c.locale}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}}});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        for (const char* t : c.texts) EXPECT_NE(r.output.find(t), std::string::npos) << t << " in\n" << r.output;
    }
    auto refused = run(Launch{{"--lang", "fr", "--headless"}, {}});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.output.find("--lang needs en, zh or ja"), std::string::npos) << refused.output;
    fs::remove_all(data);
}

}  // namespace
