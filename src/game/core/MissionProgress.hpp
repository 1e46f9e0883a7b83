#pragma once

#include "game/core/Keys.hpp"
#include "platform/store/Store.hpp"

#include <algorithm>

namespace sneak::game {

// "Activity" is the mission the next load plays and may go down when an earlier one
// is replayed; the missions list opens entries from the highest mark ever reached.
// A store written before "ActivityReached" existed has only "Activity", so the list
// takes the larger of the two.
inline int MissionsReached(const Store& store) {
    return std::max(store.GetInt(Keys::Activity), store.GetInt(Keys::ActivityReached));
}

inline void SetCurrentMission(Store& store, int mission) {
    const int reached = std::max(MissionsReached(store), mission);
    store.SetInt(Keys::Activity, mission);
    if (store.GetInt(Keys::ActivityReached) != reached)
        store.SetInt(Keys::ActivityReached, reached);
}

} // namespace sneak::game
