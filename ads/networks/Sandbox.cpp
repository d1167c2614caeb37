/*
 * Decides what the sandboxed ad clients answer and when, and runs their callbacks. Settings,
 * consents and one random generator sit in a locked Decisions record, filled from the settings
 * file on first use. A client asks a `decide` function for an outcome and passes its callback to
 * `deliver`, which puts it on the game queue or, under the wall clock, straight on the Worker.
 * `advance` moves game time and pushes due answers through the worker, waiting until they have
 * run. Both queues order by due time, then by a sequence number. `reset` drops pending answers and
 * returns everything to first use.
 */
#include "ads/networks/Sandbox.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdvertNetworkFamily.h"
#include "ads/networks/SandboxScreen.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Storage.h"

namespace Vessa::advertisement::sandbox {
namespace {

using Clock = std::chrono::steady_clock;

// Decisions: touched by the callers of the clients (main thread), guarded all the same.
struct Decisions {
    std::mutex m;
    // Means that settings were applied or the file was tried, not that a good file was found.
    bool configured = false;
    bool seeded = false;
    // Makes drawn latencies zero; it is no part of the settings file.
    bool immediate = false;
    SandboxClock clock = SandboxClock::Game;
    std::map<std::string, NetworkBehaviour> behaviours;
    ScreenTiming timing;
    std::mt19937 rng{5489u};
    std::map<std::string, AdConsent> consents;
    // One entry for each decideLoad, in request order, holding the consent in force at that
    // moment.
    std::map<std::string, std::vector<AdConsent>> requestConsents;
};

Decisions& decisions() {
    static Decisions d;
    return d;
}

// The worker: a timed queue of answers, run in due order (FIFO among equal times).
class Worker {
public:
    // Joins the thread before the queue and mutex it uses are destroyed.
    ~Worker() { stop(); }

    void post(double delaySeconds, std::function<void()> fn) {
        // A negative delay counts as zero, so the answer is due now.
        const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(delaySeconds > 0 ? delaySeconds : 0));
        std::lock_guard lock(m_);
        // The thread starts with the first answer and again after a stop has joined it. Without
        // threads the answer just waits in the queue for `flush`.
        if (!thread_.joinable() && eng::Storage::threadsAvailable()) {
            stopping_ = false;
            thread_ = std::thread([this] { run(); });
        }
        queue_.emplace(std::make_pair(due, seq_++), std::move(fn));
        // The new answer may be due before the one the thread is sleeping for, so the thread has
        // to wake and look at the front again.
        cv_.notify_all();
    }

    // With threads this waits for the whole queue, including answers due later, and for the one
    // running. Calling it from inside a callback would wait for itself, as `running_` stays true
    // until that callback returns. Without threads it runs what is due and leaves the rest.
    void flush() {
        if (!eng::Storage::threadsAvailable()) return runDueHere();
        std::unique_lock lock(m_);
        idle_.wait(lock, [this] { return queue_.empty() && !running_; });
    }

    bool busy() {
        std::lock_guard lock(m_);
        return !queue_.empty() || running_;
    }

