#pragma once
// What every ad-unit adapter shares: one controller is one ad entry of the configuration
// (one unit of one network inside one placement). It keeps the unit's load state, the
// moment of its last completed load (cache lifetime "loadSecond", in seconds) and the
// number of shows since (reload after "showTimes"), and turns every life-cycle event into
// a log line, an analytics event and a call on its listener (its placement).
//
// Network callbacks may arrive on any thread: adapters wrap their handlers with
// `handOver`, which moves the call to the main thread and drops it there when the
// controller has ended meanwhile. Every base event runs on the main thread.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include "ads/AdvertControllerListener.h"
#include "ads/AdvertEntry.h"
#include "ads/AdvertNetworkFamily.h"
#include "ads/AdvertUnitStats.h"
#include "engine/core/MainThread.h"
#include "engine/core/ObjectRef.h"
#include "service/VESSAUtil.h"

namespace Vessa::advertisement {

class AdvertBaseController {
public:
    static constexpr int STATE_IDLE = 0;
    static constexpr int STATE_LOADING = 1;
    static constexpr int STATE_LOADED = 2;
    static constexpr int STATE_ERROR = -1;
    static constexpr const char* TAG = "AdvertBaseController";
    static constexpr const char* EVENT_TAG_ADID = "ad-id";
    static constexpr const char* EVENT_TAG_NAME = "event-name";
    static constexpr const char* EVENT_TAG_VALUE = "event-value";
    static constexpr const char* CFG_TAG_ADID = "adid";
    static constexpr const char* CFG_TAG_ADLOADSECOND = "loadSecond";
    static constexpr const char* CFG_TAG_ADSHOWTIMES = "showTimes";
    /// A request without an answer after this long fails with "load timeout".
    static constexpr int LOAD_TIMEOUT_SECONDS = 30;
    /// From the second failed request in a row on, the next request waits this long,
    /// doubled at every further failure, at most `LOAD_BACKOFF_MAX_SECONDS`.
    static constexpr int LOAD_BACKOFF_SECONDS = 10;
    static constexpr int LOAD_BACKOFF_MAX_SECONDS = 300;
    static constexpr const char* LOAD_TIMEOUT_ERROR = "load timeout";
    /// The answer a timed-out request still owes is expected for this long after the
    /// request; it is dropped when it comes (its request was already reported failed).
    static constexpr int LATE_ANSWER_SECONDS = 120;

    /// The clock of load times; tests replace it. Monotonic: the times live in this run only,
    /// and a wall clock set back must not keep a cached ad for ever.
    using Clock = std::chrono::steady_clock;
    using NowFn = std::function<Clock::time_point()>;
    static void setNow(NowFn now);  ///< empty restores the system clock
    [[nodiscard]] static Clock::time_point now();

    AdvertBaseController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    virtual ~AdvertBaseController();
    AdvertBaseController(const AdvertBaseController&) = delete;
    AdvertBaseController& operator=(const AdvertBaseController&) = delete;

    // Requests from the placement. A non-empty host and a non-null listener replace the
    // kept ones.
    virtual bool load(eng::ObjectRef host, AdvertControllerListener* listener);
    /// True when an ad may be shown. An expired cached ad (older than "loadSecond" whole
    /// seconds) counts as not loaded and is requested again.
    virtual bool Loaded();
    virtual bool show(eng::ObjectRef host, AdvertControllerListener* listener);
    virtual bool loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener);
    virtual bool close();
    /// Same type, network and configured unit id.
    [[nodiscard]] virtual bool Equals(const AdvertBaseController& controller) const;
    /// The effective unit id: the sample id in debug mode where one exists, else "adid".
    [[nodiscard]] virtual std::string ID() const;
    [[nodiscard]] virtual bool ifLoadAndShow() const;

    [[nodiscard]] std::string Name() const { return m_controllerName; }
    /// Analytics event name: network + "-" + type display name ("TopOn-RewardVideo").
    [[nodiscard]] std::string EventTagName() const;

    // Read-only views for the placement and tests.
    [[nodiscard]] int type() const { return m_type; }
    [[nodiscard]] const std::string& source() const { return m_source; }
    [[nodiscard]] int state() const { return m_state; }
    [[nodiscard]] int showTimes() const { return m_showTimes; }
    [[nodiscard]] const AdvertEntry& cfgObj() const { return m_cfgObj; }
    [[nodiscard]] eng::ObjectRef host() const { return m_gameObject; }
    /// "loadSecond" in whole seconds and "showTimes"; 0 or less: no limit.
    [[nodiscard]] int validLoadSeconds() const { return m_validLoadSeconds; }
    [[nodiscard]] int validShowTimes() const { return m_validShowTimes; }
    /// Seconds since the last completed load; none before the first.
    [[nodiscard]] std::optional<double> loadAgeSeconds() const;
    /// This run's counts of the unit's events.
    [[nodiscard]] const AdvertUnitStats& stats() const { return m_stats; }

    /// The player has answered the question on personalised ads: a load that waited for
    /// the answer is asked for now.
    virtual void consentAnswered();

