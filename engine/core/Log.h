#pragma once
// Platform log with information, warning and error channels. Lines go to every sink:
// stderr, the log file in the data folder, and any capture a test installs. A message is
// made printable first (control bytes escaped, cut after 4 KiB); stderr and the file put
// a UTC time stamp and the channel before it.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogChannel { Info, Warning, Error };

struct LogLine {
    LogChannel channel;
    std::string text;
};

class Log {
public:
    static void info(std::string_view msg) { write(LogChannel::Info, msg); }
    static void warning(std::string_view msg) { write(LogChannel::Warning, msg); }
    static void error(std::string_view msg) { write(LogChannel::Error, msg); }
    static void write(LogChannel ch, std::string_view msg);

    /// Bytes of a message kept in a line; the rest is replaced by "… (N bytes)".
    static constexpr std::size_t kMaxValueBytes = 4096;
    /// Size at which the log file is moved to "<file>.1" (one older file kept), bytes.
    static constexpr long kRotateBytes = 1L << 20;
    /// The message as a line shows it: cut after kMaxValueBytes with "… (N bytes)" (N the
    /// message's length), line feed, carriage return and tab as \n \r \t, other control
    /// bytes and NUL as \xHH.
    static std::string printable(std::string_view msg);

    /// Adds the log file sink (appends). Returns false if the file cannot be opened.
    static bool openFile(const std::string& path);
    static void closeFile();
    /// stderr sink on/off (on by default; the test runner turns it down to errors only).
    static void setStderr(bool on);
    static void setStderrMinimum(LogChannel minimum);
    /// Which lines at or above the minimum stderr shows (the file keeps every line); empty:
    /// all of them. Called under the log's lock: it must not log.
    using StderrFilter = std::function<bool(const LogLine&)>;
    static void setStderrFilter(StderrFilter keep);

    using Sink = std::function<void(const LogLine&)>;
    static int addSink(Sink s);
    static void removeSink(int id);
};

/// Collects every line written while it lives (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<LogLine> lines() const;
    bool contains(std::string_view text) const;
    bool contains(LogChannel ch, std::string_view text) const;
    /// Number of lines whose text contains `text`.
    int count(std::string_view text) const;
    void clear();

private:
    int id_;
    mutable std::mutex m_;
    std::vector<LogLine> lines_;
};

}  // namespace eng