    // Drops queued answers, lets a running one finish and joins the thread, leaving the worker
    // ready for the next `post`.
    void stop() {
        {
            std::lock_guard lock(m_);
            stopping_ = true;
            queue_.clear();
            cv_.notify_all();
        }
        // A callback may end up here, and a thread cannot join itself. In that case `stopping_` is
        // cleared again below before the loop tests it, and the same thread carries on.
        if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
        std::lock_guard lock(m_);
        stopping_ = false;
        // The queue was emptied without being run, so anyone waiting in `flush` has to be woken.
        idle_.notify_all();
    }

private:
    // Without threads (a plain web host) answers run on the caller's thread once due.
    void runDueHere() {
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard lock(m_);
                if (queue_.empty() || queue_.begin()->first.first > Clock::now()) return;
                // Taken out under the lock but run without it, so the callback may post again; a
                // zero-delay answer posted there runs in this same loop.
                fn = std::move(queue_.begin()->second);
                queue_.erase(queue_.begin());
            }
            fn();
        }
    }

    void run() {
        std::unique_lock lock(m_);
        while (!stopping_) {
            if (queue_.empty()) {
                cv_.wait(lock);
                // Back to the top after a wake-up: it may be a stop, a new answer or nothing at
                // all.
                continue;
            }
            auto first = queue_.begin();
            const Clock::time_point due = first->first.first;  // a copy: the node may go while we wait
            if (due > Clock::now()) {
                // Ends at the due time or on a notification. Either way the front is read afresh,
                // as an earlier answer may have arrived or the queue been cleared.
                cv_.wait_until(lock, due);
                continue;
            }
            auto fn = std::move(first->second);
            queue_.erase(first);
            // Set under the same lock as the erase, so `flush` cannot find an empty queue and take
            // the worker for idle while this answer has yet to run.
            running_ = true;
            // Released during the call, because callbacks commonly queue further answers and
            // `post` takes this mutex.
            lock.unlock();
            try {
                // An exception leaving the thread function would end the program, so it is logged
                // and the next answer goes on.
                fn();
            } catch (...) {
                eng::Log::error("VESSAMSG Sandbox an answer threw; dropped");
            }
            lock.lock();
            running_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
        running_ = false;
        idle_.notify_all();
    }

    std::mutex m_;
    std::condition_variable cv_, idle_;
    // Keyed by due time and then `seq_`, so two answers due at the same instant run in the order
    // they were posted.
    std::multimap<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> queue_;
    std::uint64_t seq_ = 0;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

Worker& worker() {
    static Worker w;
    return w;
}

// Answers waiting for the game clock, in due order (FIFO among equal times).
struct GameQueue {
    std::mutex m;
    double now = 0;  // seconds of game time since the last reset
    // Serves only to break ties, so it may keep counting through a reset.
    std::uint64_t seq = 0;
    std::multimap<std::pair<double, std::uint64_t>, std::function<void()>> items;
};

GameQueue& gameQueue() {
    static GameQueue q;
    return q;
}

// Rates given through setBehaviour are not range-checked, so they are limited here when used.
double clamp01(double v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// Reads the members of one network's behaviour over `b`; an error names the first member
// that is unknown or of the wrong kind.
bool readBehaviour(const nlohmann::json& j, NetworkBehaviour& b, const std::string& where, std::string& error) {
    if (!j.is_object()) {
        error = where + " is not an object";
        return false;
    }
    struct Rate {
        const char* key;
        double* out;
        bool unit;  // a probability in [0, 1]; else seconds, 0 or more
    };
    // Read apart from the table because the field is optional: left out, it stays unset, which
    // differs from a rate of 0.
    if (auto it = j.find("fillRateNonPersonalised"); it != j.end()) {
        // A value that is no number becomes -1 and fails the range test below.
        const double v = it->is_number() ? it->get<double>() : -1;
        // The comma expression stores the message and returns false; the other checks use the same
        // form.
        if (v < 0 || v > 1) return error = where + ".fillRateNonPersonalised must be a number from 0 to 1", false;
        b.fillRateNonPersonalised = v;
    }
    const Rate numbers[] = {{"fillRate", &b.fillRate, true},
                            {"latencyMin", &b.latencyMin, false},
                            {"latencyMax", &b.latencyMax, false},
                            {"showFailRate", &b.showFailRate, true},
                            {"rewardedSkipRate", &b.rewardedSkipRate, true},
                            {"videoFailRate", &b.videoFailRate, true},
                            {"bannerRefreshSeconds", &b.bannerRefreshSeconds, false}};
    struct Text {
        const char* key;
        std::string* out;
    };
    const Text texts[] = {{"loadErrorCode", &b.loadErrorCode},
                          {"loadErrorMessage", &b.loadErrorMessage},
                          {"showErrorCode", &b.showErrorCode},
                          {"showErrorMessage", &b.showErrorMessage}};
    for (auto& item : j.items()) {
        // Named, not a structured binding: the lambdas below capture the key.
        const std::string& key = item.key();
        const auto& value = item.value();
        const std::string name = std::string(where).append(".").append(key);
        // Already read and checked above; without this it would be refused as unknown.
        if (key == "fillRateNonPersonalised") continue;
        if (key == "bannerClosable") {
            if (!value.is_boolean()) return error = name + " must be true or false", false;
            b.bannerClosable = value.get<bool>();
            continue;
        }
        // `key` is captured by name: clang 14 (the fuzz build) cannot capture a structured binding.
        auto num =
            std::find_if(std::begin(numbers), std::end(numbers), [&key = key](const Rate& r) { return key == r.key; });
        if (num != std::end(numbers)) {
            const double v = value.is_number() ? value.get<double>() : -1;
            if (!value.is_number() || v < 0 || (num->unit && v > 1))
                return error = name + (num->unit ? " must be a number from 0 to 1" : " must be seconds, 0 or more"),
                       false;
            *num->out = v;
            continue;
        }
        auto txt =
            std::find_if(std::begin(texts), std::end(texts), [&key = key](const Text& t) { return key == t.key; });
        // Unknown members are errors, so a misspelt key is reported and not silently ignored.
        if (txt == std::end(texts)) return error = "unknown member " + name, false;
        if (!value.is_string()) return error = name + " must be a string", false;
        *txt->out = value.get<std::string>();
    }
    return true;
}

// Applies the whole text or, when any of it is wrong, nothing.
bool applySettings(Decisions& d, const std::string& text, std::string& error) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const std::exception&) {
        error = "not JSON text";
        return false;
    }
    if (!doc.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Everything is gathered in locals and moved into `d` at the end, which keeps the old settings
    // whole on an error. Parts the text omits go back to built-in defaults, not to their previous
    // values.
    NetworkBehaviour defaults;
    std::map<std::string, NetworkBehaviour> behaviours;
    SandboxClock clock = SandboxClock::Game;
    ScreenTiming timing;
    for (auto& [key, value] : doc.items())
        if (key != "default" && key != "networks" && key != "clock" && key != "screen")
            return error = "unknown member " + key, false;
    // Read before the networks, because each of them starts as a copy of these values.
    if (doc.contains("default") && !readBehaviour(doc["default"], defaults, "default", error)) return false;
    // Gives every sandboxed family an entry; this map is then also the list of network names the
    // text may use.
    for (const AdvertNetworkFamily* family : advertNetworkFamilies())
        if (family->sandboxed) behaviours[family->source] = defaults;
    if (doc.contains("networks")) {
        if (!doc["networks"].is_object()) return error = "networks is not an object", false;
        for (auto& [name, value] : doc["networks"].items()) {
            if (!behaviours.contains(name)) return error = "unknown network " + name, false;
            // With a default fillRate of 0.5, a network that sets only latencyMin to 1 gets
            // fillRate 0.5 and latencyMin 1.
            NetworkBehaviour b = defaults;
            if (!readBehaviour(value, b, "networks." + name, error)) return false;
            behaviours[name] = b;
        }
    }
    if (doc.contains("clock")) {
        const auto& c = doc["clock"];
        if (!c.is_string() || (c.get<std::string>() != "game" && c.get<std::string>() != "wall"))
            return error = "clock must be \"game\" or \"wall\"", false;
        clock = c.get<std::string>() == "wall" ? SandboxClock::Wall : SandboxClock::Game;
    }
    if (doc.contains("screen")) {
        const auto& sc = doc["screen"];
        if (!sc.is_object()) return error = "screen is not an object", false;
        for (auto& [key, value] : sc.items()) {
            // Maps the key to its field; null marks an unknown member.
            double* out = key == "interstitialSeconds"         ? &timing.interstitialSeconds
                          : key == "interstitialClosableAfter" ? &timing.interstitialClosableAfter
                          : key == "rewardedSeconds"           ? &timing.rewardedSeconds
                                                               : nullptr;
            if (!out) return error = "unknown member screen." + key, false;
            if (!value.is_number() || value.get<double>() < 0)
                return error = "screen." + key + " must be seconds, 0 or more", false;
            *out = value.get<double>();
        }
    }
    d.behaviours = std::move(behaviours);
    d.clock = clock;
    d.timing = timing;
    d.configured = true;
    return true;
}

// Seeds and reads the shipped behaviour on first use; the caller holds the lock.
void ensureReady(Decisions& d) {
    // A seed given through Sandbox::seed has set the flag already and is kept; otherwise the
    // engine's seed is used, or a fixed one when no engine is running.
    if (!d.seeded) {
        const auto* engine = eng::Engine::current();
        d.rng.seed(static_cast<std::mt19937::result_type>(engine ? engine->settings().seed : 5489u));
        d.seeded = true;
    }
    if (!d.configured) {
        // Set before reading, so a missing or refused file is tried once and not on each call.
        d.configured = true;  // defaults stand when the file is missing or bad
        const auto text = eng::Paths::readFile(eng::Paths::streamingAssetsPath() + "/" + Sandbox::SETTINGS_FILE);
        std::string error;
        // An empty file is treated like a missing one, with no error logged.
        if (text && !text->empty() && !applySettings(d, *text, error))
            eng::Log::error(std::string("VESSAMSG Sandbox ") + Sandbox::SETTINGS_FILE + " refused: " + error);
    }
}

NetworkBehaviour behaviourLocked(Decisions& d, const std::string& network) {
    auto it = d.behaviours.find(network);
    // Unknown networks, and all of them when no settings were applied, get the built-in behaviour.
    return it != d.behaviours.end() ? it->second : NetworkBehaviour{};
}

// Draws from 0 up to but not including 1, so `uniform < rate` always holds for a rate of 1 and
// never for 0.
double uniform(Decisions& d) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(d.rng);
}

