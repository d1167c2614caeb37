#include "engine/core/Log.h"
#include <cstdio>
#include <map>

namespace eng {

namespace {
struct LogState {
    std::mutex m;
    std::FILE* file = nullptr;
    bool toStderr = true;
    LogChannel stderrMin = LogChannel::Info;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
};
LogState& state() {
    static LogState s;
    return s;
}
const char* prefix(LogChannel ch) {
    switch (ch) {
        case LogChannel::Warning: return "[warning] ";
        case LogChannel::Error: return "[error] ";
        default: return "[info] ";
    }
}
}  // namespace

void Log::write(LogChannel ch, std::string_view msg) {
    auto& s = state();
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(s.m);
        if (s.toStderr && ch >= s.stderrMin) std::fprintf(stderr, "%s%.*s\n", prefix(ch), int(msg.size()), msg.data());
        if (s.file) {
            std::fprintf(s.file, "%s%.*s\n", prefix(ch), int(msg.size()), msg.data());
            std::fflush(s.file);
        }
        sinks = s.sinks;
    }
    if (!sinks.empty()) {
        LogLine line{ch, std::string(msg)};
        for (auto& [id, sink] : sinks) sink(line);
    }
}

bool Log::openFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.m);
    if (s.file) std::fclose(s.file);
    s.file = std::fopen(path.c_str(), "a");
    return s.file != nullptr;
}

void Log::closeFile() {
    auto& s = state();
    std::lock_guard lock(s.m);
    if (s.file) std::fclose(s.file);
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

int Log::addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.m);
    int id = s.nextId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    std::lock_guard lock(state().m);
    state().sinks.erase(id);
}

LogCapture::LogCapture() {
    id_ = Log::addSink([this](const LogLine& l) {
        std::lock_guard lock(m_);
        lines_.push_back(l);
    });
}

LogCapture::~LogCapture() { Log::removeSink(id_); }

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(m_);
    return lines_;
}

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

bool LogCapture::contains(LogChannel ch, std::string_view text) const {
    std::lock_guard lock(m_);
    for (auto& l : lines_)
        if (l.channel == ch && l.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::count(std::string_view text) const {
    std::lock_guard lock(m_);
    int n = 0;
    for (auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(m_);
    lines_.clear();
}

}  // namespace eng
