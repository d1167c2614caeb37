#pragma once
// Inside the platform layer only: what an HTTP backend (engine/platform/<platform>/) gives
// the portable client in Http.cpp. A backend also defines Http::pump, Http::configure and
// Http::inFlight.
#include <cstddef>
#include <memory>
#include <string>
#include "engine/platform/Http.h"

namespace eng {

/// One request as the portable client sees it; each backend derives its transfer from it.
struct Http::Request {
    std::size_t maxBody = Http::kDefaultMaxBodyBytes;
    bool finished = false;  ///< `response` is final
    HttpResponse response;
    virtual ~Request() = default;
};

namespace http_detail {

/// Starts a GET (no `body`) or a POST of `body` in `contentType`. A request that cannot
/// start comes back finished, with a network error.
std::shared_ptr<Http::Request> start(const std::string& url, const std::string* body, const std::string& contentType,
                                     std::size_t maxBody);

/// The error of a response whose body is over `maxBody` bytes ("response body over 1 MiB").
std::string overCapError(std::size_t maxBody);

}  // namespace http_detail

}  // namespace eng
