#include "engine/platform/Http.h"
#include <curl/curl.h>
#include <map>
#include <mutex>
#include "engine/core/Log.h"

namespace eng {

struct Http::Request {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string payload;
    std::string received;
    bool gotBytes = false;
    bool finished = false;
    HttpResponse response;
    ~Request() {
        if (headers) curl_slist_free_all(headers);
        if (easy) curl_easy_cleanup(easy);
    }
};

namespace {

struct Client {
    CURLM* multi = nullptr;
    std::map<CURL*, std::shared_ptr<Http::Request>> active;
    HttpSettings settings;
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
    auto* r = static_cast<Http::Request*>(user);
    r->received.append(data, size * n);
    r->gotBytes = true;
    return size * n;
}

std::shared_ptr<Http::Request> start(const std::string& url, const std::string* body, const std::string& contentType) {
    auto r = std::make_shared<Http::Request>();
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
    curl_easy_setopt(r->easy, CURLOPT_TIMEOUT, c.settings.timeoutSeconds);
    curl_easy_setopt(r->easy, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(r->easy, CURLOPT_WRITEDATA, r.get());
    if (!c.settings.caFile.empty()) curl_easy_setopt(r->easy, CURLOPT_CAINFO, c.settings.caFile.c_str());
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

void finish(Http::Request& r, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(r.easy, CURLINFO_RESPONSE_CODE, &status);
    r.response.status = status;
    if (code != CURLE_OK) {
        r.response.networkError = true;
        r.response.error = curl_easy_strerror(code);
    } else if (status >= 400) {
        r.response.error = "HTTP status " + std::to_string(status);
    }
    if (r.gotBytes) r.response.body = std::move(r.received);
    r.finished = true;
}

}  // namespace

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

void Http::configure(HttpSettings s) { client().settings = std::move(s); }
std::size_t Http::inFlight() { return client().active.size(); }

Http::Pending Http::get(const std::string& url) { return Pending(start(url, nullptr, "")); }

Http::Pending Http::post(const std::string& url, std::string body, const std::string& contentType) {
    return Pending(start(url, &body, contentType));
}

bool Http::Pending::await_ready() const {
    if (!r_->finished) pump();
    return r_->finished;
}

void Http::Pending::await_suspend(std::coroutine_handle<> h) const {
    auto r = r_;
    Tasks::waitUntil(h, [r] {
        if (!r->finished) Http::pump();
        return r->finished;
    });
}

HttpResponse Http::Pending::await_resume() const { return r_->response; }

}  // namespace eng
