/*
 * Drives one ad unit from request to close. An adapter's load reaches requestLoad, which holds a
 * request back for consent, a pending request or repeated failures; the answers return through
 * baseOnLoaded and baseOnLoadFailed, which settle m_state and the backoff. expireRequest fails a
 * request left unanswered too long, and lateAnswer swallows the answer if it still comes.
 * m_showing is kept apart from m_state, so one ad can be on screen while the next one loads.
 * Nothing here is locked: the calls belong on the main thread.
 */
#include "ads/AdvertBaseController.h"

#include <algorithm>
#include <utility>

#include "ads/AdvertManager.h"
#include "service/AdLayer.h"
#include "service/VESSAConsent.h"
#include "service/VESSAReport.h"

namespace Vessa::advertisement {
namespace {

// One replacement clock shared by all controllers. Being a function-local static, it exists by the
// first call, whatever the order of static initialisation.
AdvertBaseController::NowFn& nowFn() {
    static AdvertBaseController::NowFn fn;
    return fn;
}

/// Every controller alive, so that one can tell whether another one is showing its unit.
std::vector<const AdvertBaseController*>& everyController() {
    // Never destroyed (process-long): controllers owned by the ad manager leave it at exit,
    // after the statics made later than the manager are gone. Main thread only.
    static auto* list = new std::vector<const AdvertBaseController*>();  // NOLINT(cppcoreguidelines-owning-memory)
    return *list;
}

}  // namespace

void AdvertBaseController::setNow(NowFn now) {
    nowFn() = std::move(now);
}

AdvertBaseController::Clock::time_point AdvertBaseController::now() {
    return nowFn() ? nowFn()() : Clock::now();
}

AdvertBaseController::AdvertBaseController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug)
    : m_cfgObj(std::move(cfgObj)), m_appName(std::move(appName)), m_appDesc(std::move(appDesc)), m_ifDebug(ifDebug) {
    // Missing entries fall back to an empty id and to 0, which for both limits means no limit.
    m_id = m_cfgObj.getString(CFG_TAG_ADID).value_or("");
    m_validLoadSeconds = m_cfgObj.getInt(CFG_TAG_ADLOADSECOND).value_or(0);
    m_validShowTimes = m_cfgObj.getInt(CFG_TAG_ADSHOWTIMES).value_or(0);
    everyController().push_back(this);
}

AdvertBaseController::AdvertBaseController(const AdvertAdapterIdentity& identity, AdvertEntry cfgObj, OptString appName,
                                           OptString appDesc, bool ifDebug)
    : AdvertBaseController(std::move(cfgObj), std::move(appName), std::move(appDesc), ifDebug) {
    m_type = identity.type;
    m_source = identity.source;
    m_controllerName = identity.controllerName;
    // A null testId must be skipped, since building a std::string from a null pointer is
    // undefined.
    if (identity.testId) m_testid = std::string(identity.testId);
}

AdvertBaseController::~AdvertBaseController() {
    m_alive->alive = false;
    // takesCallback walks this list and reads each entry, so an ended controller must not stay in
    // it.
    std::erase(everyController(), this);
}

// Example: a retired controller A is still showing unit X and its replacement B has the same unit.
// A show step goes to A, because it is showing, and not to B, because sameUnitShowing finds A. A
// load answer goes to B alone, because A is retired.
bool AdvertBaseController::takesCallback(const std::string& id, CallbackPhase phase) const {
    if (ID() != id) return false;
    // For a load answer this comes down to !m_retired; for a show step of a controller that is
    // showing, it is true even when retired.
    if (phase == CallbackPhase::Load || m_showing) return phase == CallbackPhase::Show || !m_retired;
    const auto sameUnitShowing = [this](const AdvertBaseController* c) {
        return c != this && c->m_showing && c->m_type == m_type && c->m_source == m_source && c->ID() == ID();
    };
    return !m_retired && std::none_of(everyController().begin(), everyController().end(), sameUnitShowing);
}

std::string AdvertBaseController::ID() const {
    if (m_ifDebug && m_testid && !m_testid->empty()) return *m_testid;
    return m_id;
}

bool AdvertBaseController::Equals(const AdvertBaseController& c) const {
    // Compares the configured id, not ID(): in debug mode different units share one sample id and
    // would look equal.
    return m_type == c.m_type && m_source == c.m_source && m_id == c.m_id;
}

