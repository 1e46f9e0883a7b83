/*
 * Fires the callbacks after a requested delay, either in one wait or, when a label is set, frame
 * by frame with the remaining seconds shown. Each request starts its own routine, so two requests
 * fire the callbacks twice. The label is hidden before the callbacks run.
 */
#include "game/sequences/DelayTriggerEvent.hpp"

#include "platform/math/Mathf.hpp"
#include "platform/time/Time.hpp"

#include <cmath>
#include <cstdio>

namespace sneak::game {

std::string CountdownText(float seconds) {
    char buf[32];
    // Rounded first because the format alone usually rounds halves to even: 2.5 would print 2
    // instead of 3.
    std::snprintf(buf, sizeof buf, "%.0f", std::round(double(seconds)));
    return buf;
}

void DelayTriggerEvent::TriggerEvent(float time) {
    StartRoutine(TriggerEventIEnumerator(time));
}

Routine DelayTriggerEvent::TriggerEventIEnumerator(float time) {
    if (!TimerText) {
        co_await Seconds(time);
    } else {
        float timer = time;
        // A time of zero skips the loop and fires at once.
        while (!Approximately(timer, 0)) {
            RichText* label = TimerText.Get();
            if (!label) break;
            label->Object().SetActive(true);
            timer = MoveTowards(timer, 0, Time::DeltaTime());
            label->SetText(CountdownText(timer));
            co_await NextFrame();
        }
    }
    if (RichText* label = TimerText.Get()) label->Object().SetActive(false);
    Events.Invoke();
}

void DelayTriggerEvent::Reflect(TypeBuilder<DelayTriggerEvent>& t) {
    t.Field("Events", &DelayTriggerEvent::Events)
        .Field("FocusPoint", &DelayTriggerEvent::FocusPoint)
        .Field("foucsAuto", &DelayTriggerEvent::foucsAuto)
        .Field("TimerText", &DelayTriggerEvent::TimerText)
        .Op("TriggerEvent", &DelayTriggerEvent::TriggerEvent);
}

} // namespace sneak::game
