// The data folder through the real executable: a store that cannot be written keeps its
// progress and says so, only a damaged one is moved aside, --print-prefs changes nothing,
// a folder that cannot be used ends the run, one game per folder, no file followed through
// a link.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include "GameProcess.h"
#include "engine/platform/Preferences.h"

namespace {

namespace fs = std::filesystem;
using gametest::Launch;
using gametest::run;

// Runs the real program on data folders prepared in a certain state and checks its exit code, its
// output and the files left behind. The fixture gives each test a root of its own and a path for
// the data folder inside it, which is not created, so a test decides whether it exists and what it
// holds. A typical test writes a store with writeProgress, starts the game with the arguments from
// play, then starts it again with those from printPrefs to see what survived. Permissions are
// often taken away on the way, and TearDown gives them back so that the tree can be removed.
struct DataFolderTest : ::testing::Test {
    // Holds the data folder and whatever a test needs outside it, such as link targets and home
    // folders.
    fs::path root;
    fs::path dir;
    void SetUp() override {
        // The process id and the test's name are both in the path, so tests running side by side
        // do not share a folder.
        root = fs::temp_directory_path() / ("tl-data-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        // Set outright because the umask may have taken bits away. Runs with asNobody have to get
        // through root to reach dir.
        fs::permissions(root, fs::perms(0755));  // other users may pass through
        dir = root / "data";
    }
    void TearDown() override {
        std::error_code ec;
        // A folder is visited before its contents, so it gets its write permission back before the
        // walk goes into it; entries cannot be deleted from a folder without that. Links are
        // passed over because fs::permissions follows them and would change the target, which may
        // lie outside root, as /dev/null does.
        for (auto& e : fs::recursive_directory_iterator(root, ec))
            if (!e.is_symlink()) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root);
    }
    std::string db() const { return (dir / "prefs.db").string(); }
    // Adds --frames 20 to keep the run short, unless extra brings its own --frames, since a flag
    // given twice is refused. So play({"--level", "1"}) runs 20 frames on level 1, and
    // play({"--frames", "2"}) passes --frames once, with 2.
    std::vector<std::string> play(std::vector<std::string> extra = {}) const {
        std::vector<std::string> args = {"--headless", "--data-dir", dir.string()};
        if (std::find(extra.begin(), extra.end(), "--frames") == extra.end())
            args.insert(args.end(), {"--frames", "20"});
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    std::vector<std::string> printPrefs() const { return {"--data-dir", dir.string(), "--print-prefs"}; }
    // Needs dir to exist, as the iterator throws otherwise. A set, so that comparisons do not
    // depend on the order in which the folder is listed.
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }
};

// Gives an empty string for a file that cannot be opened, so a missing file differs from any
// expected content that is not empty.
std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Replaces the content but keeps the mode of a file that is already there. The folder must exist,
// because a stream does not create it.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

/// Levels 1 to 9 won and a best score of 150, closed cleanly.
void writeProgress(const std::string& path) {
    eng::Preferences p(path);
    // The level number itself is the key, so level 9 is stored as "9" with the value 1.
    for (int level = 1; level <= 9; ++level) p.setInt(std::to_string(level), 1);
    p.setInt("BestScore", 150);
}

// Looks for the best score and the last level only. The newline before the 9 keeps a key such as
// 19 from matching; it can be relied on because the entries are sorted and 8 is printed before 9.
bool showsProgress(const std::string& printed) {
    return printed.find("BestScore\t150\n") != std::string::npos && printed.find("\n9\t1\n") != std::string::npos;
}

TEST_F(DataFolderTest, StoreThatCannotBeWrittenKeepsItsProgressAndSaysSo) {
    // Two ways to make writing fail: a limit of 0 bytes on file size, where no data can be added,
    // and a folder in which another user may not create files.
    struct Case {
        const char* fault;
        bool fullDisk;
        bool readOnlyFolder;
    } cases[] = {{"full disk", true, false}, {"read-only folder", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeProgress(db());
        // Read after writeProgress has returned and closed the store, so these are its final
        // bytes.
        const std::string before = bytesOf(db());
        if (c.readOnlyFolder) {
            // The store is opened to reading by others, so that the run under another user fails
            // at writing and not already at reading.
            fs::permissions(db(), fs::perms(0644));
            fs::permissions(dir, fs::perms(0555));
        }
        Launch l{play()};
        if (c.fullDisk) l.fileSizeLimit = 0;
        // Permission bits do not hold back root, so if the tests run as root the closed folder has
        // an effect only under another user.
        l.asNobody = c.readOnlyFolder;
        auto r = run(l);
        // The game still plays and ends normally; lost saving is a warning, not a failed run.
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("Progress cannot be saved"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("damaged"), std::string::npos) << r.output;
        EXPECT_EQ(bytesOf(db()), before);
        // A file with "corrupt" in its name would mean that a healthy store had been moved aside
        // just because it could not be written.
        for (auto& name : names()) EXPECT_EQ(name.find("corrupt"), std::string::npos) << name;
        // The progress is still there for the next start.
        auto printed = run({printPrefs()});
        EXPECT_TRUE(showsProgress(printed.output)) << printed.output;
    }
}

TEST_F(DataFolderTest, DamagedStoresAreEachKeptUnderANameOfTheirOwn) {
    fs::create_directories(dir);
    writeProgress(db());
    const std::string healthy = bytesOf(db());
    // Two kinds of damage: a real store cut off after 5000 bytes, whose beginning is still right,
    // and 4000 letters that were never a store.
    const std::string damaged[] = {healthy.substr(0, 5000), std::string(4000, 'x')};
    std::set<std::string> expected;
    for (const auto& bytes : damaged) {  // two starts within a second or two
        // In the second round this overwrites the new store that the first run started, so the
        // program finds damage again at once and needs a second name to keep it under.
        writeFile(db(), bytes);
        auto r = run({play()});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NE(r.output.find("is damaged"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("and started a new one"), std::string::npos) << r.output;
        expected.insert(bytes);
    }
    // Collects contents, not names: had the second damaged store replaced the first, only one of
    // the two would be in the set. Names ending in -wal are left out, since only the store's own
    // bytes are compared.
    std::set<std::string> kept;
    for (auto& name : names())
        if (name.rfind("prefs.db.corrupt-", 0) == 0 && !name.ends_with("-wal")) kept.insert(bytesOf(dir / name));
    EXPECT_EQ(kept, expected);
    auto printed = run({printPrefs()});
    EXPECT_EQ(printed.exitCode, 0) << printed.output;
    // The count is 1 and not 2 because the second run also began with a new store and counted only
    // itself.
    EXPECT_NE(printed.output.find("appruncount\t1\n"), std::string::npos) << printed.output;
}

TEST_F(DataFolderTest, DamagedStoreThatCannotBeMovedAsideIsSaidSo) {
    fs::create_directories(dir);
    writeFile(db(), std::string(4000, 'x'));
    fs::permissions(db(), fs::perms(0644));
    // Renaming a file needs write permission on its folder, so 0555 here is what stops the move,
    // whatever the mode of the file.
    fs::permissions(dir, fs::perms(0555));
    Launch l{play()};
    l.asNobody = true;
    auto r = run(l);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Both reasons have to be in the message: why the store is taken for damaged, and why it
    // stayed where it was.
    EXPECT_NE(r.output.find("is damaged (file is not a database); it could not be moved aside (Permission denied)"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("kept it as"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Progress cannot be saved"), std::string::npos) << r.output;
    EXPECT_EQ(bytesOf(db()), std::string(4000, 'x'));
}

TEST_F(DataFolderTest, PrintPrefsChangesNothing) {
    // A damaged store is reported, not moved; a missing folder is not made.
    fs::create_directories(dir);
    writeFile(db(), std::string(4000, 'x'));
    auto r = run({printPrefs()});
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("is damaged"), std::string::npos) << r.output;
    // The set must match exactly, so neither a renamed copy nor a new file beside the store would
    // pass.
    EXPECT_EQ(names(), std::set<std::string>{"prefs.db"});
    EXPECT_EQ(bytesOf(db()), std::string(4000, 'x'));
    fs::remove_all(dir);
    r = run({printPrefs()});
    EXPECT_EQ(r.exitCode, 1) << r.output;  // nothing to print is said, not shown as an empty store
    EXPECT_EQ(r.output, "timberline: the data folder " + dir.string() + " does not exist; nothing is stored there\n");
    EXPECT_FALSE(fs::exists(dir));
    // A store in a folder it cannot write is printed all the same, leaving no file beside it.
    fs::create_directories(dir);
    writeProgress(db());
    fs::permissions(db(), fs::perms(0644));
    fs::permissions(dir, fs::perms(0555));
    Launch l{printPrefs()};
    l.asNobody = true;
    r = run(l);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(showsProgress(r.output)) << r.output;
    // Reading the store must not leave a -wal or -shm file either.
    EXPECT_EQ(names(), std::set<std::string>{"prefs.db"});
}

TEST_F(DataFolderTest, PrintPrefsWithNoStoreItCanReadExitsOne) {
    writeFile(root / "a-file", "x");
    fs::create_directories(root / "elsewhere");
    writeProgress((root / "elsewhere" / "prefs.db").string());
    // make builds the data folder for its row and is called only after the old one is removed. The
    // functions refer to root and dir of the fixture, so they must run while the test does.
    struct Case {
        const char* what;
        std::function<void()> make;
        bool asNobody;
        const char* says;
    } cases[] = {
        {"the folder is a file", [&] { fs::copy_file(root / "a-file", dir); }, false, "is not a folder"},
        {"no store in the folder", [&] { fs::create_directories(dir); }, false, "prefs.db does not exist"},
        {"the store a link to a good one",
         [&] {
             // The target is a good store with progress in it, so the check at the end of the loop
             // would show it if the link were followed.
             fs::create_directories(dir);
             fs::create_symlink(root / "elsewhere" / "prefs.db", db());
         },
         false, "it is a symbolic link"},
        {"a store it may not read",
         [&] {
             fs::create_directories(dir);
             // The folder is opened to others so that the run gets as far as the store and is
             // stopped by the store's own 0600.
             fs::permissions(dir, fs::perms(0755));
             writeProgress(db());
             fs::permissions(db(), fs::perms(0600));
         },
         true, "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        c.make();
        Launch l{printPrefs()};
        l.asNobody = c.asNobody;
        auto r = run(l);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_FALSE(showsProgress(r.output)) << r.output;
    }
}

TEST_F(DataFolderTest, FolderThatCannotBeUsedEndsTheRunWithOneLine) {
    writeFile(root / "a-file", "x");
    fs::create_directories(root / "closed-home");
    fs::permissions(root / "closed-home", fs::perms(0555));
    // what is only for the failure text. The last row is used again after the loop by its index,
    // so rows must be added behind it or the index changed.
    struct Case {
        const char* what;
        Launch launch;
    } cases[] = {
        {"a file", {{"--headless", "--frames", "5", "--data-dir", (root / "a-file").string()}}},
        {"inside /proc", {{"--headless", "--frames", "5", "--data-dir", "/proc/timberline"}}},
        {"HOME is /proc", {{"--headless", "--frames", "5"}, {{"HOME", "/proc"}, {"XDG_DATA_HOME", ""}}}},
        {"HOME cannot be written",
         {{"--headless", "--frames", "5"},
          {{"HOME", (root / "closed-home").string()}, {"XDG_DATA_HOME", ""}},
          {},
          true}},
    };
    for (const auto& c : cases) {
        auto r = run(c.launch);
        EXPECT_EQ(r.exitCode, 1) << c.what << ": " << r.output;
        EXPECT_NE(r.output.find("data folder"), std::string::npos) << c.what << ": " << r.output;
        // Exactly one newline: the refusal is a single line with nothing before or after it.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << c.what << ": " << r.output;
    }
    // The folder on the way that refused is named with its own reason (it said "No such file
    // or directory" of the data folder, hiding the permission error above it).
    auto r = run(cases[3].launch);
    // The data folder would be closed-home/.local/share/timberline. The first part that has to be
    // made is .local, so that is the path the message must name, not the full one.
    EXPECT_NE(r.output.find("cannot be made: " + (root / "closed-home" / ".local").string() + ": Permission denied"),
              std::string::npos)
        << r.output;
}

TEST_F(DataFolderTest, OneGamePerFolderAndEveryStartCounted) {
    fs::create_directories(dir);
    {
        // Another game holds the folder.
        int fd = ::open((dir / "timberline.lock").c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // The lock stays with this test's descriptor while the game runs. flock treats the game's
        // own opening of the file as a separate holder, so it is refused there.
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        auto r = run({play()});
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("another timberline is running"), std::string::npos) << r.output;
        ::close(fd);
    }
    // The refused start must not have created a store, which shows that the lock is taken before
    // the store is opened.
    EXPECT_FALSE(fs::exists(dir / "prefs.db"));
    // Starts at once: each either plays (and is counted) or is refused.
    constexpr int kStarts = 12;
    std::vector<std::thread> threads;
    // Sized before the threads start, because each writes to its own element without a lock;
    // growing the vector meanwhile would move the elements.
    std::vector<gametest::Finished> results(kStarts);
    // i is captured by value, as the loop changes it while the threads run.
    for (int i = 0; i < kStarts; ++i) threads.emplace_back([&, i] { results[i] = run({play({"--frames", "2"})}); });
    for (auto& t : threads) t.join();
    int played = 0;
    for (auto& r : results) {
        // 0 is a start that played, 1 one that found the folder taken; anything else, such as a
        // crash, fails the test.
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.output;
        played += r.exitCode == 0;
    }
    EXPECT_GE(played, 1);
    auto printed = run({printPrefs()});
    // The stored count must equal the starts that ended with 0: if 5 of the 12 played and 7 were
    // refused, it has to read 5. A lost update or a counted refusal would both show.
    EXPECT_NE(printed.output.find("appruncount\t" + std::to_string(played) + "\n"), std::string::npos)
        << printed.output << " played " << played;
}

TEST_F(DataFolderTest, ALinkedFolderOnTheWayIsFollowedAndSaves) {
    fs::create_directories(root / "homes" / "player");
    fs::create_symlink(root / "homes", root / "linked-homes");  // as some systems link /home
    fs::create_directories(root / "elsewhere");
    fs::create_directories(root / "xdg");
    fs::create_symlink(root / "elsewhere", root / "xdg" / "timberline");
    fs::create_directories(root / "real");
    fs::create_symlink(root / "real", root / "link");
    // realFolder is where the store must end up once the links are resolved. The arguments and the
    // environment are kept apart so that the same pair can be used for the game and for
    // --print-prefs.
    struct Case {
        const char* what;
        std::vector<std::string> dataDirArgs;
        std::vector<std::pair<std::string, std::string>> env;
        fs::path realFolder;
    } cases[] = {
        {"--data-dir a link", {"--data-dir", (root / "link").string()}, {}, root / "real"},
        {"HOME under a linked folder",
         {},
         {{"HOME", (root / "linked-homes" / "player").string()}, {"XDG_DATA_HOME", ""}},
         root / "homes" / "player" / ".local" / "share" / "timberline"},
        {"XDG_DATA_HOME/timberline a link", {}, {{"XDG_DATA_HOME", (root / "xdg").string()}}, root / "elsewhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--headless", "--autoplay", "--levels", "1-1"};
        args.insert(args.end(), c.dataDirArgs.begin(), c.dataDirArgs.end());
        auto r = run({args, c.env});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output.find("cannot be saved"), std::string::npos) << r.output;
        // symlink_status does not follow a link at the last step, so prefs.db has to be a regular
        // file itself in the real folder.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.realFolder / "prefs.db")));
        std::vector<std::string> print = c.dataDirArgs;
        print.push_back("--print-prefs");
        auto printed = run({print, c.env});
        EXPECT_EQ(printed.exitCode, 0) << printed.output;
        // A newline is put before the output so that key 1 is found even on its first line, while
        // 11 followed by 1 does not match.
        EXPECT_NE(("\n" + printed.output).find("\n1\t1\n"), std::string::npos) << printed.output;  // level 1 won
    }
}

TEST_F(DataFolderTest, ALockThatCannotBeTakenRefusesTheStart) {
    writeFile(root / "elsewhere", "x");
    // make gets the path of the lock file and puts something there that is not a regular file; why
    // is the part of the message that must describe it.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* why;
    } cases[] = {
        {"a link to /dev/null", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "a symbolic link"},
        {"a link to a file", [&](const fs::path& p) { fs::create_symlink(root / "elsewhere", p); }, "a symbolic link"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(dir / "timberline.lock");
        auto r = run({play()});
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find("timberline.lock cannot be taken (it is " + std::string(c.why) + ")"),
                  std::string::npos)
            << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        // The refusal has to come before the store is made.
        EXPECT_FALSE(fs::exists(dir / "prefs.db"));  // nothing played
    }
    // The second row's link pointed to this file; taking the lock must not have written to it or
    // emptied it.
    EXPECT_EQ(bytesOf(root / "elsewhere"), "x");
}

TEST_F(DataFolderTest, EverythingMadeIsPrivateWhateverTheUmask) {
    // A HOME with nothing in it yet: the folders on the way are made too. Killed while it
    // plays, so the store's -wal and -shm files are still there.
    const fs::path home = root / "new-home";
    // A hundred levels keep the game busy long enough for the signal to reach it during play.
    Launch l{{"--headless", "--autoplay", "--levels", "1-100"}, {{"HOME", home.string()}, {"XDG_DATA_HOME", ""}}};
    // With a umask of 0 the system removes no bits, so the modes seen below are the ones the
    // program itself asked for.
    l.umask = 0;
    const fs::path data = home / ".local" / "share" / "timberline";
    // Waits for both files because both are looked for below. SIGKILL cannot be caught, so the
    // program has no chance to close the store and remove its side files.
    auto r = gametest::runAndSignalWhen(
        l, [&](const std::string&) { return fs::exists(data / "prefs.db-shm") && fs::exists(data / "Vessa"); }, SIGKILL,
        std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(data / "prefs.db")) << r.output;
    EXPECT_TRUE(fs::exists(data / "prefs.db-wal"));
    EXPECT_TRUE(fs::exists(data / "Vessa"));
    // lstat looks at a link itself and not at its target. The mask 07777 keeps the set-id and
    // sticky bits too, so a stray one of those would fail the comparison.
    auto mode = [](const fs::path& p) {
        struct stat st {};
        ::lstat(p.c_str(), &st);
        return st.st_mode & 07777;
    };
    for (const fs::path& made : {home, home / ".local", home / ".local" / "share", data})
        EXPECT_EQ(mode(made), 0700u) << made;
    // Covers whatever the run left in the folder, so a file added to the program later is checked
    // without a change here.
    for (const auto& e : fs::recursive_directory_iterator(data))
        EXPECT_EQ(mode(e.path()), e.is_directory() ? 0700u : 0600u) << e.path();
}

TEST_F(DataFolderTest, TheAnalyticsFileIsMovedAsideWhenFullAsTheLogIs) {
    // It grew without bound (3.4 MB after 50 runs).
    fs::create_directories(dir);
    std::string old;
    // One line is 79 bytes. The loop below adds it while it still fits into 1 MiB, which is 13273
    // times or 1048567 bytes; the 9 bytes left are too few for another entry.
    const std::string line = R"({"time":"2026-12-01T10:00:00.000Z","service":"unity","event":"old","param":""})"
                             "\n";
    while (old.size() + line.size() <= (1u << 20)) old += line;
    writeFile(dir / "analytics.jsonl", old);
    fs::permissions(dir / "analytics.jsonl", fs::perms(0600));
    auto r = run({play({"--level", "1"})});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The old file must be moved as a whole, so the .1 file is compared byte for byte.
    EXPECT_EQ(bytesOf(dir / "analytics.jsonl.1"), old);
    const std::string now = bytesOf(dir / "analytics.jsonl");
    EXPECT_NE(now.find("\"event\":\"level1_enter\""), std::string::npos) << now;
    EXPECT_EQ(now.find("\"event\":\"old\""), std::string::npos);
    // Twenty frames write little, so a size near the old 1 MiB would mean that the old entries
    // were carried over.
    EXPECT_LT(now.size(), 64u * 1024);
    EXPECT_EQ(now.back(), '\n');
}

TEST_F(DataFolderTest, FilesOfTheFolderAreMadePrivateAndNeverFollowedThroughALink) {
    // dir does not exist yet, so this run makes the folder and its files, and the modes checked
    // below are the program's own.
    auto r = run({play({"--level", "1"})});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto mode = [](const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 0777;
    };
    EXPECT_EQ(mode(dir), 0700u);
    EXPECT_EQ(mode(dir / "timberline.log"), 0600u);
    EXPECT_EQ(mode(dir / "analytics.jsonl"), 0600u);

    // Each file of the folder a link to a file of someone else's.
    const std::string victim = "root:x:0:0:root:/root:/bin/bash\n";
    // Each file is swapped for a link to a target of its own, so a failure tells which file was
    // written through.
    for (const char* name : {"timberline.log", "analytics.jsonl", "prefs.db"}) {
        fs::remove(dir / name);
        writeFile(root / (std::string(name) + ".victim"), victim);
        fs::create_symlink(root / (std::string(name) + ".victim"), dir / name);
    }
    r = run({play({"--level", "1"})});
    // The links cost the run its log and its saving but do not end it; only the lock file is
    // strict enough to refuse a start.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("Cannot open the log file"), std::string::npos) << r.output;
    for (const char* name : {"timberline.log", "analytics.jsonl", "prefs.db"})
        EXPECT_EQ(bytesOf(root / (std::string(name) + ".victim")), victim) << name;

    // A real store with links beside it for its -wal and -shm files.
    fs::remove(dir / "prefs.db");
    // The link has been removed first; otherwise this would open the store through it.
    writeProgress(db());
    for (const char* name : {"prefs.db-wal", "prefs.db-shm"}) {
        writeFile(root / (std::string(name) + ".victim"), victim);
        fs::create_symlink(root / (std::string(name) + ".victim"), dir / name);
    }
    r = run({play({"--level", "1"})});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // With links in place of its side files the store is not written, and the player is told the
    // same as with a full disk.
    EXPECT_NE(r.output.find("Progress cannot be saved"), std::string::npos) << r.output;
    for (const char* name : {"prefs.db-wal", "prefs.db-shm"})
        EXPECT_EQ(bytesOf(root / (std::string(name) + ".victim")), victim) << name;
    // The progress written before must still be readable while the two links are in place.
    EXPECT_TRUE(showsProgress(run({printPrefs()}).output));
}

}  // namespace