bool AdvertBaseController::ifLoadAndShow() const {
    return m_ifLoadAndShow;
}

std::string AdvertBaseController::EventTagName() const {
    return m_source + "-" + AdvertManager::getAdTtypeString(m_type);
}

void AdvertBaseController::log(int type, const std::string& suffix) const {
    VESSAUtil::VESSALog(type, TAG, m_controllerName + " ID " + ID() + " source " + m_source + suffix);
}

void AdvertBaseController::adapterLog(int type, const std::string& msg) const {
    VESSAUtil::VESSALog(type, m_controllerName, msg);
}

void AdvertBaseController::report(const char* eventName, const OptString* value) const {
    EventParam param;
    param.add(EVENT_TAG_ADID, ID());
    param.add(EVENT_TAG_NAME, std::string(eventName));
    // A null pointer and a pointer to an empty optional both leave the value out of the event.
    if (value && *value) param.add(EVENT_TAG_VALUE, **value);
    VESSAReport::reportEvent(EventTagName(), &param);
}

// ---- requests

bool AdvertBaseController::load(eng::ObjectRef host, AdvertControllerListener* listener) {
    log(VESSAUtil::LOG_TYPE_DEBUG, " load called");
    if (host) m_gameObject = std::move(host);
    if (listener) m_listener = listener;
    return true;
}

bool AdvertBaseController::waitsForConsent() {
    if (!VESSAConsent::shouldAsk()) return false;
    // The flag is still unset on the first call only, so repeated loads during the wait log one
    // line.
    if (!m_waitsForConsent) log(VESSAUtil::LOG_TYPE_DEBUG, " load waits for the answer on personalised ads");
    m_waitsForConsent = true;
    return true;
}

void AdvertBaseController::consentAnswered() {
    if (!m_waitsForConsent) return;
    // Cleared before load, which sets it again if the question turns out to be still open.
    m_waitsForConsent = false;
    load(m_gameObject, m_listener);
}

bool AdvertBaseController::requestLoad(eng::ObjectRef host, AdvertControllerListener* listener) {
    AdvertBaseController::load(std::move(host), listener);
    if (waitsForConsent()) return true;
    // Before the pending check, so that an overdue request does not block this one. The failure it
    // records may itself start a wait, which the next step then sees.
    expireRequest();
    if (m_state == STATE_LOADING) return true;  // one request at a time
    // True is returned although nothing was sent, and no retry is scheduled here: a later load has
    // to ask again. A request made by the player skips the wait.
    if (const std::int64_t wait = backoffLeft(); wait > 0) {
        if (!AdLayer::playerRequesting()) {
            log(VESSAUtil::LOG_TYPE_DEBUG, " load waits " + std::to_string(wait) + " seconds after " +
                                               std::to_string(m_failedRequests) + " failed loads");
            return true;
        }
        log(VESSAUtil::LOG_TYPE_DEBUG,
            " load asked for by the player: at once, after " + std::to_string(m_failedRequests) + " failed loads");
    }
    if (requestDropsEarlierAnswers()) m_timedOutRequests.clear();
    // State and start time are set before request, so an answer delivered during that call is not
    // overwritten afterwards.
    m_state = STATE_LOADING;
    m_requestDate = now();
    watchRequest(*m_requestDate);
    request();
    baseOnRequest();
    return true;
}

void AdvertBaseController::watchRequest(Clock::time_point started) {
    // Looked at once a frame while it is pending, so it fails on time even if nobody asks.
    std::weak_ptr<eng::AliveToken> alive = m_alive;
    eng::MainThread::post([this, alive, started] {
        const auto token = alive.lock();
        // The token is tested first because no member may be read once the controller has ended. A
        // start time other than started means that a newer request has taken over and has its own
        // watch.
        if (!token || !token->alive || m_state != STATE_LOADING || m_requestDate != started) return;
        expireRequest();
        if (m_state == STATE_LOADING) watchRequest(started);
    });
}

void AdvertBaseController::expireRequest() {
    if (m_state != STATE_LOADING || !m_requestDate) return;
    // A request made at second 100 is still pending at 129 and fails at 130. A clock that reads
    // earlier than the start also fails it, rather than leaving it pending.
    if (now() < *m_requestDate || now() - *m_requestDate >= std::chrono::seconds(LOAD_TIMEOUT_SECONDS)) {
        ++m_stats.timeouts;
        // Recorded before baseOnError, which resets m_requestDate and calls the listener. A load
        // made from there may clear this list; an entry added afterwards would swallow the new
        // request's answer.
        m_timedOutRequests.push_back(*m_requestDate);
        baseOnError(std::string(LOAD_TIMEOUT_ERROR));
    }
}

