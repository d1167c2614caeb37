#pragma once
// HTTP(S) client over libcurl's multi interface, stepped by the frame loop: a task
// `co_await`s a request and is resumed in the frame in which it completes.
//
//   HttpResponse r = co_await Http::post(url, "did=..&os=Android");
//   if (!r.ok()) Log::error(r.error);
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include "engine/core/Task.h"

namespace eng {

struct HttpResponse {
    bool networkError = false;        ///< no HTTP answer at all (DNS, connect, TLS, timeout)
    long status = 0;                  ///< HTTP status; 0 without an answer
    std::string error;                ///< description of a network or HTTP error
    std::optional<std::string> body;  ///< the received bytes; none when nothing was received
    /// An answer with a status below 400.
    bool ok() const { return !networkError && status > 0 && status < 400; }
};

struct HttpSettings {
    double timeoutSeconds = 20;         ///< total time of one request, seconds
    double connectTimeoutSeconds = 10;  ///< time to get connected, seconds (never above the total)
    std::string caFile;                 ///< PEM file trusted beside the system's certificates
};

class Http {
public:
    struct Request;
    /// Awaitable request. Starting it happens at once; `co_await` suspends the task.
    class [[nodiscard]] Pending {
    public:
        explicit Pending(std::shared_ptr<Request> r) : r_(std::move(r)) {}
        bool await_ready() const;
        void await_suspend(std::coroutine_handle<> h) const;
        HttpResponse await_resume() const;
        bool done() const { return await_ready(); }

    private:
        std::shared_ptr<Request> r_;
    };

    /// Largest response body taken by default, bytes; a longer one aborts the transfer
    /// with the error "response body over 1 MiB" and no body.
    static constexpr std::size_t kDefaultMaxBodyBytes = std::size_t(1) << 20;

    static Pending get(const std::string& url, std::size_t maxBodyBytes = kDefaultMaxBodyBytes);
    /// POST of a body in `contentType` (a URL-encoded form by default).
    static Pending post(const std::string& url, const std::string& body,
                        const std::string& contentType = "application/x-www-form-urlencoded",
                        std::size_t maxBodyBytes = kDefaultMaxBodyBytes);
    /// Advances every transfer; called by the waiting tasks each frame, cheap when idle.
    static void pump();
    /// Settings of the requests started from now on. False (settings kept) when the CA
    /// file cannot be read.
    static bool configure(HttpSettings s);
    /// "Timberline/<version>", sent with every request.
    static std::string userAgent();
    static std::size_t inFlight();
};

}  // namespace eng
