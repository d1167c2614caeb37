#pragma once
// Runs the timberline executable as a player would, with the faults a test sets up: a
// file size limit (a full disk), another user (a folder it cannot write), its own
// environment. Returns the exit status and everything it wrote to stdout and stderr.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace gametest {

struct Launch {
    std::vector<std::string> args;                         ///< after the executable
    std::vector<std::pair<std::string, std::string>> env;  ///< set ("" value: unset)
    std::optional<rlim_t> fileSizeLimit;                   ///< bytes; writes past it fail
    bool asNobody = false;                                 ///< uid and gid 65534
    int timeoutSeconds = 60;                               ///< killed after this
    std::optional<mode_t> umask;                           ///< the child's file mode mask
};

struct Finished {
    int exitCode = -1;  ///< -1 when killed
    bool timedOut = false;
    std::string output;  ///< stdout and stderr together
};

inline std::string executable() {
    return std::string(TIMBERLINE_BINARY_DIR) + "/timberline";
}

/// The game and its assets copied once to a folder every user can read: a build tree under
/// a private folder (a clone in a 0700 temporary folder) cannot be reached as uid 65534.
inline const std::string& executableForNobody() {
    static const std::string path = [] {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/timberline-nobody-XXXXXX";
        const char* dir = mkdtemp(pattern);
        if (!dir) return executable();
        std::error_code ec;
        fs::permissions(dir, fs::perms(0755), ec);
        fs::copy_file(executable(), fs::path(dir) / "timberline", ec);
        fs::copy(std::string(TIMBERLINE_BINARY_DIR) + "/assets", fs::path(dir) / "assets", fs::copy_options::recursive,
                 ec);
        for (const auto& e : fs::recursive_directory_iterator(dir, ec))
            fs::permissions(e.path(),
                            fs::perms::others_read | fs::perms::group_read |
                                (e.is_directory() || e.path().filename() == "timberline"
                                     ? fs::perms::others_exec | fs::perms::group_exec
                                     : fs::perms::none),
                            fs::perm_options::add, ec);
        static const std::string made = dir;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        return ec ? executable() : made + "/timberline";
    }();
    return path;
}

/// Forks and runs the game with stdout and stderr on `outFd`. Everything the child needs is
/// made before the fork: tests start games from several threads, and a child of a
/// threaded process may only make async-signal-safe calls before it execs.
inline pid_t start(const Launch& l, int outFd) {
    std::vector<std::string> args = {l.asNobody ? executableForNobody() : executable()};
    args.insert(args.end(), l.args.begin(), l.args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& [k, v] : l.env) replaced = replaced || entry.rfind(k + "=", 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [k, v] : l.env)
        if (!v.empty()) env.push_back(k + "=" + v);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid != 0) return pid;
    dup2(outFd, 1);
    dup2(outFd, 2);
    if (l.umask) ::umask(*l.umask);
    if (l.fileSizeLimit) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG, as on a full disk
        rlimit r{*l.fileSizeLimit, *l.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &r);
    }
    if (l.asNobody && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(120);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

/// Runs the game and sends it `signal` `after` `ready` first holds for its output so far
/// (never, if it does not).
inline Finished runAndSignalWhen(const Launch& l, const std::function<bool(const std::string&)>& ready, int signal,
                                 std::chrono::milliseconds after = std::chrono::milliseconds(0)) {
    int fds[2];
    Finished f;
    if (pipe2(fds, O_CLOEXEC) != 0) return f;
    pid_t pid = start(l, fds[1]);
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(l.timeoutSeconds);
    int status = 0;
    bool sent = false;
    std::optional<std::chrono::steady_clock::time_point> cued;
    for (;;) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) f.output.append(buf, static_cast<std::size_t>(n));
        if (!cued && ready(f.output)) cued = std::chrono::steady_clock::now();
        if (!sent && cued && std::chrono::steady_clock::now() >= *cued + after) sent = kill(pid, signal) == 0;
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            f.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) f.output.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return f;
}

/// The same, once the output holds `cue`.
inline Finished runAndSignalAt(const Launch& l, const std::string& cue, int signal,
                               std::chrono::milliseconds after = std::chrono::milliseconds(0)) {
    return runAndSignalWhen(
        l, [&](const std::string& out) { return out.find(cue) != std::string::npos; }, signal, after);
}

inline Finished run(const Launch& l) {
    int fds[2];
    Finished f;
    if (pipe2(fds, O_CLOEXEC) != 0) return f;
    pid_t pid = start(l, fds[1]);
    close(fds[1]);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(l.timeoutSeconds);
    int status = 0;
    for (;;) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) f.output.append(buf, static_cast<std::size_t>(n));
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            f.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) f.output.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    f.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return f;
}

/// A folder of the built assets with `settings` as its settings.json, for TIMBERLINE_ASSETS:
/// the other files are links to the built ones. Returns the folder (`dir`/assets).
inline std::string assetsWithSettings(const std::filesystem::path& dir, const std::filesystem::path& settings) {
    namespace fs = std::filesystem;
    const fs::path built = fs::path(TIMBERLINE_BINARY_DIR) / "assets", out = dir / "assets";
    fs::create_directories(out / "StreamingAssets");
    for (const auto& e : fs::directory_iterator(built))
        if (e.path().filename() != "StreamingAssets") fs::create_symlink(e.path(), out / e.path().filename());
    for (const auto& e : fs::directory_iterator(built / "StreamingAssets"))
        if (e.path().filename() != "settings.json")
            fs::create_symlink(e.path(), out / "StreamingAssets" / e.path().filename());
    fs::copy_file(settings, out / "StreamingAssets" / "settings.json", fs::copy_options::overwrite_existing);
    return out.string();
}

/// A publisher's settings with every address given (test-only ones): the shipped
/// settings.json leaves the about panel's addresses empty.
inline std::filesystem::path publisherSettings() {
    return std::filesystem::path(TIMBERLINE_SOURCE_DIR) / "tests" / "support" / "publisher-settings.json";
}

}  // namespace gametest