bool AdvertBaseController::lateAnswer() {
    // For a request made at second 0, an answer at 45 is dropped and its entry removed. At 120 the
    // entry still counts; at 121 it is forgotten and the answer is taken as a current one.
    const auto horizon = now() - std::chrono::seconds(LATE_ANSWER_SECONDS);
    while (!m_timedOutRequests.empty() && m_timedOutRequests.front() < horizon) m_timedOutRequests.pop_front();
    if (m_timedOutRequests.empty()) return false;
    const auto age = std::chrono::duration_cast<std::chrono::seconds>(now() - m_timedOutRequests.front()).count();
    m_timedOutRequests.pop_front();
    // Taken as the answer to a later request, it would fill that one as if fresh.
    log(VESSAUtil::LOG_TYPE_DEBUG,
        " late answer to a load that timed out, " + std::to_string(age) + " seconds after its request: dropped");
    return true;
}

std::int64_t AdvertBaseController::backoffLeft() const {
    if (!m_nextRequestDate) return 0;
    // Rounded up, so 0.2 seconds left still counts as 1 and the request never goes out early.
    const auto left = std::chrono::ceil<std::chrono::seconds>(*m_nextRequestDate - now()).count();
    return left > 0 ? left : 0;
}

bool AdvertBaseController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    log(VESSAUtil::LOG_TYPE_DEBUG, " show called");
    if (host) m_gameObject = std::move(host);
    if (listener) m_listener = listener;
    // Virtual, so the adapter's own check of its network object takes part. It may also start a
    // reload of an expired ad.
    if (!Loaded()) return false;
    m_showing = true;  // the adapter asks its network now
    return true;
}

bool AdvertBaseController::loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) {
    log(VESSAUtil::LOG_TYPE_DEBUG, " loadandshow called");
    if (host) m_gameObject = host;
    if (listener) m_listener = listener;
    // Stays set while the load runs, so that baseOnLoaded shows the ad; baseOnShowed, an error or
    // a finish clears it.
    m_ifLoadAndShow = true;
    if (Loaded()) return show(std::move(host), listener);
    return load(std::move(host), listener);
}

// Sends neither onAdFinish nor an event, and leaves the load state and the cached ad's age as they
// are.
bool AdvertBaseController::close() {
    log(VESSAUtil::LOG_TYPE_DEBUG, " close called");
    m_showing = false;
    m_gameObject = {};
    return true;
}

bool AdvertBaseController::Loaded() {
    log(VESSAUtil::LOG_TYPE_DEBUG, " isload called");
    expireRequest();
    if (m_type == AdvertManager::ADTYPE_SPLASH || m_type == AdvertManager::ADTYPE_BANNER) return true;
    // Without a cache limit this is true even if nothing was ever loaded; an adapter has to add
    // its network's own check.
    if (m_validLoadSeconds <= 0) return true;
    if (!m_loadDate || cachedAdExpired()) {  // never loaded counts as expired
        log(VESSAUtil::LOG_TYPE_ERROR, " CacheTime touch, reload");
        // Repeated polling does not pile up requests for adapters that use requestLoad, which
        // ignores a load while one is pending.
        load(m_gameObject, m_listener);
        return false;
    }
    return true;
}

std::optional<double> AdvertBaseController::loadAgeSeconds() const {
    if (!m_loadDate) return std::nullopt;
    return std::chrono::duration<double>(now() - *m_loadDate).count();
}

// With "loadSecond" 60, an age of 60.9 seconds is cut to 60 and still valid; the ad expires at 61.
bool AdvertBaseController::cachedAdExpired() const {
    // Age in whole seconds, the unit of "loadSecond".
    // A load stamped in the future (a clock that went back) counts as long ago.
    return m_validLoadSeconds > 0 && m_loadDate &&
           (now() < *m_loadDate ||
            std::chrono::duration_cast<std::chrono::seconds>(now() - *m_loadDate).count() > m_validLoadSeconds);
}

// ---- events

void AdvertBaseController::baseOnRequest() {
    log(VESSAUtil::LOG_TYPE_DEBUG, " baseOnRequest");
    ++m_stats.requests;
    report("request", nullptr);
}

