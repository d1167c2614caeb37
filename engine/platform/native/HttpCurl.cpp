// HTTP over libcurl's multi interface: transfers advance when a waiting task pumps them.
// libcurl is opened at the first transfer rather than linked: most runs make none, and it
// brings in the TLS, SSH, LDAP and Kerberos libraries (about 5 MB resident, and the
// loader's work of relocating them at every start).
#include <curl/curl.h>
#include <dlfcn.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <type_traits>
#include "engine/core/Log.h"
#include "engine/platform/HttpBackend.h"
#include "engine/platform/Platform.h"

namespace eng {

namespace {

/// The libcurl functions used here, looked up in the library once it is opened.
struct CurlApi {
    // decltype only borrows the prototype from curl.h and makes no reference to the symbol, so the
    // program links without libcurl while calls through these pointers are still type-checked.
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;

    /// Opens libcurl (the run-time library's name) and finds every function; false with the
    /// reason in `why` when it is missing.
    bool load(std::string& why) {
        // The handle is never closed: the pointers taken from it stay valid only while the library
        // is mapped.
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            why = e ? e : "libcurl.so.4 not found";
            return false;
        }
        bool all = true;
        // Looks up one function and casts it to the type of its field. A missing name does not
        // stop the search, so `why` ends up naming the last one not found.
        auto take = [&](auto& fn, const char* name) {
            void* p = dlsym(lib, name);
            if (!p) {
                all = false;
                why = std::string("libcurl has no ") + name;
            }
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(p);
        };
        take(global_init, "curl_global_init");
        take(multi_init, "curl_multi_init");
        take(multi_cleanup, "curl_multi_cleanup");
        take(multi_add_handle, "curl_multi_add_handle");
        take(multi_remove_handle, "curl_multi_remove_handle");
        take(multi_perform, "curl_multi_perform");
        take(multi_info_read, "curl_multi_info_read");
        take(easy_init, "curl_easy_init");
        take(easy_cleanup, "curl_easy_cleanup");
        take(easy_setopt, "curl_easy_setopt");
        take(easy_getinfo, "curl_easy_getinfo");
        take(easy_strerror, "curl_easy_strerror");
        take(slist_append, "curl_slist_append");
        take(slist_free_all, "curl_slist_free_all");
        return all;
    }
};

struct Client;
Client& client();
const CurlApi* curl();

// One transfer, shared by the caller and, while it runs, by `Client::active`. A caller that drops
// its pointer early therefore cannot free the easy handle in mid-transfer.
struct CurlRequest : Http::Request {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // libcurl reads the POST body from here without copying it, so it must stay unchanged until
    // the transfer ends.
    std::string payload;
    // Bytes gathered so far, at most `maxBody`; `finish` moves them into the response.
    std::string received;
    bool gotBytes = false;
    bool overCap = false;
    ~CurlRequest() override;
};

struct Client {
    CurlApi api;
    bool loaded = false, tried = false;
    CURLM* multi = nullptr;
    // Running transfers by easy handle, which is how `Http::pump` gets from a libcurl message back
    // to its request.
    std::map<CURL*, std::shared_ptr<CurlRequest>> active;
    HttpSettings settings;
    /// The system's bundle followed by the extra CA file; empty without one.
    std::string caBundle;
    // Each easy handle leaves the multi handle before `clear` may destroy its request and clean it
    // up; the multi handle goes last.
    ~Client() {
        for (auto& [easy, r] : active) api.multi_remove_handle(multi, easy);
        active.clear();
        if (multi) api.multi_cleanup(multi);
    }
};

Client& client() {
    static Client c;
    return c;
}

/// libcurl, opened (and set up) at the first call; null when it cannot be opened.
const CurlApi* curl() {
    Client& c = client();
    // Opening is tried once. After a failure later calls return null straight away, and the error
    // is logged a single time.
    if (!c.tried) {
        c.tried = true;
        std::string why;
        c.loaded = c.api.load(why) && c.api.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (c.loaded) c.multi = c.api.multi_init();
        // `multi` is still null whichever step failed: the load, the global set-up or the creation
        // of the multi handle. `why` has text only when the load failed.
        if (!c.multi) {
            c.loaded = false;
            Log::error("HTTP: libcurl cannot be used (" + (why.empty() ? std::string("no transfer handle") : why) +
                       "); every request fails");
        }
    }
    return c.loaded ? &c.api : nullptr;
}

CurlRequest::~CurlRequest() {
    const CurlApi& api = client().api;  // loaded: this request's handles were made with it
    if (headers) api.slist_free_all(headers);
    if (easy) api.easy_cleanup(easy);
}

// libcurl's write callback, called for each piece of the body. With a `maxBody` of 10 and 8 bytes
// received, a piece of 3 exceeds the 2 left and is refused whole. Since `received` never grows
// past `maxBody`, the subtraction cannot wrap.
size_t onData(char* data, size_t size, size_t n, void* user) {
    auto* r = static_cast<CurlRequest*>(user);
    if (size * n > r->maxBody - r->received.size()) {
        r->overCap = true;
        return 0;  // aborts the transfer
    }
    r->received.append(data, size * n);
    r->gotBytes = true;
    return size * n;
}

// At least 1, because libcurl takes a timeout of 0 as "use the default", which for the whole
// transfer means no limit. So 0.0004 s rounds to 0 and becomes 1 ms.
long milliseconds(double seconds) {
    return std::max(1L, std::lround(seconds * 1000.0));
}

/// Where libcurl finds the system's certificates by default; empty when it has no bundle.
std::string systemCaBundlePath() {
    std::string path;
    const CurlApi* api = curl();
    if (CURL* probe = api ? api->easy_init() : nullptr) {
        char* p = nullptr;
        // The string belongs to the probe handle, so it is copied before the clean-up.
        if (api->easy_getinfo(probe, CURLINFO_CAINFO, &p) == CURLE_OK && p) path = p;
        api->easy_cleanup(probe);
    }
    return path;
}

// libcurl reports an unsupported protocol for a bad first address as well; a count above zero lets
// `finish` tell a refused redirect from that.
long redirectCount(const CurlApi& api, CURL* easy) {
    long n = 0;
    api.easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &n);
    return n;
}

