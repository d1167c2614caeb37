// The difficulty tool, run as the real executable: the same seed gives the same files
// whatever the number of workers, and the better the player, the more it wins.
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "content/LevelStarTable.h"
#include "content/SimulatedPlayer.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened comes back as an empty string, so two missing files compare equal.
// The tests therefore also check the row count and the PNG size. Binary mode keeps the picture's
// bytes as they are.
std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

/// Runs the tool into a folder of its own; the exit status.
int runTool(const fs::path& out, const std::string& args) {
    // The log sits beside the output folder, not in it: `dir / "two"` logs to `dir / "two.log"`.
    // The shell opens the log before the tool starts, so the parent folder must exist already; the
    // fixture's SetUp makes it.
    const std::string cmd = std::string(TIMBERLINE_BINARY_DIR) + "/tools/difficulty --out " + out.string() +
                            " --assets " + TIMBERLINE_SOURCE_DIR + "/assets " + args + " >" +
                            (out.parent_path() / (out.filename().string() + ".log")).string() + " 2>&1";
    int rc = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code itself. A shell ended by a signal has
    // no exit code and gives -1, which equals none of the codes the tests expect.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Splits on newlines and commas only, with no handling of quotes. The newline at the end of the
// text adds no row, and a comma at the end of a line adds no cell, so a row whose last column is
// empty comes out one cell short.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream cellsIn(line);
        for (std::string cell; std::getline(cellsIn, cell, ',');) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

class DifficultyTool : public ::testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folders.
    fs::path dir = fs::temp_directory_path() / ("timberline-difficulty-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

// Late levels, where the three players lie far apart, so 20 trials (a standard error of
// about 11 points a rate) do not blur the order.
TEST_F(DifficultyTool, SameSeedSameFilesAndBetterPlayersWinMore) {
    const std::string args = "--trials 20 --levels 96-99 --seed 7";
    ASSERT_EQ(runTool(dir / "two", args + " --jobs 2"), 0) << slurp(dir / "two.log");
    ASSERT_EQ(runTool(dir / "three", args + " --jobs 3"), 0) << slurp(dir / "three.log");
    const std::string csv = slurp(dir / "two" / "difficulty.csv");
    EXPECT_EQ(csv, slurp(dir / "three" / "difficulty.csv"));
    const std::string png = slurp(dir / "two" / "difficulty.png");
    EXPECT_TRUE(png == slurp(dir / "three" / "difficulty.png"));
    ASSERT_GT(png.size(), 1000u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    auto rows = csvRows(csv);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"level", "boss", "trials", "novice", "casual", "expert", "bot_won",
                                                 "bot_spare_axes", "novice_stars", "casual_stars", "expert_stars",
                                                 "novice_three_stars", "casual_three_stars", "expert_three_stars",
                                                 "three_star_seconds"}));
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    std::vector<std::string> novices;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const auto& r = rows[i];
        ASSERT_EQ(r.size(), 15u);
        SCOPED_TRACE("level " + r[0]);
        EXPECT_EQ(r[0], std::to_string(95 + i));
        EXPECT_EQ(r[2], "20");
        const double novice = std::stod(r[3]), casual = std::stod(r[4]), expert = std::stod(r[5]);
        EXPECT_LE(novice, casual);
        EXPECT_LE(casual, expert);
        EXPECT_LT(novice, expert);  // the profiles differ at all
        EXPECT_EQ(r[6], "1");       // the perfect bot wins, with axes to spare or none
        EXPECT_GE(std::stoi(r[7]), 0);
        // The stars of the won rounds: 1 to 3 each, so their mean too (0 without a win).
        for (std::size_t k = 8; k < 11; ++k) {
            const double stars = std::stod(r[k]);
            EXPECT_TRUE(stars == 0 || (stars >= 1 && stars <= 3)) << rows[0][k] << " " << stars;
            const double three = std::stod(r[k + 3]);
            EXPECT_TRUE(three >= 0 && three <= 100) << rows[0][k + 3] << " " << three;
        }
        // The stars are counted by the level's shipped three-star time.
        EXPECT_FLOAT_EQ(std::stof(r[14]), content::starTable().secondsOf(std::stoi(r[0])));
        novices.push_back(r[3]);
    }
    // Another seed plays other games.
    ASSERT_EQ(runTool(dir / "other", "--trials 20 --levels 96-99 --seed 8 --profile novice"), 0);
    auto other = csvRows(slurp(dir / "other" / "difficulty.csv"));
    ASSERT_EQ(other.size(), 5u);
    std::vector<std::string> otherNovices;
    for (std::size_t i = 1; i < other.size(); ++i) otherNovices.push_back(other[i][3]);
    EXPECT_NE(novices, otherNovices);
}

