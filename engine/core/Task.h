#pragma once
// Tasks: coroutines that suspend while something outside them runs (an HTTP request,
// another task) and are resumed by the frame loop. A task is lazy: it starts when it is
// awaited by another task or handed to `Tasks::start`, which owns it until it finishes.
//
//   Task<bool> fetch() { auto r = co_await http.post(...); co_return r.ok(); }
//   Tasks::start(fetch());
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include "engine/core/Coroutine.h"

namespace eng {

/// Process-wide runner of suspended tasks, stepped once per frame by the frame loop.
class Tasks {
public:
    /// Resumes `h` in the first frame step in which `ready()` is true.
    static void waitUntil(std::coroutine_handle<> h, std::function<bool()> ready);
    /// Takes ownership of a started or unstarted task and runs it to its end.
    template <class T>
    static void start(T task) {
        auto holder = std::make_shared<T>(std::move(task));
        holder->resumeNow();
        if (!holder->done()) detached().push_back({holder, [holder] { return holder->done(); }});
    }
    /// Resumes every waiter whose condition holds; called by the frame loop.
    static void step();
    /// Number of suspended waiters (for tests).
    static std::size_t pending();
    /// Drops every waiter and detached task without resuming them (tests, shutdown).
    static void reset();

private:
    struct Detached {
        std::shared_ptr<void> holder;
        std::function<bool()> done;
    };
    static std::vector<Detached>& detached();
};

template <class T = void>
class Task;

namespace detail {
template <class T>
struct TaskPromiseBase {
    std::optional<T> value;
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};
template <>
struct TaskPromiseBase<void> {
    void return_void() {}
};
}  // namespace detail

/// A coroutine that runs only when started (Tasks::start) or awaited: a dropped Task never runs.
template <class T>
class [[nodiscard]] Task {
public:
    struct promise_type : detail::TaskPromiseBase<T> {
        bool finished = false;
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            finished = true;
            return {};
        }
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})), begun_(o.begun_) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
            begun_ = o.begun_;
        }
        return *this;
    }
    Task(const Task&) = delete;
    ~Task() {
        if (h_) h_.destroy();
    }

    [[nodiscard]] bool done() const { return !h_ || h_.promise().finished; }
    /// Starts the task if it has not started yet (it runs up to its first suspension).
    void resumeNow() {
        if (h_ && !begun_) {
            begun_ = true;
            h_.resume();
        }
    }
    /// The result once done (tasks of a value type).
    template <class U = T>
    requires(!std::is_void_v<U>) const std::optional<U>& result() const { return h_.promise().value; }

    // Awaiting a task from another task: start it, resume the awaiter when it is done.
    bool await_ready() {
        resumeNow();
        return done();
    }
    void await_suspend(std::coroutine_handle<> awaiter) {
        Handle h = h_;
        Tasks::waitUntil(awaiter, [h] { return h.promise().finished; });
    }
    T await_resume() {
        if constexpr (!std::is_void_v<T>) return std::move(*h_.promise().value);
    }

private:
    Handle h_{};
    bool begun_ = false;
};

/// Awaitable that suspends a task until `ready()` holds (checked once per frame).
struct Until {
    std::function<bool()> ready;
    bool await_ready() const { return ready(); }
    void await_suspend(std::coroutine_handle<> h) { Tasks::waitUntil(h, ready); }
    void await_resume() const {}
};

}  // namespace eng