// Turns libcurl's result into the response. `networkError` marks a transfer that failed; a 404
// that arrived whole sets only the error text and keeps its body. The cap is tested first, since
// stopping in `onData` would otherwise show up as a plain write error.
void finish(const CurlApi& api, CurlRequest& r, CURLcode code) {
    long status = 0;
    api.easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
    r.response.status = status;
    if (r.overCap || code == CURLE_FILESIZE_EXCEEDED) {
        r.response.networkError = true;
        r.response.error = http_detail::overCapError(r.maxBody);
        r.gotBytes = false;  // a cut body is no body
    } else if (char* target = nullptr; code == CURLE_UNSUPPORTED_PROTOCOL && redirectCount(api, r.easy) > 0 &&
                                       api.easy_getinfo(r.easy, CURLINFO_EFFECTIVE_URL, &target) == CURLE_OK &&
                                       target) {
        r.response.networkError = true;
        r.response.error = std::string("redirect refused (https only): ") + target;
    } else if (code != CURLE_OK) {
        r.response.networkError = true;
        r.response.error = api.easy_strerror(code);
    } else if (status >= 400) {
        r.response.error = "HTTP status " + std::to_string(status);
    }
    if (r.gotBytes) r.response.body = std::move(r.received);
    r.finished = true;
}

}  // namespace

