/*
 * Formats log messages and hands them to stderr, an append-only file and registered sinks. One
 * process-wide state holds the targets and settings, and its mutex guards every access to them. A
 * write makes the message printable, outputs it under the lock, rotating the file first when it is
 * full, and calls the sinks once the lock is released. LogCapture is such a sink, storing lines
 * under a mutex of its own.
 */
#include "engine/core/Log.h"
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include "engine/core/Owner.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Storage.h"

namespace eng {

namespace {
// Owns the open file and closes it on destruction. A null file means that file logging is off, and
// fileBytes tracks the size so that a write need not ask the system for it.
struct LogState {
    ~LogState() {
        if (file) std::fclose(file);
    }
    std::mutex m;
    gsl::owner<std::FILE*> file = nullptr;
    std::string path;
    long fileBytes = 0;
    bool toStderr = true;
    LogChannel stderrMin = LogChannel::Info;
    Log::StderrFilter stderrFilter;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
};
LogState& state() {
    // A function-local static is built on first use and thread-safely, so logging works even
    // during the start-up of other static objects.
    static LogState s;
    return s;
}
const char* prefix(LogChannel ch) {
    switch (ch) {
        case LogChannel::Warning:
            return "[warning] ";
        case LogChannel::Error:
            return "[error] ";
        default:
            return "[info] ";
    }
}
/// Start of the UTF-8 sequence that holds byte `at` (so a cut never splits a character).
std::size_t characterStart(std::string_view s, std::size_t at) {
    while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
    return at;
}

/// "2026-12-24T07:05:09.042Z "
std::string timeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
    return buf;
}

gsl::owner<std::FILE*> openAppend(const std::string& path, long& bytes) {
    // Created 0600, never through a symbolic link, only a regular file.
    gsl::owner<std::FILE*> f = nullptr;
    int fd = DataFolder::openForAppend(path);
    // Once fdopen succeeds the stream owns the descriptor and fclose releases both; if it fails,
    // the descriptor has to be closed here or it would leak.
    if (fd >= 0 && !(f = static_cast<gsl::owner<std::FILE*>>(::fdopen(fd, "a")))) ::close(fd);
    bytes = 0;
    // Seeking to the end yields the size of what earlier runs left in the file, so rotation counts
    // those bytes too. The size stays 0 when opening fails.
    if (f && std::fseek(f, 0, SEEK_END) == 0) bytes = std::ftell(f);
    return f;
}

/// Moves a full log file aside (replacing the older one) before `lineBytes` more go in.
void rotateIfFull(LogState& s, std::size_t lineBytes) {
    // An empty file is never moved, as that would replace the older log with nothing. With 1048500
    // bytes written, a 100-byte line would make 1048600, above the limit of 1048576, so the file
    // moves first.
    if (!s.file || s.fileBytes == 0 || s.fileBytes + static_cast<long>(lineBytes) <= Log::kRotateBytes) return;
    std::fclose(s.file);
    std::rename(s.path.c_str(), (s.path + ".1").c_str());
    // The reopen can fail and leave a null file, so callers must test it again.
    s.file = openAppend(s.path, s.fileBytes);
}
}  // namespace

std::string Log::printable(std::string_view msg) {
    std::string_view kept = msg;
    std::string tail;
    if (msg.size() > kMaxValueBytes) {
        // If a three-byte character occupies bytes 4095 to 4097, the cut at 4096 moves back to
        // 4095 and drops that character whole. The index is valid because the message is longer
        // than the limit.
        kept = msg.substr(0, characterStart(msg, kMaxValueBytes));
        tail = "\u2026 (" + std::to_string(msg.size()) + " bytes)";
    }
    std::string out;
    out.reserve(kept.size() + tail.size());
    for (char c : kept) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be taken for
        // control bytes; the cast lets them pass unchanged.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != 0x7F) {
            out += c;
            continue;
        }
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default: {
                char hex[8];
                // Byte 0x1B becomes the four characters \x1B.
                std::snprintf(hex, sizeof hex, "\\x%02X", b);
                out += hex;
            }
        }
    }
    return out + tail;
}

void Log::write(LogChannel ch, std::string_view msg) {
    auto& s = state();
    LogLine line{ch, printable(msg)};
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(s.m);
        // The filter runs last, only for lines that passed the switch and the minimum channel, and
        // it decides about stderr alone.
        const bool toStderr = s.toStderr && ch >= s.stderrMin && (!s.stderrFilter || s.stderrFilter(line));
        if (toStderr || s.file) {
            const std::string text = timeStamp() + prefix(ch) + line.text + "\n";
            if (toStderr) std::fwrite(text.data(), 1, text.size(), stderr);
            rotateIfFull(s, text.size());
            if (s.file) {
                std::fwrite(text.data(), 1, text.size(), s.file);
                // Flushing each line hands it to the system at once, so it is not lost in the
                // stream's buffer if the process crashes.
                std::fflush(s.file);
                s.fileBytes += static_cast<long>(text.size());
                Storage::appended();
            }
        }
        // Calling a copy after unlocking lets a sink add or remove sinks: the mutex is not
        // recursive, and the loop does not walk the map being changed.
        sinks = s.sinks;
    }
    for (auto& [id, sink] : sinks) sink(line);
}

bool Log::openFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.m);
    // The previous file is closed even if the new one then fails to open, in which case file
    // logging stays off.
    if (s.file) std::fclose(s.file);
    s.path = path;
    s.file = openAppend(path, s.fileBytes);
    // Asking for room for one byte rotates a file that is already at the limit when opened.
    rotateIfFull(s, 1);
    return s.file != nullptr;
}

void Log::closeFile() {
    auto& s = state();
    std::lock_guard lock(s.m);
    if (s.file) std::fclose(s.file);
    // Clearing the pointer stops later writes and prevents a second fclose.
    s.file = nullptr;
}

void Log::setStderr(bool on) {
    std::lock_guard lock(state().m);
    state().toStderr = on;
}

void Log::setStderrMinimum(LogChannel minimum) {
    std::lock_guard lock(state().m);
    state().stderrMin = minimum;
}

void Log::setStderrFilter(StderrFilter keep) {
    std::lock_guard lock(state().m);
    state().stderrFilter = std::move(keep);
}

int Log::addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.m);
    // Ids rise and are not reused after a removal, so an old id cannot remove a newer sink.
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    std::lock_guard lock(state().m);
    state().sinks.erase(id);
}

LogCapture::LogCapture() {
    // The sink captures this object's address, so the object must stay in place until its
    // destructor unregisters it.
    id_ = Log::addSink([this](const LogLine& l) {
        std::lock_guard lock(m_);
        lines_.push_back(l);
    });
}

LogCapture::~LogCapture() {
    Log::removeSink(id_);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(m_);
    return lines_;
}

bool LogCapture::contains(std::string_view text) const {
    // No lock is taken here because count locks the same non-recursive mutex.
    return count(text) > 0;
}

bool LogCapture::contains(LogChannel ch, std::string_view text) const {
    std::lock_guard lock(m_);
    for (auto& l : lines_)
        if (l.channel == ch && l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::count(std::string_view text) const {
    std::lock_guard lock(m_);
    int n = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one.
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(m_);
    lines_.clear();
}

}  // namespace eng
