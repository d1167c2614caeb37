// The parts of the HTTP client every backend shares: requests as awaitables.
#include "engine/platform/Http.h"
#include "engine/platform/HttpBackend.h"
#include "engine/platform/Platform.h"

namespace eng {

namespace {

// Picks the largest unit that divides the count exactly, so no size is ever rounded: 1048576 gives
// "1 MiB", 1049600 gives "1025 KiB" and 1536 stays "1536 bytes".
std::string sizeText(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string http_detail::overCapError(std::size_t maxBody) {
    return "response body over " + sizeText(maxBody);
}

std::string Http::userAgent() {
    return "Timberline/" + Device::version();
}

Http::Pending Http::get(const std::string& url, std::size_t maxBodyBytes) {
    return Pending(http_detail::start(url, nullptr, "", maxBodyBytes));
}

Http::Pending Http::post(const std::string& url, const std::string& body, const std::string& contentType,
                         std::size_t maxBodyBytes) {
    // The body goes by pointer, so an empty one is still a POST; only a null pointer means GET.
    return Pending(http_detail::start(url, &body, contentType, maxBodyBytes));
}

// Pumps once before answering, so a request that is already over never suspends its task, and
// polling done() moves transfers along too.
bool Http::Pending::await_ready() const {
    if (!r_->finished) pump();
    return r_->finished;
}

void Http::Pending::await_suspend(std::coroutine_handle<> h) const {
    // The copied pointer keeps the request alive while the task waits, whatever becomes of this
    // Pending.
    auto r = r_;
    Tasks::waitUntil(h, [r] {
        if (!r->finished) Http::pump();
        return r->finished;
    });
}

HttpResponse Http::Pending::await_resume() const {
    return r_->response;
}

}  // namespace eng