    /// The placement of this controller was replaced by a new configuration's (its table
    /// went to the backup slot): a show in progress still ends here, but the network's
    /// callbacks for the unit go to the new configuration's controllers from now on.
    void retire() { m_retired = true; }
    [[nodiscard]] bool retired() const { return m_retired; }
    /// A show was started and has not finished or failed yet.
    [[nodiscard]] bool showing() const { return m_showing; }
    /// While the question on personalised ads waits for the player, no request goes out:
    /// it would carry no answer. True then, and the load is asked for once answered.
    [[nodiscard]] bool waitsForConsent();
    /// What a network callback is about: the answer to a load, or a step of a show.
    enum class CallbackPhase { Load, Show };
    /// Whether a callback of a network that keeps one receiver for all its units, naming
    /// unit `id`, is meant for this controller. A load answer is for the controllers in
    /// force with that unit; a show step for the one showing the unit, else (a banner's
    /// refresh, say) for those in force.
    [[nodiscard]] bool takesCallback(const std::string& id, CallbackPhase phase) const;

protected:
    /// An adapter: the base construction, then the adapter's identity (its family's row).
    AdvertBaseController(const AdvertAdapterIdentity& identity, AdvertEntry cfgObj, OptString appName,
                         OptString appDesc, bool ifDebug);

    /// The load of an adapter that asks its network for an ad: the base `load`, then, unless
    /// a request is pending or failed requests make this one wait, `request` and the
    /// "request" event. True in every case.
    bool requestLoad(eng::ObjectRef host, AdvertControllerListener* listener);
    /// The network call of a load with its log line; adapters that use `requestLoad` make it.
    virtual void request() {}
    /// A new request ends the earlier ones, whose answers then never come (Admob makes a new
    /// ad object per load); otherwise every request is answered, in order.
    [[nodiscard]] virtual bool requestDropsEarlierAnswers() const { return false; }

    virtual void baseOnRequest();
    virtual void baseOnLoaded();
    virtual void baseOnShowed();
    virtual void baseOnClicked();
    virtual void baseOnRewarded(const OptString& message);
    virtual void baseOnError(const OptString& error);
    /// The network's answer that a load failed: `baseOnError`, unless it is the late
    /// answer of a request that timed out.
    void baseOnLoadFailed(const OptString& error);
    virtual void baseOnFinish(const OptString& info);
    virtual void baseOnDislike(const OptString& info);

    /// A completed load's ad is older than "loadSecond" whole seconds (never, when "loadSecond"
    /// is 0 or less or nothing has been loaded yet).
    [[nodiscard]] bool cachedAdExpired() const;

    /// A line with the adapter's own tag (`m_controllerName`).
    void adapterLog(int type, const std::string& msg) const;

    /// Wraps a handler so a network can call it from its own thread: the call is posted to
    /// the main thread and dropped there if this controller has ended by then.
    template <class Self, class... Args>
    std::function<void(Args...)> handOver(Self* self, void (Self::*handler)(Args...)) const {
        std::weak_ptr<eng::AliveToken> alive = m_alive;
        return [alive, self, handler](Args... args) {
            eng::MainThread::post([alive, self, handler, args...] {
                if (alive.lock()) (self->*handler)(args...);
            });
        };
    }
    /// Liveness of this controller, for networks that keep listeners.
    [[nodiscard]] std::weak_ptr<eng::AliveToken> alive() const { return m_alive; }

    std::string m_controllerName;
    AdvertEntry m_cfgObj;
    eng::ObjectRef m_gameObject;
    OptString m_appName;
    OptString m_appDesc;
    std::int32_t m_type = 0;
    std::string m_source;
    std::string m_id;
    OptString m_testid;
    std::int32_t m_validShowTimes = 0;
    std::int32_t m_validLoadSeconds = 0;  ///< whole seconds; 0 or less: never expires
    bool m_ifDebug = false;
    AdvertControllerListener* m_listener = nullptr;  ///< the owning placement
    bool m_ifLoadAndShow = false;
    std::optional<Clock::time_point> m_loadDate;  ///< none before the first completed load
    std::int32_t m_showTimes = 0;
    std::int32_t m_state = STATE_IDLE;
    bool m_showing = false;
    bool m_waitsForConsent = false;

private:
    /// A request pending for `LOAD_TIMEOUT_SECONDS` fails now.
    void expireRequest();
    /// Checks the request made at `started` once a frame (on the main thread) until it is
    /// answered, fails or is replaced.
    void watchRequest(Clock::time_point started);
    /// A load answer (fill or failure) that belongs to a request which timed out: true,
    /// and the request is forgotten. Answers come in the order of their requests.
    bool lateAnswer();
    /// Seconds until failed requests allow the next one; 0 when it may go now.
    [[nodiscard]] std::int64_t backoffLeft() const;
    void log(int type, const std::string& suffix) const;
    void report(const char* eventName, const OptString* value) const;
    std::shared_ptr<eng::AliveToken> m_alive = std::make_shared<eng::AliveToken>();
    std::optional<Clock::time_point> m_requestDate;    ///< the pending request's start
    std::deque<Clock::time_point> m_timedOutRequests;  ///< starts of timed-out requests still owing an answer
    std::int32_t m_failedRequests = 0;                 ///< failed requests in a row
    std::optional<Clock::time_point> m_nextRequestDate;
    AdvertUnitStats m_stats;
    bool m_retired = false;
};

}  // namespace Vessa::advertisement