// docs/difficulty.csv is what the tool measures on the shipped levels: for each profile, the
// three levels whose published rate lies nearest 50 % (where a change of a level or of the
// players moves it most) are measured again with the file's own trial count and the tool's
// default seed, and must lie within a few points. Re-measure the curve (scripts/difficulty)
// whenever a level or the simulated players change.
// Stars reward the better player: over the shipped levels each profile's won rounds earn
// more stars on average than the profile below it's.
TEST_F(DifficultyTool, ThePublishedStarsRiseWithThePlayer) {
    const auto published = csvRows(slurp(fs::path(TIMBERLINE_SOURCE_DIR) / "docs" / "difficulty.csv"));
    ASSERT_GT(published.size(), 10u);
    const auto& header = published[0];
    std::vector<double> means;
    for (const char* profile : {"novice_stars", "casual_stars", "expert_stars"}) {
        const auto at = static_cast<std::size_t>(std::find(header.begin(), header.end(), profile) - header.begin());
        ASSERT_LT(at, header.size()) << "docs/difficulty.csv has no column " << profile;
        double sum = 0;
        int n = 0;
        for (std::size_t r = 1; r < published.size(); ++r)
            if (const double stars = std::stod(published[r][at]); stars > 0) {
                sum += stars;
                ++n;
            }
        ASSERT_GT(n, 0);
        means.push_back(sum / n);
    }
    EXPECT_LT(means[0], means[1]);
    EXPECT_LT(means[1], means[2]);
    EXPECT_LT(means[1], 2.5) << "the casual player does not take three stars as a rule";
}

// The stars' rule over the published curve: the casual player's most common result is one
// or two stars, and the expert earns three on most of its wins (each level's share of one and
// two stars follows from its mean and its share of three).
TEST_F(DifficultyTool, ThePublishedStarsGiveTheCasualPlayerOneOrTwoAndTheExpertThree) {
    const auto published = csvRows(slurp(fs::path(TIMBERLINE_SOURCE_DIR) / "docs" / "difficulty.csv"));
    ASSERT_GT(published.size(), 10u);
    const auto& header = published[0];
    auto column = [&](const std::string& name) {
        const auto at = static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
        EXPECT_LT(at, header.size()) << "docs/difficulty.csv has no column " << name;
        return at;
    };
    const std::size_t trials = column("trials");
    std::vector<std::array<double, 3>> shares;  // per profile: wins with one, two, three stars
    for (const std::string profile : {"casual", "expert"}) {
        const std::size_t rate = column(profile), mean = column(profile + "_stars"),
                          three = column(profile + "_three_stars");
        ASSERT_LT(std::max({rate, mean, three}), header.size());
        std::array<double, 3> n{};
        for (std::size_t r = 1; r < published.size(); ++r) {
            const auto& row = published[r];
            const double wins = std::stod(row[rate]) / 100 * std::stod(row[trials]);
            const double m = std::stod(row[mean]), p3 = std::stod(row[three]) / 100;
            if (wins <= 0) continue;
            const double p2 = m - 1 - 2 * p3;  // p1 + p2 + p3 = 1, p1 + 2 p2 + 3 p3 = m
            n[0] += wins * (1 - p2 - p3);
            n[1] += wins * p2;
            n[2] += wins * p3;
        }
        shares.push_back(n);
    }
    EXPECT_LT(shares[0][2], std::max(shares[0][0], shares[0][1])) << "casual: three stars the most common result";
    EXPECT_GT(shares[1][2], shares[1][0] + shares[1][1]) << "expert: three stars on fewer than half its wins";
}

