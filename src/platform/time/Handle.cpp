/*
 * Reuses the most recently freed slot before growing the table, and retires a slot by advancing
 * its generation.
 */
#include "platform/time/Handle.hpp"

namespace sneak {

HandleTable& HandleTable::Get() {
    static HandleTable table;
    return table;
}

Handle HandleTable::Acquire(void* ptr) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.push_back({});
    }
    slots_[index].ptr = ptr;
    return {index, slots_[index].generation};
}

void HandleTable::Release(Handle h) {
    // A repeated release stops here; otherwise the slot would be queued twice and shared by two
    // objects.
    if (h.index >= slots_.size() || slots_[h.index].generation != h.generation) return;
    slots_[h.index].ptr = nullptr;
    // Handle {3, 1} reads dead once slot 3 moves to generation 2, even after reuse.
    ++slots_[h.index].generation;
    ++deaths_;
    free_.push_back(h.index);
}

} // namespace sneak
