/*
 * Routes static host calls to one process-wide host and carries them out on the desktop.
 * callStatic picks a handler by method name, and the handlers read their arguments by position,
 * treating a wrong type like a missing one. Events take a longer path: reportEvent queues a JSON
 * line at the back of unwritten_, and writeUnwritten drains the queue from the front into the
 * file. A failed write leaves the rest in order for the next event or the destructor to try again,
 * while failing_ and dropped_ carry the state of the outage from call to call.
 */
#include "service/NativeHost.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include "engine/core/Engine.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Storage.h"
#include "service/UrlEncoding.h"
#include "service/VESSAUtil.h"

namespace Vessa {

namespace {

std::unique_ptr<NativeHost>& hostSlot() {
    static std::unique_ptr<NativeHost> host;
    return host;
}

void hostLog(int type, const std::string& msg) {
    VESSAUtil::VESSALog(type, DesktopHost::TAG, msg);
}

/// The text at `i`; nullptr when it is none, an integer or missing.
const std::string* textAt(const HostArgs& args, std::size_t i) {
    return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}

OptString optTextAt(const HostArgs& args, std::size_t i) {
    if (const std::string* s = textAt(args, i)) return *s;
    return std::nullopt;
}

/// Wall-clock time as ISO 8601 UTC with milliseconds ("2026-12-22T22:30:01.123Z").
std::string utcTimestamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    // Taken from the same reading as the seconds, so the two parts belong together; a count of
    // 5123 milliseconds leaves 123.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

}  // namespace

HostArg hostText(const std::optional<std::string>& s) {
    if (s) return *s;
    return hostNone;
}

void NativeHost::call(const std::string& className, const std::string& method, const HostArgs& args) {
    host().callStatic(className, method, args);
}

void NativeHost::setHost(std::unique_ptr<NativeHost> host) {
    hostSlot() = std::move(host);
}

NativeHost& NativeHost::host() {
    auto& h = hostSlot();
    // The slot is empty before the first call and after setHost(nullptr); both times a fresh
    // desktop host is made, with no waiting events and no configuration text. The returned
    // reference holds until the next setHost, which destroys the host it refers to.
    if (!h) h = std::make_unique<DesktopHost>();
    return *h;
}

// --- DesktopHost -------------------------------------------------------------------------

DesktopHost::~DesktopHost() {
    if (!unwritten_.empty()) writeUnwritten();
}

void DesktopHost::callStatic(const std::string& className, const std::string& method, const HostArgs& args) {
    // Host calls return nothing, so a refused call shows up only in the log.
    if (className != HOST_CLASS) {
        hostLog(VESSAUtil::LOG_TYPE_ERROR, "refused call " + method + " of unknown class " + className);
        return;
    }
    if (method == "reportEvent") return reportEvent(args);
    if (method == "shareString") return shareString(args);
    if (method == "mailString") return mailString(args);
    if (method == "setGBConfig") return setGBConfig(args);
    if (method == "setAppRunCount") return setAppRunCount(args);
    if (method == "Quit") return quit(args);
    hostLog(VESSAUtil::LOG_TYPE_ERROR, "refused unknown method " + method);
}

void DesktopHost::reportEvent(const HostArgs& args) {
    const std::string* service = textAt(args, 1);
    const std::string* name = textAt(args, 2);
    const std::string* param = textAt(args, 3);
    // The first argument is not looked at but must be present, since the positions of the other
    // three depend on it.
    if (args.size() != 4 || !service || !name || !param) {
        hostLog(VESSAUtil::LOG_TYPE_ERROR, "reportEvent refused: expects none, service, event name, parameters");
        return;
    }
    nlohmann::ordered_json line = {
        {"time", utcTimestamp()}, {"service", *service}, {"event", *name}, {"param", *param}};
    // Texts that are not valid UTF-8 are written with replacement characters, never dropped.
    unwritten_.push_back(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    // Checked after the new line is queued: with 1000 lines waiting, the 1001st pushes out the
    // oldest and the newest is kept.
    if (unwritten_.size() > UNWRITTEN_LIMIT) {
        unwritten_.pop_front();
        ++dropped_;
    }
    writeUnwritten();
}

void DesktopHost::writeUnwritten() {
    const std::string path = eng::Paths::dataDir() + "/" + ANALYTICS_FILE;
    struct stat full {};
    // The file is moved before it is opened, so the descriptor below belongs to the new file. With
    // 1048000 bytes in it and a first line of 600, the sum 1048600 exceeds 1048576 and the file is
    // moved. An empty file stays, so a single line above the limit can still be written, and lstat
    // with S_ISREG keeps a symbolic link from being renamed.
    if (!unwritten_.empty() && ::lstat(path.c_str(), &full) == 0 && S_ISREG(full.st_mode) && full.st_size > 0 &&
        full.st_size + static_cast<long>(unwritten_.front().size()) > ANALYTICS_ROTATE_BYTES)
        std::rename(path.c_str(), (path + ".1").c_str());
    int fd = eng::DataFolder::openForAppend(path);
    // errno is read at once, because any later library call may overwrite it.
    int error = fd < 0 ? errno : 0;
    // One write per line; a line cut short (a full disk) is taken back out of the file.
    while (fd >= 0 && !unwritten_.empty()) {
        // The size before the write is the length to cut back to: if the file holds 500 bytes and
        // only 30 of a line's 80 go in, ftruncate returns it to 500 and the whole line is tried
        // again later.
        struct stat st {};
        const std::string& text = unwritten_.front();
        if (::fstat(fd, &st) != 0) break;
        if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            error = errno;
            [[maybe_unused]] int cut = ::ftruncate(fd, st.st_size);
            break;
        }
        // Removed only once the whole line has been written, so a break above leaves it at the
        // front of the queue.
        unwritten_.pop_front();
    }
    if (fd >= 0) {
        ::close(fd);
        eng::Storage::appended();
    }
    if (!unwritten_.empty()) {
        // Only the first failing call logs; without the flag each further event would repeat the
        // line for as long as the outage lasts.
        if (!failing_)
            hostLog(VESSAUtil::LOG_TYPE_ERROR, "reportEvent cannot write " + path + " (" + std::strerror(error) +
                                                   "); events are kept until it can be written");
        failing_ = true;
        return;
    }
    // Reached only with an empty queue, so the message can speak for all the kept events. The
    // resets below make dropped_ count the losses of one outage.
    if (failing_)
        hostLog(VESSAUtil::LOG_TYPE_INFO,
                "reportEvent wrote the kept events to " + path +
                    (dropped_ ? "; " + std::to_string(dropped_) + " older ones were lost" : ""));
    failing_ = false;
    dropped_ = 0;
}

void DesktopHost::shareString(const HostArgs& args) {
    OptString subject = optTextAt(args, 1);
    OptString body = optTextAt(args, 2);
    std::string text = subject.value_or("");
    // The line break goes in only between two non-empty texts; with an empty subject the body
    // stands alone, without a blank first line.
    if (body && !body->empty()) text += (text.empty() ? "" : "\n") + *body;
    if (eng::Shell::setClipboard(text))
        hostLog(VESSAUtil::LOG_TYPE_DEBUG, "shareString copied subject and body to the clipboard");
    else
        hostLog(VESSAUtil::LOG_TYPE_WARNING, "shareString has no clipboard to share through");
}

std::string DesktopHost::mailtoAddress(const std::string& address, const std::string& subject,
                                       const std::optional<std::string>& body) {
    // Everything but plain address characters is encoded, so no text can add header fields.
    std::string url = "mailto:" + percentEncode(address, "-._~@", false);
    url += "?subject=" + percentEncode(subject, "-._~", false);
    // A missing body leaves the field out, while an empty one still adds "&body=".
    if (body) url += "&body=" + percentEncode(*body, "-._~", false);
    return url;
}

void DesktopHost::mailString(const HostArgs& args) {
    const std::string* address = textAt(args, 1);
    if (!address || address->empty()) {
        hostLog(VESSAUtil::LOG_TYPE_ERROR, "mailString refused: no address");
        return;
    }
    std::string url = mailtoAddress(*address, optTextAt(args, 2).value_or(""), optTextAt(args, 3));
    if (eng::Shell::openURL(url))
        hostLog(VESSAUtil::LOG_TYPE_DEBUG, "mailString opened the mail client");
    else
        hostLog(VESSAUtil::LOG_TYPE_ERROR, "mailString could not open the mail client");
}

void DesktopHost::setGBConfig(const HostArgs& args) {
    // None, a non-text or a missing argument clears the earlier text instead of keeping it.
    gbConfig_ = optTextAt(args, 1).value_or("");
    hostLog(VESSAUtil::LOG_TYPE_DEBUG, "setGBConfig received " + std::to_string(gbConfig_.size()) + " bytes");
}

void DesktopHost::setAppRunCount(const HostArgs& args) {
    // The count sits at position 0, as the text of "Quit" does, whereas the other handlers start
    // reading at 1. The empty test must come first, because args[0] is not range-checked.
    const auto* count = args.empty() ? nullptr : std::get_if<std::int32_t>(&args[0]);
    if (!count) {
        hostLog(VESSAUtil::LOG_TYPE_ERROR, "setAppRunCount refused: expects an integer");
        return;
    }
    hostLog(VESSAUtil::LOG_TYPE_DEBUG, "setAppRunCount " + std::to_string(*count));
}

void DesktopHost::quit(const HostArgs& args) {
    hostLog(VESSAUtil::LOG_TYPE_DEBUG, "Quit " + optTextAt(args, 0).value_or(""));
    // Without a current engine, the call ends with its log line.
    if (eng::Engine* engine = eng::Engine::current()) engine->requestQuit();
}

}  // namespace Vessa