// The tool checks the stars' rule as it checks the curve's: on levels any clean round gets
// three stars, the casual player's three stars break it.
TEST_F(DifficultyTool, ChecksAndPrintsTheStarsRule) {
    ASSERT_EQ(runTool(dir / "easy", "--profile casual --levels 1-2 --trials 6 --check"), 1);
    const std::string log = slurp(dir / "easy.log");
    EXPECT_NE(log.find("stars: casual: 1 star 0.0 %, 2 stars 0.0 %, 3 stars 100.0 % of 12 wins (mean 3.00)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("curve: casual earns three stars on 100.0 % of its wins, as often as one or two"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("every rule holds"), std::string::npos) << log;
}

// --write-stars picks the measured levels' times into the assets' stars.txt and keeps the
// other levels' rows; it needs both players it picks from.
TEST_F(DifficultyTool, WritesTheMeasuredLevelsThreeStarTimesAndKeepsTheOthers) {
    const fs::path assets = dir / "assets";
    fs::copy(fs::path(TIMBERLINE_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    std::ofstream(assets / "levels" / "stars.txt", std::ios::trunc) << "1 7.5\n50 -\n98 0.1\n";
    const std::string args = "--levels 97-98 --trials 30 --seed 3 --jobs 4 --write-stars --assets " + assets.string();
    ASSERT_EQ(runTool(dir / "picked", args), 0) << slurp(dir / "picked.log");
    const auto table = content::parseStarTable(slurp(assets / "levels" / "stars.txt"), "stars.txt");
    ASSERT_TRUE(table.errors.empty()) << table.errors[0];
    EXPECT_EQ(table.secondsOf(1), 7.5f);
    EXPECT_EQ(table.seconds.count(50), 1u);
    ASSERT_EQ(table.seconds.count(97), 1u);
    ASSERT_EQ(table.seconds.count(98), 1u);
    EXPECT_NE(table.secondsOf(98), 0.1f) << "picked anew";
    EXPECT_EQ(table.seconds.size(), 4u);
    // The CSV counts the stars by the times just picked.
    const auto rows = csvRows(slurp(dir / "picked" / "difficulty.csv"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FLOAT_EQ(std::stof(rows[2][14]), table.secondsOf(98));

    EXPECT_EQ(runTool(dir / "one", "--profile casual --write-stars --assets " + assets.string()), 2);
    EXPECT_FALSE(fs::exists(dir / "one" / "difficulty.csv"));
}

TEST_F(DifficultyTool, ThePublishedCurveIsWhatTheToolMeasures) {
    const auto published = csvRows(slurp(fs::path(TIMBERLINE_SOURCE_DIR) / "docs" / "difficulty.csv"));
    ASSERT_GT(published.size(), 10u);
    const auto& header = published[0];
    auto column = [&](const std::string& name) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
    };
    ASSERT_LT(column("trials"), header.size());
    constexpr double kPoints = 3.0;
    for (const char* profile : {"novice", "casual", "expert"}) {
        SCOPED_TRACE(profile);
        const std::size_t at = column(profile);
        ASSERT_LT(at, header.size()) << "docs/difficulty.csv has no column " << profile;
        std::vector<std::pair<double, std::size_t>> byDistance;  // |rate - 50|, row
        for (std::size_t r = 1; r < published.size(); ++r) {
            const double rate = std::stod(published[r][at]);
            if (rate > 0 && rate < 100) byDistance.emplace_back(std::abs(rate - 50.0), r);
        }
        ASSERT_GE(byDistance.size(), 3u);
        std::sort(byDistance.begin(), byDistance.end());
        for (std::size_t k = 0; k < 3; ++k) {
            const auto& row = published[byDistance[k].second];
            const std::string level = row[column("level")];
            SCOPED_TRACE("level " + level);
            const fs::path out = dir / (std::string(profile) + level);
            ASSERT_EQ(runTool(out, "--profile " + std::string(profile) + " --levels " + level + "-" + level +
                                       " --trials " + row[column("trials")] + " --jobs 2"),
                      0)
                << slurp(dir / (out.filename().string() + ".log"));
            const auto measured = csvRows(slurp(out / "difficulty.csv"));
            ASSERT_EQ(measured.size(), 2u);
            const auto& mHeader = measured[0];
            const auto mAt =
                static_cast<std::size_t>(std::find(mHeader.begin(), mHeader.end(), profile) - mHeader.begin());
            ASSERT_LT(mAt, measured[1].size());
            EXPECT_NEAR(std::stod(measured[1][mAt]), std::stod(row[at]), kPoints)
                << "docs/difficulty.csv is out of date: run scripts/difficulty";
        }
    }
}

TEST_F(DifficultyTool, RefusesWhatItCannotPlay) {
    // All cases share the folder "bad". That works because none of them may leave a CSV there for
    // the next one to find.
    for (const char* args : {"--profile wizard", "--levels 0-3", "--levels 9-4", "--trials 0", "--aim-spread -1"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(runTool(dir / "bad", args), 2);
        EXPECT_FALSE(fs::exists(dir / "bad" / "difficulty.csv"));
    }
}

/// The shipped assets with level 1 replaced by `level`, in a folder of its own.
class OwnLevelFolder {
public:
    explicit OwnLevelFolder(const std::string& level) {
        // The copy creates `dir_` itself, and needs the recursive option to bring the subfolders
        // along.
        fs::copy(fs::path(TIMBERLINE_SOURCE_DIR) / "assets", dir_, fs::copy_options::recursive);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a level is read from it.
        std::ofstream(dir_ / "levels" / "1.json", std::ios::trunc) << level;
        eng::Paths::setAssetsDir(dir_.string());
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    }
    ~OwnLevelFolder() {
        fs::remove_all(dir_);
        // The assets folder is a setting of the whole process. Tests that run later would
        // otherwise look in the folder just removed.
        eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    }

private:
    fs::path dir_ = fs::temp_directory_path() / ("timberline-player-" + std::to_string(::getpid()));
};

// Trial t plays level 1 with seed 100 + t, so ten trials use seeds 100 to 109 for each profile. A
// steady and a spoiled player thus meet the same seeds, and `won` adds 0 or 1.
int wins(const content::PlayerProfile& p, int trials) {
    int n = 0;
    for (int t = 0; t < trials; ++t) n += content::playLevelOnce(1, p, 100 + t, 20).won;
    return n;
}

// Four small boards sliding fast, six axes: each error on its own makes a steady hand lose.
TEST(SimulatedPlayer, EachErrorCostsWins) {
    OwnLevelFolder own(R"({"level": 1, "targets": [
        {"position": [-1.5, 1.8, 12], "size": [0.5, 0.5, 0.4], "mover": {"X": true, "moveXVal": 3, "moveTime": 1}},
        {"position": [1.5, 0, 12], "size": [0.5, 0.5, 0.4], "mover": {"X": true, "moveXVal": -3, "moveTime": 0.9}},
        {"position": [-1.5, -1.8, 12], "size": [0.5, 0.5, 0.4], "mover": {"X": true, "moveXVal": 3, "moveTime": 0.8}},
        {"position": [1.5, -3.5, 12], "size": [0.5, 0.5, 0.4], "mover": {"X": true, "moveXVal": -3, "moveTime": 1.1}}]})");
    // A copy of the expert with its four errors set to zero, which the cases below bring back one
    // at a time.
    content::PlayerProfile steady = *content::PlayerProfile::named("expert");
    steady.aimSpread = steady.timingSpread = steady.speedError = steady.earlyChance = 0;
    // The baseline: without errors each of the ten games is won, so the losses further down come
    // from the one error added.
    EXPECT_EQ(wins(steady, 10), 10);
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*spoil)(content::PlayerProfile&);
    };
    // The last case sets the chance to 1 and both ends of the range to 0.3, so neither whether it
    // happens nor by how much is left to the dice.
    const Case cases[] = {
        {"aim", [](content::PlayerProfile& p) { p.aimSpread = 0.1; }},
        {"timing", [](content::PlayerProfile& p) { p.timingSpread = 0.3; }},
        {"speed", [](content::PlayerProfile& p) { p.speedError = 1; }},
        {"too early", [](content::PlayerProfile& p) { p.earlyChance = 1, p.earlyMin = p.earlyMax = 0.3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so the errors do not add up.
        content::PlayerProfile p = steady;
        c.spoil(p);
        EXPECT_LE(wins(p, 10), 3);
    }
}

}  // namespace
