// HTTP over libcurl's multi interface: transfers advance when a waiting task pumps them.
#include <curl/curl.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include "engine/core/Log.h"
#include "engine/platform/HttpBackend.h"
#include "engine/platform/Platform.h"

namespace eng {

namespace {

struct CurlRequest : Http::Request {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string payload;
    std::string received;
    bool gotBytes = false;
    bool overCap = false;
    ~CurlRequest() override {
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

struct Client {
    CURLM* multi = nullptr;
    std::map<CURL*, std::shared_ptr<CurlRequest>> active;
    HttpSettings settings;
    /// The system's bundle followed by the extra CA file; empty without one.
    std::string caBundle;
    Client() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }
    ~Client() {
        for (auto& [easy, r] : active) curl_multi_remove_handle(multi, easy);
        active.clear();
        curl_multi_cleanup(multi);
    }
};

Client& client() {
    static Client c;
    return c;
}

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

long milliseconds(double seconds) {
    return std::max(1L, std::lround(seconds * 1000.0));
}

/// Where libcurl finds the system's certificates by default; empty when it has no bundle.
std::string systemCaBundlePath() {
    std::string path;
    if (CURL* probe = curl_easy_init()) {
        char* p = nullptr;
        if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &p) == CURLE_OK && p) path = p;
        curl_easy_cleanup(probe);
    }
    return path;
}

long redirectCount(CURL* easy) {
    long n = 0;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &n);
    return n;
}

void finish(CurlRequest& r, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
    r.response.status = status;
    if (r.overCap || code == CURLE_FILESIZE_EXCEEDED) {
        r.response.networkError = true;
        r.response.error = http_detail::overCapError(r.maxBody);
        r.gotBytes = false;  // a cut body is no body
    } else if (char* target = nullptr; code == CURLE_UNSUPPORTED_PROTOCOL && redirectCount(r.easy) > 0 &&
                                       curl_easy_getinfo(r.easy, CURLINFO_EFFECTIVE_URL, &target) == CURLE_OK &&
                                       target) {
        r.response.networkError = true;
        r.response.error = std::string("redirect refused (https only): ") + target;
    } else if (code != CURLE_OK) {
        r.response.networkError = true;
        r.response.error = curl_easy_strerror(code);
    } else if (status >= 400) {
        r.response.error = "HTTP status " + std::to_string(status);
    }
    if (r.gotBytes) r.response.body = std::move(r.received);
    r.finished = true;
}

}  // namespace

std::shared_ptr<Http::Request> http_detail::start(const std::string& url, const std::string* body,
                                                  const std::string& contentType, std::size_t maxBody) {
    auto r = std::make_shared<CurlRequest>();
    r->maxBody = maxBody;
    Client& c = client();
    r->easy = curl_easy_init();
    if (!r->easy) {
        r->finished = true;
        r->response.networkError = true;
        r->response.error = "cannot create a transfer";
        return r;
    }
    curl_easy_setopt(r->easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(r->easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(r->easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(r->easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(r->easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(r->easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(r->easy, CURLOPT_TIMEOUT_MS, milliseconds(c.settings.timeoutSeconds));
    curl_easy_setopt(r->easy, CURLOPT_CONNECTTIMEOUT_MS,
                     milliseconds(std::min(c.settings.connectTimeoutSeconds, c.settings.timeoutSeconds)));
    curl_easy_setopt(r->easy, CURLOPT_USERAGENT, Http::userAgent().c_str());
    // A declared length over the cap is refused before any byte arrives.
    curl_easy_setopt(r->easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody));
    curl_easy_setopt(r->easy, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(r->easy, CURLOPT_WRITEDATA, r.get());
    if (!c.caBundle.empty()) {
        curl_blob blob{c.caBundle.data(), c.caBundle.size(), CURL_BLOB_COPY};
        curl_easy_setopt(r->easy, CURLOPT_CAINFO_BLOB, &blob);
    }
    if (body) {
        r->payload = *body;
        r->headers = curl_slist_append(nullptr, ("Content-Type: " + contentType).c_str());
        curl_easy_setopt(r->easy, CURLOPT_HTTPHEADER, r->headers);
        curl_easy_setopt(r->easy, CURLOPT_POST, 1L);
        curl_easy_setopt(r->easy, CURLOPT_POSTFIELDS, r->payload.c_str());
        curl_easy_setopt(r->easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(r->payload.size()));
    }
    curl_multi_add_handle(c.multi, r->easy);
    c.active.emplace(r->easy, r);
    Http::pump();
    return r;
}

void Http::pump() {
    Client& c = client();
    if (c.active.empty()) return;
    int running = 0;
    curl_multi_perform(c.multi, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(c.multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        auto it = c.active.find(m->easy_handle);
        if (it == c.active.end()) continue;
        auto r = it->second;
        curl_multi_remove_handle(c.multi, m->easy_handle);
        c.active.erase(it);
        finish(*r, m->data.result);
    }
}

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

std::size_t Http::inFlight() {
    return client().active.size();
}

}  // namespace eng