void AdvertBaseController::baseOnLoaded() {
    if (lateAnswer()) return;
    log(VESSAUtil::LOG_TYPE_DEBUG, " baseOnLoaded ");
    ++m_stats.fills;
    m_loadDate = now();
    // The show limit counts per fill, so a new ad starts from zero.
    m_showTimes = 0;
    m_state = STATE_LOADED;
    m_requestDate.reset();
    m_failedRequests = 0;
    m_nextRequestDate.reset();
    if (m_listener) m_listener->onAdLoaded(*this);
    report("onAdReady", nullptr);
    if (m_ifLoadAndShow) show(m_gameObject, m_listener);
}

void AdvertBaseController::baseOnShowed() {
    log(VESSAUtil::LOG_TYPE_DEBUG, " baseOnShowed ");
    ++m_stats.shows;
    m_ifLoadAndShow = false;
    ++m_showTimes;
    if (m_listener) m_listener->onAdShowed(*this);
    report("onAdShow", nullptr);
    // With "showTimes" 3, the third show since the last fill asks for the next ad. The count is
    // reset by the fill, not here, so further shows ask again until one arrives.
    if (m_type != AdvertManager::ADTYPE_SPLASH && m_type != AdvertManager::ADTYPE_BANNER && m_validShowTimes >= 1 &&
        m_showTimes >= m_validShowTimes) {
        log(VESSAUtil::LOG_TYPE_DEBUG, " showDate touch, reload");
        load(m_gameObject, m_listener);
    }
}

void AdvertBaseController::baseOnClicked() {
    log(VESSAUtil::LOG_TYPE_DEBUG, " baseOnClicked ");
    ++m_stats.clicks;
    if (m_listener) m_listener->onAdClicked(*this);
    report("onAdClick", nullptr);
}

void AdvertBaseController::baseOnRewarded(const OptString& message) {
    log(VESSAUtil::LOG_TYPE_DEBUG, " baseOnRewarded ");
    ++m_stats.rewards;
    if (m_listener) m_listener->onAdRewarded(*this, message);
    report("onAdRewarded", nullptr);
}

void AdvertBaseController::baseOnError(const OptString& error) {
    log(VESSAUtil::LOG_TYPE_ERROR, " baseOnError " + error.value_or(""));
    ++m_stats.errors;
    m_stats.lastError = error;
    if (m_state != STATE_LOADING) m_showing = false;  // no request pending: the show failed
    if (m_state == STATE_LOADING) {                   // the pending request failed
        m_requestDate.reset();
        // The first failure sets no wait. The second gives 10 seconds, then 20, 40, 80 and 160;
        // the seventh would give 320 and is capped at 300. Limiting the doublings to 5 keeps the
        // shift small however long the row of failures gets.
        if (++m_failedRequests >= 2) {
            const int doublings = std::min(m_failedRequests - 2, 5);
            const int wait = std::min(LOAD_BACKOFF_SECONDS << doublings, LOAD_BACKOFF_MAX_SECONDS);
            m_nextRequestDate = now() + std::chrono::seconds(wait);
        }
    }
    // Set before the listener is called, so that a load made from onAdError is not taken for a
    // second one beside a pending request.
    m_state = STATE_ERROR;
    if (m_listener) m_listener->onAdError(*this, error);
    m_ifLoadAndShow = false;
    m_gameObject = {};
    report("onAdFailed", &error);
}

void AdvertBaseController::baseOnLoadFailed(const OptString& error) {
    if (lateAnswer()) return;
    baseOnError(error);
}

void AdvertBaseController::baseOnFinish(const OptString& info) {
    log(VESSAUtil::LOG_TYPE_DEBUG, " baseOnFinish " + info.value_or(""));
    // m_state is left alone, since a reload may already be pending or filled. The listener runs
    // before the host is dropped and can still read it.
    m_showing = false;
    if (m_listener) m_listener->onAdFinish(*this);
    m_ifLoadAndShow = false;
    m_gameObject = {};
    report("onAdClosed", &info);
}

void AdvertBaseController::baseOnDislike(const OptString& info) {
    log(VESSAUtil::LOG_TYPE_DEBUG, " baseOnDislike " + info.value_or(""));
    // Without info the ad is not treated as finished: the event is only logged and reported.
    if (info) {
        if (m_listener) m_listener->onAdFinish(*this);
        m_gameObject = {};
    }
    report("onSelected dislike", &info);
}

}  // namespace Vessa::advertisement
