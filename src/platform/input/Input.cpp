/*
 * Collects input between frames and publishes it as one fixed snapshot per frame. The feeding
 * calls touch only the pending fields and the event queue; Latch polls the source, copies the
 * pending fields to the ones that readers see, then replays the queued touch events. Fingers are
 * tracked twice: down_ follows the queue as it is fed, touches_ follows what has been latched.
 * Feeding is checked against the first, reading uses the second.
 */
#include "platform/input/Input.hpp"

#include "platform/log/Log.hpp"

#include <algorithm>
#include <cmath>

namespace sneak {

Input::Input() {
    // Room for the worst case up front: latching never allocates.
    touches_.reserve(kMaxTouches);
    down_.reserve(kMaxTouches);
    events_.reserve(kMaxQueuedTouchEvents);
}

Touch Input::TouchAt(int index) const {
    if (index < 0 || index >= TouchCount()) {
        Log::Error("touch " + std::to_string(index) + " asked for, but " +
                   std::to_string(TouchCount()) + " touches are down");
        return Touch{};
    }
    return touches_[size_t(index)];
}

// The pointer goes into touches_, which latching edits in place, so it must not be kept past the
// next Latch.
const Touch* Input::FindTouch(int id) const {
    for (const Touch& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

Touch* Input::Find(int id) {
    for (Touch& t : touches_)
        if (t.id == id) return &t;
    return nullptr;
}

bool Input::IsFingerDown(int id) const {
    return std::find(down_.begin(), down_.end(), id) != down_.end();
}

// Checks an event against down_ rather than touches_, so begin, end and begin of one finger are
// all accepted between two frames. Every refusal returns before the queue or down_ changes.
bool Input::Queue(EventKind kind, int id, Vec2 position, std::string& error) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
        error = "touch " + std::to_string(id) + ": position is not finite";
        return false;
    }
    bool down = IsFingerDown(id);
    if (kind == EventKind::Begin) {
        if (down) {
            error = "touch " + std::to_string(id) + " is already down";
            return false;
        }
        if (down_.size() >= size_t(kMaxTouches)) {
            error = "touch " + std::to_string(id) + ": " + std::to_string(kMaxTouches) +
                    " fingers are down already";
            return false;
        }
    } else if (!down) {
        error = "touch " + std::to_string(id) + " is not down";
        return false;
    }
    // Moves of a finger between two frames add up to one: only the last position counts.
    if (kind == EventKind::Move)
        for (size_t i = events_.size(); i-- > 0;)
            if (events_[i].id == id) {
                // Only the finger's newest event may be overwritten. Begin, move to (5,5), move to
                // (9,9) leaves two events, the begin and a move to (9,9). Searching on past a
                // begin could change a move of an earlier touch with the same id.
                if (events_[i].kind == EventKind::Move) {
                    events_[i].position = position;
                    return true;
                }
                break;
            }
    // Tested after the merge above, so a move that merges is accepted even when the queue is full.
    // The cap also bounds the waiting array in LatchTouches.
    if (events_.size() >= kMaxQueuedTouchEvents) {
        error = "touch " + std::to_string(id) + ": more than " +
                std::to_string(kMaxQueuedTouchEvents) + " touch events before one frame";
        return false;
    }
    events_.push_back({kind, id, position});
    if (kind == EventKind::Begin)
        down_.push_back(id);
    else if (kind != EventKind::Move)
        down_.erase(std::find(down_.begin(), down_.end(), id));
    return true;
}

bool Input::BeginTouch(int id, Vec2 position, std::string& error) {
    return Queue(EventKind::Begin, id, position, error);
}

bool Input::MoveTouch(int id, Vec2 position, std::string& error) {
    return Queue(EventKind::Move, id, position, error);
}

bool Input::EndTouch(int id, std::string& error) {
    return Queue(EventKind::End, id, {}, error);
}

bool Input::CancelTouch(int id, std::string& error) {
    return Queue(EventKind::Cancel, id, {}, error);
}

// Edges are judged against the pending state, so a repeated down is not a second press. A tap
// between two frames sets both edges and leaves the key not held.
void Input::SetKey(Key key, bool down) {
    size_t k = size_t(key);
    if (down && !pendingHeld_[k]) pendingPressed_.set(k);
    if (!down && pendingHeld_[k]) pendingReleased_.set(k);
    pendingHeld_[k] = down;
}

void Input::SetMouseButton(MouseButton b, bool down) {
    size_t k = size_t(b);
    if (down && !pendingMouseHeld_[k]) pendingMousePressed_.set(k);
    if (!down && pendingMouseHeld_[k]) pendingMouseReleased_.set(k);
    pendingMouseHeld_[k] = down;
}

// Infinities and NaN read as 0, a centred stick; clamp alone would let NaN through.
void Input::SetAxis(StickAxis a, float value) {
    pendingAxes_[size_t(a)] = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
}

void Input::ReleaseAll() {
    pendingAxes_ = {};
    // Going through the setters gives a release edge to just those keys and buttons that were
    // held.
    for (size_t k = 0; k < kKeyCount; ++k)
        SetKey(Key(k), false);
    for (size_t b = 0; b < kMouseButtonCount; ++b)
        SetMouseButton(MouseButton(b), false);
    std::string ignored;
    while (!down_.empty())
        CancelTouch(down_.back(), ignored);
}

void Input::LatchTouches() {
    // Fingers that went away last frame are gone now; the rest hold still until an
    // event says otherwise.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // Must come before the replay, which adds to delta and tells new fingers by their Began phase.
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.delta = {};
    }