// Never returns null: when no transfer can be made, the request comes back already finished with
// its error, and is not entered in `active`. Settings are read here, so a later `Http::configure`
// affects only later requests.
std::shared_ptr<Http::Request> http_detail::start(const std::string& url, const std::string* body,
                                                  const std::string& contentType, std::size_t maxBody) {
    auto r = std::make_shared<CurlRequest>();
    r->maxBody = maxBody;
    Client& c = client();
    const CurlApi* api = curl();
    r->easy = api ? api->easy_init() : nullptr;
    if (!r->easy) {
        r->finished = true;
        r->response.networkError = true;
        r->response.error = api ? "cannot create a transfer" : "no HTTP library (libcurl)";
        return r;
    }
    // A variadic function: arguments are not converted to the type an option expects, hence the
    // `1L` values and the casts to long and `curl_off_t`.
    const auto setopt = api->easy_setopt;
    setopt(r->easy, CURLOPT_URL, url.c_str());
    setopt(r->easy, CURLOPT_NOSIGNAL, 1L);
    setopt(r->easy, CURLOPT_FOLLOWLOCATION, 1L);
    setopt(r->easy, CURLOPT_MAXREDIRS, 5L);
    setopt(r->easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // The first address may be plain http, but a redirect is followed only to https.
    setopt(r->easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    setopt(r->easy, CURLOPT_TIMEOUT_MS, milliseconds(c.settings.timeoutSeconds));
    // Connecting never gets longer than the whole transfer: limits of 10 s and 5 s give 5000 ms.
    setopt(r->easy, CURLOPT_CONNECTTIMEOUT_MS,
           milliseconds(std::min(c.settings.connectTimeoutSeconds, c.settings.timeoutSeconds)));
    setopt(r->easy, CURLOPT_USERAGENT, Http::userAgent().c_str());
    // A declared length over the cap is refused before any byte arrives.
    setopt(r->easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
    setopt(r->easy, CURLOPT_WRITEFUNCTION, &onData);
    setopt(r->easy, CURLOPT_WRITEDATA, r.get());
    if (!c.caBundle.empty()) {
        // libcurl takes its own copy, so `Http::configure` may replace `caBundle` while transfers
        // run.
        curl_blob blob{c.caBundle.data(), c.caBundle.size(), CURL_BLOB_COPY};
        setopt(r->easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (body) {
        r->payload = *body;
        r->headers = api->slist_append(nullptr, ("Content-Type: " + contentType).c_str());
        setopt(r->easy, CURLOPT_HTTPHEADER, r->headers);
        setopt(r->easy, CURLOPT_POST, 1L);
        setopt(r->easy, CURLOPT_POSTFIELDS, r->payload.c_str());
        // With the size given, a body holding zero bytes is sent whole rather than cut at the
        // first.
        setopt(r->easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(r->payload.size()));
    }
    api->multi_add_handle(c.multi, r->easy);
    c.active.emplace(r->easy, r);
    // Starts the work at once, after the request is in `active`, where `pump` looks it up.
    Http::pump();
    return r;
}

// Advances all transfers as far as they can go without waiting, then completes those that ended.
// Nothing moves between calls, so whoever waits for a request must keep calling this.
void Http::pump() {
    Client& c = client();
    if (c.active.empty()) return;
    const CurlApi& api = c.api;  // loaded: a transfer is active
    int running = 0;
    api.multi_perform(c.multi, &running);
    int left = 0;
    while (CURLMsg* m = api.multi_info_read(c.multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        auto it = c.active.find(m->easy_handle);
        if (it == c.active.end()) continue;
        // A reference of its own keeps the request alive once the map's is erased, even if the
        // caller has let go.
        auto r = it->second;
        api.multi_remove_handle(c.multi, m->easy_handle);
        c.active.erase(it);
        finish(api, *r, m->data.result);
    }
}

// Builds the new bundle before touching the client, so an unreadable CA file returns false with
// the earlier settings still in force. Naming a CA file opens libcurl here, to ask for the
// system's bundle.
bool Http::configure(HttpSettings s) {
    Client& c = client();
    std::string bundle;
    if (!s.caFile.empty()) {
        const auto extra = Paths::readFile(s.caFile);
        if (!extra) {
            Log::error("Cannot read the CA file " + s.caFile);
            return false;
        }
        // libcurl takes one bundle: the system's, then ours, so both are trusted.
        if (const std::string system = systemCaBundlePath(); !system.empty())
            bundle = Paths::readFile(system).value_or("") + "\n";
        bundle += *extra;
    }
    c.settings = std::move(s);
    c.caBundle = std::move(bundle);
    return true;
}

// Requests started and not yet completed by `pump`.
std::size_t Http::inFlight() {
    return client().active.size();
}

}  // namespace eng