double latencyLocked(Decisions& d, const NetworkBehaviour& b) {
    // The bounds may come in either order. With 0.2 and 0.6, a draw of 0.5 gives 0.2 + 0.4 * 0.5 =
    // 0.4 seconds.
    const double lo = std::min(b.latencyMin, b.latencyMax), hi = std::max(b.latencyMin, b.latencyMax);
    const double draw = lo + (hi - lo) * uniform(d);  // drawn even when immediate: same stream either way
    return d.immediate ? 0.0 : std::max(0.0, draw);
}

}  // namespace

void Sandbox::reset() {
    // Comes first, so that no answer is still running on the worker while the state below is
    // cleared.
    worker().stop();
    {
        auto& q = gameQueue();
        std::lock_guard lock(q.m);
        q.items.clear();
        q.now = 0;
    }
    {
        auto& d = decisions();
        std::lock_guard lock(d.m);
        // With both flags down, the next use seeds again and reads the settings file again.
        d.configured = false;
        d.seeded = false;
        d.immediate = false;
        d.clock = SandboxClock::Game;
        d.behaviours.clear();
        d.timing = ScreenTiming{};
        d.consents.clear();
        d.requestConsents.clear();
    }
    // The screen and the clients are reset after the locks above are released.
    SandboxScreen::reset();
    for (const AdvertNetworkFamily* family : advertNetworkFamilies()) family->reset();
}

