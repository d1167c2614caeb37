/*
 * Turns the command line into a settings record, or into one error message at the first argument
 * that doesn't fit, and supplies the help text. The parse is a single walk from left to right: a
 * flag's branch pulls its own value from the next argument, checks it and stores it. Rules that
 * tie flags to each other are checked after the walk, so the order in which flags are typed
 * doesn't matter to them. Level numbers, language codes and scene names are checked against the
 * lists the rest of the program uses, not against copies here.
 */
#include "app/Options.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <set>
#include "app/SceneShot.h"
#include "content/LevelManifest.h"
#include "service/VESSALanguages.h"

namespace app {

namespace {
// Whole-string integer parse: true only when the complete text is one number that fits T. A double
// argument picks the plain overload below instead, because a non-template function wins over a
// template on an equal match.
template <class T>
bool parseNumber(const std::string& s, T& out) {
    // An empty string is refused here; it does occur, for instance as the part before the dash in
    // "-7" given as a level range.
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // Both tests are needed. from_chars stops at the first character it can't use and still
    // reports success, so "12x" gives 12 with p on the x; the second test refuses it. A number too
    // large for T comes back as an error code. Leading spaces and a plus sign are refused, and so
    // is a minus sign when T is unsigned.
    return ec == std::errc() && p == s.data() + s.size();
}
// strtod, since not every standard library has from_chars for floating point.
bool parseNumber(const std::string& s, double& out) {
    // strtod skips leading white space by itself, so " 5" would pass here while the integer
    // version refuses it; this test keeps the two alike.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
    char* end = nullptr;
    // strtod reports a result out of range only through errno and doesn't reset it on success, so
    // a value left by an earlier call would fail a good number.
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    // The end pointer must have reached the end of the text, as with integers: "0.5s" stops at the
    // s and is refused. Words such as "nan" and "inf" do get through, so callers have to check the
    // range in a form that NaN fails.
    return errno == 0 && end == s.c_str() + s.size();
}
}  // namespace

// The limits, defaults and scene names in this text are typed out by hand; only the language codes
// are filled in at run time. A changed check or a new flag in parseOptions needs its line here
// changed too.
std::string usage() {
    return "Usage: timberline [options]\n"
           "  --help               show this help and exit\n"
           "  --version            show the version and exit\n"
           "  --headless           run without a window (fixed 1/60 s frames)\n"
           "  --data-dir DIR       folder for saved progress, log and analytics\n"
           "  --seed N             seed of the random source\n"
           "  --frames N           stop after N frames\n"
           "  --level N            open level N (1 to the number of levels, 100)\n"
           "  --window WxH         window size in pixels (default 540x960)\n"
           "  --screenshot FILE    save the last frame as a PNG and exit (with --frames)\n"
           "  --lang CODE          language of the texts for this run: " +
           Vessa::VESSALanguages::codeList() +
           "\n"
           "                       (Resources/localizations/languages.txt)\n"
           "  --scene NAME         open one screen and hold it: main, levels, about, lose (the\n"
           "                       lose panel over the level), ad (an ad over the level), pause,\n"
           "                       axes (the axe screen), locked (a locked level's tile tapped)\n"
           "  --autoplay           let the bot play (with --levels A-B, --report FILE)\n"
           "  --levels A-B         levels the bot plays\n"
           "  --report FILE        JSON report of the bot's run\n"
           "  --ad-sandbox FILE    sandbox ad settings for this run, in place of the shipped\n"
           "                       adsandbox.json (fill, latency, errors, skips, screen timing)\n"
           "  --record FILE        write this run's seed, options and every input with its\n"
           "                       frame to FILE (a text file; with --autoplay, the bot's taps)\n"
           "  --replay FILE        play a recording back, headless or in a window\n"
           "  --ad-report          after the run, print each placement's units with their\n"
           "                       state and this run's requests, fills, shows and errors\n"
           "  --print-screen       after the run, print the screen it ended on: its name, every\n"
           "                       visible text and button with its centre in pixels (x from\n"
           "                       the left, y from the bottom, as a recording's positions)\n"
           "  --print-prefs        print every stored key and value, then exit\n"
           "  --verbose            every log line on the terminal as it comes, information and\n"
           "                       the ad units' own lines included (otherwise: warnings and\n"
           "                       errors, the ad units' summed up in one line at the end)\n"
           "  --print-timing       print how long the start took, once the first frame is shown\n"
           "                       (frame 2 at the earliest: a run that ends before exits 1)\n"
           "  --msaa auto|0|2|4|8  multisampling (auto: 4 on a GPU, off on a software renderer),\n"
           "                       in every windowed run, the bot's too\n"
           "  --update-config      fetch the service and ad configurations from the server,\n"
           "                       print each step and a summary, then exit (0 both fine,\n"
           "                       1 a network, HTTP or parse error, 2 bad flags)\n"
           "  --player PROFILE     with --headless: a simulated novice, casual or expert player\n"
           "                       plays one session from the main menu on (for the funnel)\n"
           "  --quit-after-loss P  with --player: the chance of leaving the game at a lose panel\n"
           "  --session-levels N   with --player: the session ends after N won or lost levels\n"
           "  --check-config FILE...  check candidate gbcfg.json, adcfg.json and settings.json\n"
           "                       files with the game's readers: every member it cannot use,\n"
           "                       the channel, the level-end ad over levels 1-30, the placements\n"
           "                       (0 usable, 1 something is not, 2 bad flags); nothing is stored\n"
           "  --server URL         with --update-config: this https server root, not the settings'\n"
           "  --ca-file FILE       with --update-config: also trust this PEM certificate file\n"
           "                       (else settings.json's ca_file, which the game's own update uses)\n"
           "  --timeout SECONDS    with --update-config: total time of each request (default 20)\n"
           "\n"
           "Keys:\n"
           "  tap or click         throw an axe (buttons take their own taps)\n"
           "  Escape               in a level: to the level selection; there: quit\n"
           "  P                    pause and resume a level (losing the window's focus pauses)\n"
           "  M                    in a level: sound on or off (kept for the next run)\n"
           "  F11                  fullscreen on or off\n"
           "  D, U                 level selection, debug mode only: delete every stored value;\n"
           "                       mark every level won\n"
           "\n"
           "Assets: the assets folder beside the executable (installed: ../share/timberline/\n"
           "assets); TIMBERLINE_ASSETS=DIR reads another one of the same form (StreamingAssets/,\n"
           "Resources/, levels/) for this run.\n"
           "\n"
           "Data folder: --data-dir DIR, else $XDG_DATA_HOME/timberline, else\n"
           "~/.local/share/timberline, else (no HOME either) ./timberline-data in the working\n"
           "folder; it holds prefs.db (saved progress), timberline.log and analytics.jsonl.\n"
           "\n"
           "Exit codes: 0 done; 1 the window, the screenshot, the recording, --print-timing's\n"
           "first frame or the bot's report failed, a level file was refused (the game goes\n"
           "back to the level selection and plays on), the bot lost a level, the data folder\n"
           "cannot be used, another timberline has it or its lock cannot be taken, or\n"
           "--print-prefs found no store it could read (none there, damaged, a link, not\n"
           "readable); 2 a wrong command line.\n";
}

// Arguments are expected without the program's name, since the first one is already read as a
// flag. The caller has to look at the error before using the options: on failure they hold
// whatever was stored up to that point.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    // A reference into the result, so values stored through it are already in place when r is
    // returned.
    Options& o = r.options;
    // Records the message and returns a copy of the result, so a branch can stop the parse with a
    // single return statement.
    auto fail = [&](const std::string& msg) {
        r.error = msg;
        return r;
    };
    // Holds flags, not their values: value() and the --check-config loop move i past what they
    // take, so two flags may be given the same text.
    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Refers to the element in args, not to args[i] anew, so it still names the flag after
        // value() has moved i on; the messages and the --record branch rely on that.
        const std::string& a = args[i];
        // A flag said twice would silently take one of its values.
        if (!given.insert(a == "-h" ? "--help" : a).second && a.starts_with("-")) return fail(a + " given twice");
        // The next flag is never taken as a value ("--data-dir --print-screen" made a folder).
        auto value = [&](std::string& out) {
            // Only a double dash marks a flag here. "--frames -5" therefore passes -5 on to the
            // number check, which gives the message about a non-negative integer. On failure i
            // stays where it is and out is untouched.
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // Help doesn't end the walk: a wrong flag after it still makes the parse fail.
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--print-prefs")
            o.printPrefs = true;
        else if (a == "--print-timing")
            o.printTiming = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--msaa") {
            int n = 0;
            // "auto" is tested before the number parse so that it never reaches it. In the
            // conditions of this kind below, value() also comes first, because the later tests
            // read the v it fills.
            if (!value(v) || (v != "auto" && (!parseNumber(v, n) || (n != 0 && n != 2 && n != 4 && n != 8))))
                return fail("--msaa needs auto, 0, 2, 4 or 8");
            // For auto the option is left unset, which keeps it distinct from an explicit 0.
            if (v != "auto") o.msaa = n;
        } else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--ad-report")
            o.adReport = true;
        else if (a == "--print-screen")
            o.printScreen = true;
        else if (a == "--update-config")
            o.updateConfig = true;
        else if (a == "--player") {
            if (!value(v) || (v != "novice" && v != "casual" && v != "expert"))
                return fail("--player needs novice, casual or expert");
            o.player = v;
        } else if (a == "--quit-after-loss") {
            double p = 0;
            // Written as a negated range because comparisons with NaN are false: "nan" parses as a
            // double, fails p >= 0 and is refused, where p < 0 || p > 1 would let it in.
            if (!value(v) || !parseNumber(v, p) || !(p >= 0 && p <= 1))
                return fail("--quit-after-loss needs a chance from 0 to 1");
            o.quitAfterLoss = p;
        } else if (a == "--session-levels") {
            int n = 0;
            if (!value(v) || !parseNumber(v, n) || n < 1) return fail("--session-levels needs a positive integer");
            o.sessionLevels = n;
        } else if (a == "--check-config") {
            while (i + 1 < args.size() && !args[i + 1].starts_with("--")) o.checkConfig.push_back(args[++i]);
            // The files run up to the next argument with a double dash, so flags may follow them.
            // None at all is an error, as in "--check-config --verbose".
            if (o.checkConfig.empty()) return fail("--check-config needs one or more files");
        } else if (a == "--data-dir") {
            // value() succeeds on an empty argument, such as an unset shell variable in quotes, so
            // emptiness needs its own test.
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            o.dataDir = v;
        } else if (a == "--seed") {
            // Unsigned 64-bit, so the full range up to 18446744073709551615 is accepted and a
            // minus sign fails in the parse itself.
            std::uint64_t s = 0;
            if (!value(v) || !parseNumber(v, s)) return fail("--seed needs a non-negative integer");
            o.seed = s;
        } else if (a == "--frames") {
            int n = 0;
            // Zero is allowed here, unlike for --session-levels.
            if (!value(v) || !parseNumber(v, n) || n < 0) return fail("--frames needs a non-negative integer");
            o.frames = n;
        } else if (a == "--level") {
            int n = 0;
            if (!value(v) || !parseNumber(v, n) || n < 1 || n > content::levelCount())
                return fail("--level needs a level from 1 to " + std::to_string(content::levelCount()));
            o.level = n;
        } else if (a == "--window") {
            // v is still empty at this point; the position that counts is the one found again
            // inside the condition, after value() has filled v.
            auto x = v.find('x');
            int w = 0, h = 0;
            // For "540x960" x is 3, so the parts are "540" and "960". With "540x960x2" the second
            // part is "960x2", which isn't wholly a number, so it is refused. Each side must lie
            // from 64 to 8192.
            if (!value(v) || (x = v.find('x')) == std::string::npos || !parseNumber(v.substr(0, x), w) ||
                !parseNumber(v.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192)
                return fail("--window needs a size WxH, such as 540x960");
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
            o.screenshot = v;
        } else if (a == "--lang") {
            // The codes come from the same class that builds the help text and this message, so
            // the three agree.
            if (!value(v) || !Vessa::VESSALanguages::byCode(v))
                return fail("--lang needs " + Vessa::VESSALanguages::codeList());
            o.lang = v;
        } else if (a == "--ad-sandbox") {
            if (!value(v) || v.empty()) return fail("--ad-sandbox needs a file name");
            o.adSandbox = v;
        } else if (a == "--record" || a == "--replay") {
            if (!value(v) || v.empty()) return fail(a + " needs a file name");
            (a == "--record" ? o.record : o.replay) = v;
        } else if (a == "--scene") {
            const std::vector<std::string> views = sceneViewNames();
            if (!value(v) || std::find(views.begin(), views.end(), v) == views.end()) {
                std::string names;
                // Joins the names as a sentence would: three names a, b and c give "a, b or c".
                // The i here is the inner loop's own and leaves the argument index alone.
                for (std::size_t i = 0; i < views.size(); ++i)
                    names += (i == 0 ? "" : i + 1 == views.size() ? " or " : ", ") + views[i];
                return fail("--scene needs " + names);
            }
            o.scene = v;
        } else if (a == "--report") {
            if (!value(v) || v.empty()) return fail("--report needs a file name");
            o.report = v;
        } else if (a == "--levels") {
            auto dash = v.find('-');
            int from = 0, to = 0;
            // "3-7" splits at 1 into 3 and 7, and "5-5" is a range of one level. A leading dash
            // leaves an empty first part, which fails to parse; "1--3" gives to = -3, which fails
            // as from > to. Testing from against 1 and to against the count is enough, since from
            // <= to bounds the other ends.
            if (!value(v) || (dash = v.find('-')) == std::string::npos || !parseNumber(v.substr(0, dash), from) ||
                !parseNumber(v.substr(dash + 1), to) || from < 1 || to > content::levelCount() || from > to)
                return fail("--levels needs a range A-B within 1-" + std::to_string(content::levelCount()));
            o.levelsFrom = from;
            o.levelsTo = to;
        } else if (a == "--server") {
            // The prefix is compared exactly, so plain http and an address without a scheme are
            // both refused.
            if (!value(v) || !v.starts_with("https://")) return fail("--server needs an https address");
            o.server = v;
        } else if (a == "--ca-file") {
            if (!value(v) || v.empty()) return fail("--ca-file needs a file name");
            o.caFile = v;
        } else if (a == "--timeout") {
            double t = 0;
            // The negated form turns away NaN here as well, and the upper bound turns away
            // infinity.
            if (!value(v) || !parseNumber(v, t) || !(t > 0 && t <= 3600))
                return fail("--timeout needs a number of seconds from above 0 to 3600");
            o.timeoutSeconds = t;
        } else {
            // Stray words end up here too, since no argument is accepted without a flag before it.
            return fail("unknown option " + a);
        }
    }
    // Checked after the walk, so "--timeout 5 --update-config" is as good as the other order.
    for (auto [given, flag] :
         {std::pair{o.server.has_value(), "--server"}, std::pair{o.caFile.has_value(), "--ca-file"},
          std::pair{o.timeoutSeconds.has_value(), "--timeout"}})
        if (given && !o.updateConfig) return fail(std::string(flag) + " goes with --update-config");
    // Looks in the raw arguments for the flags themselves. A match can't be some other flag's
    // value, because value() refuses text that starts with a double dash.
    const bool sessionFlags = std::find(args.begin(), args.end(), "--quit-after-loss") != args.end() ||
                              std::find(args.begin(), args.end(), "--session-levels") != args.end();
    if (sessionFlags && !o.player) return fail("--quit-after-loss and --session-levels go with --player");
    // Options not listed here, such as --seed or --frames, may be combined with --player.
    if (o.player && (!o.headless || o.autoplay || o.level || o.scene || o.record || o.replay))
        return fail(
            "--player plays a headless session of the game as it starts: --headless, without --autoplay, "
            "--level, --scene, --record or --replay");
    // A headless run draws nothing: a screenshot or a first-frame time would silently never come.
    for (auto [given, flag] :
         {std::pair{o.screenshot.has_value(), "--screenshot"}, std::pair{o.printTiming, "--print-timing"}})
        if (given && o.headless) return fail(std::string(flag) + " needs a window, not --headless");
    return r;
}

}  // namespace app
