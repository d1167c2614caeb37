#pragma once
// Timed sequences: coroutines owned by a component that wait in seconds of game time.
//
//   Sequence PostLose() { co_await waitSeconds(2); ... }
//   startSequence(PostLose());
//
// A sequence runs at once up to its first wait, then resumes in the first frame whose game
// time has reached the wait's end. Its owner can stop all of its sequences; a stopped one
// never resumes. Sequences end with their owner.
#include <exception>
#include <memory>
#include "engine/core/Coroutine.h"

namespace eng {

struct SequenceState {
    std::coroutine_handle<> handle;
    double resumeAt = 0;  // game time, seconds
    bool waiting = false;
    bool stopped = false;
    bool done = false;
    ~SequenceState() {
        if (handle) handle.destroy();
    }
};

/// A timed sequence; it runs only once handed to Component::startSequence.
class [[nodiscard]] Sequence {
public:
    struct promise_type {
        // Not owning: the state owns the coroutine frame, which holds this promise.
        SequenceState* state = nullptr;
        Sequence get_return_object() {
            auto s = std::make_shared<SequenceState>();
            s->handle = std::coroutine_handle<promise_type>::from_promise(*this);
            state = s.get();
            return Sequence(std::move(s));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            state->done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    Sequence() = default;
    explicit Sequence(std::shared_ptr<SequenceState> s) : state_(std::move(s)) {}
    std::shared_ptr<SequenceState> release() { return std::move(state_); }

private:
    std::shared_ptr<SequenceState> state_;
};

/// Awaitable: suspends the running sequence for `seconds` of game time.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept;
    void await_resume() const noexcept {}
};
inline WaitSeconds waitSeconds(double seconds) {
    return WaitSeconds{seconds};
}

}  // namespace eng