// Reads the file even if settings are in place already. False means it was missing or refused, and
// a refusal leaves the current settings alone.
bool Sandbox::loadSettings() {
    const auto text = eng::Paths::readFile(eng::Paths::streamingAssetsPath() + "/" + SETTINGS_FILE);
    return text && loadSettingsText(*text);
}

bool Sandbox::loadSettingsText(const std::string& text, std::string* error) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    std::string why;
    const bool ok = applySettings(d, text, why);
    // Also written on success, when it becomes empty.
    if (error) *error = why;
    return ok;
}

void Sandbox::setBehaviour(const std::string& network, const NetworkBehaviour& behaviour) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    // Settings are read first; otherwise the first later use would load the file and replace the
    // value set here. The other setters that call ensureReady rely on the same order.
    ensureReady(d);
    d.behaviours[network] = behaviour;
}

NetworkBehaviour Sandbox::behaviour(const std::string& network) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    ensureReady(d);
    return behaviourLocked(d, network);
}

void Sandbox::setTiming(const ScreenTiming& timing) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    ensureReady(d);
    d.timing = timing;
}

ScreenTiming Sandbox::timing() {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    ensureReady(d);
    return d.timing;
}

void Sandbox::setImmediate(bool immediate) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    // Needs no ensureReady, as reading the settings does not touch this flag.
    d.immediate = immediate;
}

void Sandbox::setClock(SandboxClock clock) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    ensureReady(d);
    d.clock = clock;
}

SandboxClock Sandbox::clock() {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    ensureReady(d);
    return d.clock;
}

void Sandbox::seed(std::uint64_t seed) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    d.rng.seed(static_cast<std::mt19937::result_type>(seed));
    // Keeps ensureReady from seeding again over this choice.
    d.seeded = true;
}

// Spends two draws per request, fill then latency, whatever the result, so changing a fill rate
// does not shift later decisions.
Sandbox::LoadAnswer Sandbox::decideLoad(const std::string& network) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    ensureReady(d);
    const auto b = behaviourLocked(d, network);
    const AdConsent consent = d.consents.count(network) ? d.consents[network] : AdConsent::Unset;
    d.requestConsents[network].push_back(consent);
    // The lower-consent rate also covers a player who has not answered. With fillRate 0.9 and
    // fillRateNonPersonalised 0.4, an unset consent uses 0.4; if the second is absent, 0.9 applies
    // to all.
    const double fillRate =
        consent != AdConsent::Personalised && b.fillRateNonPersonalised ? *b.fillRateNonPersonalised : b.fillRate;
    eng::Log::info("Sandbox " + network + " request consent " + consentName(consent));
    LoadAnswer a;
    a.filled = uniform(d) < clamp01(fillRate);
    a.latency = latencyLocked(d, b);
    if (!a.filled) {
        a.code = b.loadErrorCode;
        a.message = b.loadErrorMessage;
    }
    return a;
}

const char* consentName(AdConsent consent) {
    switch (consent) {
        case AdConsent::Personalised:
            return "personalised";
        case AdConsent::NonPersonalised:
            return "non-personalised";
        default:
            return "unset";
    }
}

