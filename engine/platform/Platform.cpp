// Folders, device facts and the shell's services every platform shares; the opener and the
// device id come from the platform's backend files.
#include "engine/platform/Platform.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PlatformBackend.h"

namespace eng {

namespace fs = std::filesystem;

namespace {
// An empty string means no folder has been chosen yet; dataDir() then fills it in. Being a local
// static, it is built on first use and so is ready even for calls made during static
// initialization.
std::string& dataDirSlot() {
    static std::string d;
    return d;
}
std::string& assetsDirSlot() {
    static std::string d;
    return d;
}
std::string exeDir() {
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : p.parent_path().string();
}
// The environment variable wins and is taken unchecked. The other candidates count only if they
// contain StreamingAssets, so an unrelated folder named assets is passed over.
std::string findAssets() {
    if (const char* env = std::getenv("TIMBERLINE_ASSETS"); env && *env) return env;
    std::string exe = exeDir();
    // Build tree: assets/ beside the executable (or one level up for test programs);
    // install prefix: <prefix>/share/timberline/assets beside <prefix>/bin.
    for (const std::string& c : {exe + "/assets", exe + "/../assets", exe + "/../share/timberline/assets"}) {
        std::error_code ec;
        if (fs::is_directory(c + "/StreamingAssets", ec)) return fs::weakly_canonical(c, ec).string();
    }
    // Nothing matched, but callers still get a path; the absence then shows when a file in it is
    // opened.
    return exe + "/assets";
}
}  // namespace

std::string Paths::defaultDataDir() {
    // A variable that is set but empty counts as unset, which keeps the result from becoming
    // "/timberline" at the root.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/timberline";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/timberline";
    return "./timberline-data";
}

const std::string& Paths::dataDir() {
    auto& d = dataDirSlot();
    // Resolved once, then kept. The result of prepare is dropped, so the path is returned even
    // when the folder could not be made. Callers hold a reference to the slot and see a later
    // setDataDir.
    if (d.empty()) {
        d = defaultDataDir();
        (void)DataFolder::prepare(d);
    }
    return d;
}

void Paths::setDataDir(const std::string& dir) {
    dataDirSlot() = dir;
    (void)DataFolder::prepare(dir);
}

const std::string& Paths::assetsDir() {
    auto& d = assetsDirSlot();
    if (d.empty()) d = findAssets();
    return d;
}

void Paths::setAssetsDir(const std::string& dir) {
    assetsDirSlot() = dir;
}

bool Paths::writeFile(const std::string& path, std::string_view bytes, std::string* error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // write may take fewer bytes than asked, so the loop goes on from `done`: if 4096 of 10000
    // bytes are taken, the next call offers the remaining 5904.
    std::size_t done = 0;
    int failure = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so it is reported as a full disk instead of
            // looping forever.
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close. An earlier failure is kept, as it is
    // the real cause.
    if (::close(fd) != 0 && !failure) failure = errno;
    if (!failure) return true;
    ::unlink(path.c_str());  // no half a file left behind
    // Uses the saved code, since close and unlink may have changed errno by now.
    if (error) *error = std::strerror(failure);
    return false;
}

std::optional<std::string> Paths::readFile(const std::string& path, std::size_t limit) {
    // Non-blocking, so a FIFO cannot hang the open; only regular files are read.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // A file that cannot be opened gives nullopt without a log line, unlike the refusals below.
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Log::error("Refused to read " + path + ": not a regular file");
        return std::nullopt;
    }
    // Turns away a file already known to be too large before any of it is read; the check after
    // the loop covers one that grows meanwhile.
    if (static_cast<std::uint64_t>(st.st_size) > limit) {
        ::close(fd);
        Log::error("Refused to read " + path + ": larger than " + std::to_string(limit) + " bytes");
        return std::nullopt;
    }
    std::string text;
    char buf[65536];
    ssize_t n = 0;
    // One byte past the limit tells a file that is too large (or grew while read).
    while (text.size() <= limit && (n = ::read(fd, buf, sizeof buf)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Negative here means a read error, and the partial text is dropped. Zero is the end of the
    // file, and a positive count means the loop stopped past the limit.
    if (n < 0) return std::nullopt;
    if (text.size() > limit) {
        Log::error("Refused to read " + path + ": larger than " + std::to_string(limit) + " bytes");
        return std::nullopt;
    }
    return text;
}

// --- Device ------------------------------------------------------------------------------

namespace {
std::string& packageSlot() {
    static std::string p = "com.timberline.axe";
    return p;
}
std::optional<std::string>& languageSlot() {
    static std::optional<std::string> l;
    return l;
}
}  // namespace

std::string Device::packageName() {
    return packageSlot();
}
void Device::setPackageName(const std::string& name) {
    packageSlot() = name;
}
std::string Device::version() {
    return TIMBERLINE_VERSION;
}

std::string Device::systemLanguage() {
    // An override wins even when it is an empty string; only nullopt, passed to setLanguage,
    // brings the environment back. The variables are then tried in POSIX order of precedence and
    // returned unparsed, so a suffix such as ".UTF-8" stays.
    if (languageSlot()) return *languageSlot();
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return v;
    return "";
}

void Device::setLanguage(std::optional<std::string> lang) {
    languageSlot() = std::move(lang);
}

// --- Shell -------------------------------------------------------------------------------

namespace {
Shell::Opener& openerSlot() {
    static Shell::Opener o = &platform_detail::openAddress;
    return o;
}
Shell::ClipboardFn& clipboardSlot() {
    static Shell::ClipboardFn f = nullptr;
    return f;
}
bool hasScheme(const std::string& url, std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}
}  // namespace

bool Shell::openURL(const std::string& url) {
    bool allowed = hasScheme(url, "http://") || hasScheme(url, "https://") || hasScheme(url, "mailto:");
    // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 and count as a
    // control character.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20) allowed = false;  // no control characters
    if (!allowed) {
        Log::error("Refused to open an address that is not http, https or mailto");
        return false;
    }
    return openerSlot()(url);
}

void Shell::setOpener(Opener o) {
    // Null restores the platform's opener, so the slot is never empty when openURL calls it.
    openerSlot() = o ? o : &platform_detail::openAddress;
}

bool Shell::setClipboard(const std::string& text) {
    // Without a handler nothing is copied and the caller gets false.
    auto f = clipboardSlot();
    return f ? f(text) : false;
}

void Shell::setClipboardHandler(ClipboardFn f) {
    clipboardSlot() = f;
}

}  // namespace eng
