// HTTP over the browser's Fetch API. Answers arrive from the browser's event loop between
// frames; the waiting task sees them at its next look, as with the native client.
#include <emscripten/fetch.h>
#include <cstring>
#include <map>
#include "engine/core/Log.h"
#include "engine/platform/HttpBackend.h"

namespace eng {

namespace {

// Holds what the running fetch points to: the browser reads the upload from payload, so it must
// stay in place until the answer.
struct FetchRequest : Http::Request {
    std::string method;
    std::string payload;
    std::string contentType;
    bool overCap = false;
};

struct Client {
    // Keeps a request alive until finish, even if the caller drops it; the key is the raw pointer
    // the fetch carries as userData.
    std::map<FetchRequest*, std::shared_ptr<FetchRequest>> active;
    HttpSettings settings;
};

Client& client() {
    static Client c;
    return c;
}

// A refused cross-origin request and a lost connection look the same to the page: status 0.
constexpr const char* kNoAnswer =
    "no answer: the server is unreachable or refused this page's origin (cross-origin requests "
    "need the server to allow it)";

// Both outcomes end here: the request leaves the map, its response is filled in and the fetch is
// freed.
void finish(emscripten_fetch_t* f, bool transferOk) {
    auto* raw = static_cast<FetchRequest*>(f->userData);
    Client& c = client();
    auto it = c.active.find(raw);
    // The pointer serves only as a lookup key up to here, so a request that is gone is never
    // touched.
    if (it == c.active.end()) {
        emscripten_fetch_close(f);
        return;
    }
    auto r = it->second;
    c.active.erase(it);
    HttpResponse& out = r->response;
    out.status = f->status;
    // The size is checked again because a short transfer may end without a progress report over
    // the cap. A body of exactly maxBody passes.
    if (r->overCap || f->numBytes > r->maxBody) {
        out.networkError = true;
        out.error = http_detail::overCapError(r->maxBody);
    } else if (f->status == 0) {
        out.networkError = true;
        out.error = kNoAnswer;
    } else {
        // An HTTP error is still an answer: networkError stays unset and the body is kept.
        if (f->status >= 400)
            out.error = "HTTP status " + std::to_string(f->status);
        else if (!transferOk)
            out.error = "transfer failed";
        // An empty body may come with a null pointer, which std::string must not be given. The
        // copy is made before the close below frees the data.
        out.body = std::string(f->data ? f->data : "", static_cast<std::size_t>(f->numBytes));
    }
    r->finished = true;
    emscripten_fetch_close(f);
}

void onSuccess(emscripten_fetch_t* f) {
    finish(f, true);
}
void onError(emscripten_fetch_t* f) {
    finish(f, false);
}
void onProgress(emscripten_fetch_t* f) {
    auto* raw = static_cast<FetchRequest*>(f->userData);
    // Only marks the request; finish then drops the body. Either the announced total or the bytes
    // so far can trip it: with a cap of 1000, 900 before this chunk plus 101 in it do.
    if (f->totalBytes > raw->maxBody || f->dataOffset + f->numBytes > raw->maxBody) raw->overCap = true;
}

}  // namespace

std::shared_ptr<Http::Request> http_detail::start(const std::string& url, const std::string* body,
                                                  const std::string& contentType, std::size_t maxBody) {
    auto r = std::make_shared<FetchRequest>();
    r->maxBody = maxBody;
    Client& c = client();
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, body ? "POST" : "GET");
    // Gathers the whole body in memory, where finish reads it from f->data.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(c.settings.timeoutSeconds * 1000.0 + 0.5);
    attr.onsuccess = &onSuccess;
    attr.onerror = &onError;
    attr.onprogress = &onProgress;
    attr.userData = r.get();
    // The browser sends its own User-Agent; a page may not replace it.
    static const char* headersNone[] = {nullptr};
    // Name and value alternate, and a null ends the list; the value's slot is filled below.
    const char* headersPost[] = {"Content-Type", nullptr, nullptr};
    if (body) {
        r->payload = *body;
        r->contentType = contentType;
        headersPost[1] = r->contentType.c_str();
        attr.requestHeaders = headersPost;
        attr.requestData = r->payload.data();
        attr.requestDataSize = r->payload.size();
    } else {
        attr.requestHeaders = headersNone;
    }
    // Registered before the fetch starts, so that a callback finds its request.
    c.active.emplace(r.get(), r);
    // No callback will come for a fetch that did not start, so the entry is taken back and the
    // request finished here.
    if (!emscripten_fetch(&attr, url.c_str())) {
        c.active.erase(r.get());
        r->finished = true;
        r->response.networkError = true;
        r->response.error = "cannot start a request";
    }
    return r;
}

// Nothing to advance: the browser's event loop runs the callbacks.
void Http::pump() {}

bool Http::configure(HttpSettings s) {
    // Trust is the browser's: a CA file cannot be added from a page.
    if (!s.caFile.empty())
        Log::warning("HTTP: the browser decides which certificates to trust; the CA file is not used");
    client().settings = std::move(s);
    return true;
}

std::size_t Http::inFlight() {
    return client().active.size();
}

}  // namespace eng