void Sandbox::setConsent(const std::string& network, AdConsent consent) {
    {
        auto& d = decisions();
        std::lock_guard lock(d.m);
        // Affects later requests only: a load already decided keeps its answer and its recorded
        // consent.
        d.consents[network] = consent;
    }
    eng::Log::info("Sandbox " + network + " consent " + consentName(consent));
}

AdConsent Sandbox::consent(const std::string& network) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    auto it = d.consents.find(network);
    return it == d.consents.end() ? AdConsent::Unset : it->second;
}

std::vector<AdConsent> Sandbox::requestConsents(const std::string& network) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    // Returns a copy; a network that has made no request gets an empty list.
    return d.requestConsents[network];
}

double Sandbox::decideLatency(const std::string& network) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    ensureReady(d);
    return latencyLocked(d, behaviourLocked(d, network));
}

bool Sandbox::decideShowFails(const std::string& network) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    ensureReady(d);
    return uniform(d) < clamp01(behaviourLocked(d, network).showFailRate);
}

AdOutcome Sandbox::decideRewardedEnd(const std::string& network) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    ensureReady(d);
    return uniform(d) < clamp01(behaviourLocked(d, network).rewardedSkipRate) ? AdOutcome::Skipped
                                                                              : AdOutcome::Completed;
}

bool Sandbox::decideVideoFails(const std::string& network) {
    auto& d = decisions();
    std::lock_guard lock(d.m);
    ensureReady(d);
    const double rate = clamp01(behaviourLocked(d, network).videoFailRate);
    // The rate is tested first, so the draw is skipped at 0.
    return rate > 0 && uniform(d) < rate;  // no draw when it never fails: other draws stay as they were
}

void Sandbox::deliver(double delaySeconds, std::function<void()> callback) {
    // `clock` takes and releases the decisions lock before either queue is locked.
    if (clock() == SandboxClock::Wall) return worker().post(delaySeconds, std::move(callback));
    // Under the game clock even an answer without latency waits for the next `advance` or
    // `flush`: nothing reaches the game between frames by chance.
    auto& q = gameQueue();
    std::lock_guard lock(q.m);
    // At game time 2.0 a delay of 0.5 is due at 2.5; a negative delay is due now.
    q.items.emplace(std::make_pair(q.now + std::max(0.0, delaySeconds), q.seq++), std::move(callback));
}

namespace {

// Hands every answer that is due to the worker and waits until it has run; repeats while
// answers keep coming due (an answer may queue another).
void deliverDue() {
    for (;;) {
        // The due answers are moved out and the queue's lock released before any of them runs,
        // because a callback that calls `deliver` takes that lock on the worker thread.
        std::vector<std::function<void()>> due;
        {
            auto& q = gameQueue();
            std::lock_guard lock(q.m);
            // A small epsilon so frame times that sum to a latency reach it on time.
            while (!q.items.empty() && q.items.begin()->first.first <= q.now + 1e-9) {
                // Ten frames of 0.1 add up to 0.9999999999999999, yet an answer due at 1 still
                // goes out on the tenth.
                due.push_back(std::move(q.items.begin()->second));
                q.items.erase(q.items.begin());
            }
        }
        // Posted in due order with no delay, so the worker's sequence numbers preserve that order.
        for (auto& fn : due) worker().post(0, std::move(fn));
        // The caller is held here until the callbacks have run, so their effects are in place when
        // `advance` returns.
        worker().flush();
        // Tested after the flush, so even a pass that found nothing waits for work already on the
        // worker. A callback that queues a zero-delay answer gets it delivered in the next pass,
        // within the same call.
        if (due.empty()) return;
    }
}

}  // namespace

void Sandbox::advance(double dt) {
    // Under the wall clock the worker delivers each answer when its time has come; a frame
    // waits for none of them.
    if (clock() == SandboxClock::Wall) return;
    // A dt of zero or less leaves the time alone but still delivers what is due.
    if (dt > 0) {
        auto& q = gameQueue();
        std::lock_guard lock(q.m);
        q.now += dt;
    }
    deliverDue();
}

// Does not move game time: answers with latency left stay queued until `advance` reaches them.
void Sandbox::flush() {
    deliverDue();
}

// Counts the game queue only; answers handed to the worker show up in `busy`.
std::size_t Sandbox::waiting() {
    auto& q = gameQueue();
    std::lock_guard lock(q.m);
    return q.items.size();
}

bool Sandbox::busy() {
    return worker().busy();
}

}  // namespace Vessa::advertisement::sandbox