    // Fingers whose events wait for the next frame: once one of a finger's events waits,
    // all its later ones do, so its phases come out in order.
    std::array<int, kMaxQueuedTouchEvents> waiting;
    // The array starts uninitialised, so only its first waitingCount entries may be read. An event
    // adds at most one id, so it cannot overflow.
    size_t waitingCount = 0;
    auto isWaiting = [&](int id) {
        return std::find(waiting.begin(), waiting.begin() + waitingCount, id) !=
               waiting.begin() + waitingCount;
    };

    // Waiting events are packed to the front in their order. keep never passes the event being
    // read, so no unread event is overwritten.
    size_t keep = 0;
    for (const TouchEvent& e : events_) {
        bool wait = isWaiting(e.id);
        if (!wait) {
            Touch* t = Find(e.id);
            switch (e.kind) {
            case EventKind::Begin:
                // A finger id comes back only after its end was seen, and a new finger
                // waits while the ones that just went away still fill every slot.
                if (t || touches_.size() >= size_t(kMaxTouches))
                    wait = true;
                else
                    touches_.push_back({e.id, e.position, {}, TouchPhase::Began});
                break;
            case EventKind::Move:
                if (!t) break; // moves of fingers that are not down are refused when fed
                // A finger that began this frame stays Began with no delta and just takes the
                // newer position: begin at (10,10) and move to (14,10) reads as Began at (14,10).
                if (t->phase != TouchPhase::Began) {
                    t->delta += e.position - t->position;
                    t->phase = TouchPhase::Moved;
                }
                t->position = e.position;
                break;
            case EventKind::End:
            case EventKind::Cancel:
                if (!t) break;
                if (t->phase == TouchPhase::Began) {
                    // Begin, end, begin of finger 5 fed together take three latches: Began, then
                    // Ended, then Began again. The second begin waits behind the end, and after
                    // that until the ended touch has been erased.
                    wait = true; // this frame shows it went down; the end comes next frame
                } else {
                    t->phase = e.kind == EventKind::End ? TouchPhase::Ended : TouchPhase::Canceled;
                    waiting[waitingCount++] = e.id; // a new finger of that id: next frame
                }
                break;
            }
        }
        if (wait) {
            if (!isWaiting(e.id)) waiting[waitingCount++] = e.id;
            events_[keep++] = e;
        }
    }
    events_.resize(keep);
}

void Input::Latch() {
    // Polled first, so that what the source pushes now still belongs to this frame.
    if (source_) source_->Poll(*this);

    held_ = pendingHeld_;
    pressed_ = pendingPressed_;
    released_ = pendingReleased_;
    pendingPressed_.reset();
    pendingReleased_.reset();

    mouseHeld_ = pendingMouseHeld_;
    mousePressed_ = pendingMousePressed_;
    mouseReleased_ = pendingMouseReleased_;
    pendingMousePressed_.reset();
    pendingMouseReleased_.reset();
    mousePosition_ = pendingMousePosition_;
    // Motion and scroll are used up by the frame that latches them, while position, held state and
    // axes carry over.
    mouseDelta_ = pendingMouseDelta_;
    pendingMouseDelta_ = {};
    scroll_ = pendingScroll_;
    pendingScroll_ = 0;
    axes_ = pendingAxes_;

    LatchTouches();

    // Compared once per latch, so a lock set and undone within a frame never reaches the source.
    if (source_ &&
        (!cursorApplied_ || cursorLock_ != appliedLock_ || cursorVisible_ != appliedVisible_)) {
        source_->ApplyCursor(cursorLock_, cursorVisible_);
        appliedLock_ = cursorLock_;
        appliedVisible_ = cursorVisible_;
        cursorApplied_ = true;
    }
}

} // namespace sneak
