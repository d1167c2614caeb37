/*
 * Turns queued pointer, key and focus events into the state that is read during a frame. The
 * inject methods only append to the queue, so the getters keep their values until beginFrame runs.
 * That call resets the one-frame flags, lets the filter edit the queue, replays it in order and
 * empties it.
 */
#include "engine/core/Input.h"

namespace eng {

void Input::injectPointerDown(Vec2 pos) {
    queue_.push_back({Kind::PointerDown, pos, Key::Count});
}
void Input::injectPointerUp(Vec2 pos) {
    queue_.push_back({Kind::PointerUp, pos, Key::Count});
}
void Input::injectPointerMove(Vec2 pos) {
    queue_.push_back({Kind::PointerMove, pos, Key::Count});
}
void Input::injectKeyDown(Key k) {
    queue_.push_back({Kind::KeyDown, {}, k});
}
void Input::injectKeyUp(Key k) {
    queue_.push_back({Kind::KeyUp, {}, k});
}
void Input::injectFocusLost() {
    queue_.push_back({Kind::FocusLost, {}, Key::Count});
}

void Input::beginFrame() {
    // Held states are left out of this reset because a hold spans frames until its release
    // arrives.
    pointerDown_ = pointerUp_ = pointerConsumed_ = focusLost_ = false;
    keyDown_.fill(false);
    keyUp_.fill(false);
    if (filter_) filter_(queue_);
    for (const InputEvent& e : queue_) {
        switch (e.kind) {
            case Kind::PointerDown:
                if (!pointerDown_) pointerDownPos_ = e.pos;  // first press of the frame counts
                pointerDown_ = true;
                pointerHeld_ = true;
                pointerPos_ = e.pos;
                break;
            case Kind::PointerUp:
                pointerUp_ = true;
                pointerHeld_ = false;
                pointerPos_ = e.pos;
                break;
            case Kind::PointerMove:
                pointerPos_ = e.pos;
                break;
            case Kind::FocusLost:
                focusLost_ = true;
                break;
            case Kind::KeyDown:
                // The range check keeps Key::Count, which stands for no key, from indexing past
                // the arrays.
                if (e.key < Key::Count && !keysWithheld_) {
                    keyDown_[idx(e.key)] = true;
                    keyHeld_[idx(e.key)] = true;
                }
                break;
            case Kind::KeyUp:
                if (e.key < Key::Count) {
                    // A key pressed before withholding began must still lose its hold here, or it
                    // would stay held.
                    keyUp_[idx(e.key)] = !keysWithheld_;
                    keyHeld_[idx(e.key)] = false;
                }
                break;
        }
    }
    // A press at (10, 10) then a move to (50, 50) in one frame reports (10, 10).
    if (pointerDown_) pointerPos_ = pointerDownPos_;
    queue_.clear();
}

void Input::clear() {
    // Pointer positions, the filter and the withheld setting are kept.
    queue_.clear();
    pointerDown_ = pointerUp_ = pointerHeld_ = pointerConsumed_ = focusLost_ = false;
    keyDown_.fill(false);
    keyUp_.fill(false);
    keyHeld_.fill(false);
}

}  // namespace eng
