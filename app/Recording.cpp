/*
 * Writes and reads the text form of a recorded run: its seed, options, screen and the inputs with
 * their frames. recordingHeader makes the opening lines and recordingLine one line per input,
 * while parseRecording reads a whole text back and stops at the first mistake with its line
 * number. Both directions use the same tables of key and input names, so a new name is written and
 * understood alike. The version line must come first, and input frames may never go backwards.
 */
#include "app/Recording.h"
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace app {

namespace {

using Kind = eng::InputEvent::Kind;

// Indexed by the value of eng::Key, so the order must be that of the enum. The assertion below
// compares only the counts and would not notice two swapped names.
constexpr std::array<const char*, 4> kNamedKeys = {"Escape", "Space", "Return", "F11"};
static_assert(static_cast<int>(eng::Key::A) == kNamedKeys.size() &&
                  static_cast<int>(eng::Key::Count) == kNamedKeys.size() + 26,
              "every key needs a name in recordings");

struct KindName {
    Kind kind;
    const char* name;
};
// These names are part of the file format: renaming one makes existing recordings unreadable. A
// kind without an entry would be written as a line with no name, which the parser refuses.
constexpr KindName kKinds[] = {{Kind::PointerDown, "down"}, {Kind::PointerUp, "up"}, {Kind::PointerMove, "move"},
                               {Kind::KeyDown, "key"},      {Kind::KeyUp, "key-up"}, {Kind::FocusLost, "focus-lost"}};

/// The shortest text that reads back as the same float.
std::string number(float v) {
    char buf[32];
    // Tries one more decimal until the text reads back as v. 270 needs none; for 12.5 the first
    // try gives "12", which differs, and the second gives "12.5". A value that nine decimals
    // cannot match keeps the nine-decimal text.
    for (int decimals = 0; decimals <= 9; ++decimals) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

// Gets single words from words(), so unlike the reader for the command line it need not refuse
// leading blanks.
bool readFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtof(s.c_str(), &end);
    return errno == 0 && end == s.c_str() + s.size();
}

// The word must be a number to its last character. A leading plus is refused, which is why the
// parser strips it from relative frames first.
template <class T>
bool readInt(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

// Splits at any run of white space, so tabs, repeated blanks and the carriage return of a Windows
// line ending do no harm.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

}  // namespace

std::string keyName(eng::Key k) {
    const auto i = static_cast<std::size_t>(k);
    if (i < kNamedKeys.size()) return kNamedKeys[i];
    // Letters follow the named keys without a gap: A is 4 and gives 'A' + 0, Z is 29 and gives 'A'
    // + 25.
    if (k < eng::Key::Count) return std::string(1, static_cast<char>('A' + (i - kNamedKeys.size())));
    return "?";
}

// Searches through keyName itself, so the two cannot drift apart. Case counts: "a" and "escape"
// are not found, and neither is "?".
std::optional<eng::Key> keyNamed(const std::string& name) {
    for (int i = 0; i < static_cast<int>(eng::Key::Count); ++i)
        if (keyName(static_cast<eng::Key>(i)) == name) return static_cast<eng::Key>(i);
    return std::nullopt;
}

std::string recordingHeader(const Recording& r) {
    std::ostringstream out;
    out << "# Timberline recording: replay with timberline --replay FILE [--headless]\n"
        << "timberline-recording " << Recording::kVersion << '\n'
        << "seed " << r.seed << '\n';
    for (std::size_t i = 0; i < r.options.size(); ++i) {
        // The options are one flat list of flags and values, and a word that does not begin with
        // "--" belongs to the flag before it. {"--level", "12", "--headless"} becomes the lines
        // "option --level 12" and "option --headless".
        const bool flagWithValue = i + 1 < r.options.size() && !r.options[i + 1].starts_with("--");
        out << "option " << r.options[i];
        if (flagWithValue) out << ' ' << r.options[++i];
        out << '\n';
    }
    out << "screen " << r.screenWidth << ' ' << r.screenHeight << '\n'
        << "frames-per-second " << r.framesPerSecond << '\n'
        << "# frame  down|up|move X Y  key|key-up NAME  focus-lost\n";
    return out.str();
}

// Gives the line without a line break, with the absolute frame number: "42 down 270 480.5" or "120
// key F11".
std::string recordingLine(const Recording::Input& input) {
    const eng::InputEvent& e = input.event;
    std::string line = std::to_string(input.frame) + ' ';
    for (const KindName& k : kKinds)
        if (k.kind == e.kind) line += k.name;
    switch (e.kind) {
        case Kind::PointerDown:
        case Kind::PointerUp:
        case Kind::PointerMove:
            line += ' ' + number(e.pos.x) + ' ' + number(e.pos.y);
            break;
        case Kind::KeyDown:
        case Kind::KeyUp:
            line += ' ' + keyName(e.key);
            break;
        case Kind::FocusLost:
            break;
    }
    return line;
}

// Returns nothing on the first mistake and describes it in error, which may be null.
std::optional<Recording> parseRecording(const std::string& text, std::string* error) {
    Recording r;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool versionSeen = false, seedSeen = false;
    auto fail = [&](const std::string& what) -> std::optional<Recording> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // A "#" begins a comment anywhere in a line, so no word can contain one. Lines left empty
        // are skipped before any other rule, so comments may stand before the version line and
        // after "end".
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const auto w = words(line);
        if (w.empty()) continue;
        const std::string& head = w[0];
        if (!versionSeen) {
            int v = 0;
            if (head != "timberline-recording" || w.size() != 2 || !readInt(w[1], v))
                return fail("a recording begins with \"timberline-recording 1\"");
            if (v != Recording::kVersion) return fail("version " + w[1] + " is not one this game reads");
            versionSeen = true;
        } else if (r.end) {
            return fail("nothing may follow \"end\"");
        } else if (head == "seed") {
            if (w.size() != 2 || !readInt(w[1], r.seed)) return fail("seed needs a non-negative integer");
            seedSeen = true;
        } else if (head == "option") {
            if (w.size() < 2 || w.size() > 3 || !w[1].starts_with("--")) return fail("option needs --FLAG [VALUE]");
            // Drops the word "option" and restores the flat list that recordingHeader splits up.
            r.options.insert(r.options.end(), w.begin() + 1, w.end());
        } else if (head == "screen") {
            if (w.size() != 3 || !readInt(w[1], r.screenWidth) || !readInt(w[2], r.screenHeight) ||
                r.screenWidth < 64 || r.screenHeight < 64 || r.screenWidth > 8192 || r.screenHeight > 8192)
                return fail("screen needs a width and a height in pixels (64 to 8192)");
        } else if (head == "frames-per-second") {
            if (w.size() != 2 || !readInt(w[1], r.framesPerSecond) || r.framesPerSecond < 1 || r.framesPerSecond > 1000)
                return fail("frames-per-second needs a whole number from 1 to 1000");
        } else if (head == "end") {
            std::uint64_t n = 0;
            if (w.size() != 2 || !readInt(w[1], n)) return fail("end needs a frame number");
            const std::uint64_t last = r.inputs.empty() ? 0 : r.inputs.back().frame;
            // The end may fall on the same frame as the last input; with no inputs, 0 is allowed
            // too.
            if (n < last) return fail("end comes before the last input's frame " + std::to_string(last));
            r.end = n;
        } else {
            // An input: FRAME or +FRAMES, then its kind and arguments.
            const bool relative = head.starts_with('+');
            std::uint64_t n = 0;
            // A misspelt setting also lands here, as all known ones are handled above.
            if (!readInt(relative ? head.substr(1) : head, n))
                return fail("\"" + head + "\" is neither a setting nor a frame number");
            const std::uint64_t last = r.inputs.empty() ? 0 : r.inputs.back().frame;
            Recording::Input input;
            // After an input at frame 40, "+5" means 45 and "+0" means 40 again. The first input
            // counts from 0, so "+0" there gives 0 and is refused by the next check.
            input.frame = relative ? last + n : n;
            if (input.frame < 1) return fail("frames count from 1");
            // Equal frames pass, so several inputs can share one frame and keep their order in the
            // file.
            if (input.frame < last) return fail("frame " + head + " comes before frame " + std::to_string(last));
            if (w.size() < 2) return fail("an input needs a kind: down, up, move, key, key-up or focus-lost");
            const KindName* kind = nullptr;
            for (const KindName& k : kKinds)
                if (w[1] == k.name) kind = &k;
            if (!kind) return fail("unknown input \"" + w[1] + "\"");
            input.event.kind = kind->kind;
            switch (kind->kind) {
                case Kind::PointerDown:
                case Kind::PointerUp:
                case Kind::PointerMove:
                    if (w.size() != 4 || !readFloat(w[2], input.event.pos.x) || !readFloat(w[3], input.event.pos.y))
                        return fail(w[1] + " needs a position X Y in pixels");
                    break;
                case Kind::KeyDown:
                case Kind::KeyUp: {
                    // The word count is tested first, as w[2] exists only if a name was given.
                    auto key = w.size() == 3 ? keyNamed(w[2]) : std::nullopt;
                    if (!key) return fail(w[1] + " needs a key name: Escape, Space, Return, F11 or A to Z");
                    input.event.key = *key;
                    break;
                }
                case Kind::FocusLost:
                    if (w.size() != 2) return fail("focus-lost takes nothing more");
                    break;
            }
            // Added only after every check, so the list stays sorted by frame, which the use of
            // back() above relies on.
            r.inputs.push_back(input);
        }
    }
    if (!versionSeen) return fail("a recording begins with \"timberline-recording 1\"");
    // The seed is required, while a recording without the screen or frames-per-second line keeps
    // the values that Recording starts with.
    if (!seedSeen) return fail("the recording has no seed");
    return r;
}

}  // namespace app
