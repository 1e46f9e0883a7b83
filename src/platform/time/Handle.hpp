#pragma once

#include <cstdint>
#include <vector>

namespace sneak {

// A generation-checked slot id. A handle outlives what it names: once the object is
// gone the slot's generation moves on and every old handle reads as dead.
struct Handle {
    uint32_t index = UINT32_MAX;
    uint32_t generation = 0;
    constexpr bool operator==(const Handle&) const = default;
};

class HandleTable {
public:
    static HandleTable& Get();

    Handle Acquire(void* ptr);
    void Release(Handle h);
    bool Alive(Handle h) const {
        return h.index < slots_.size() && slots_[h.index].generation == h.generation &&
               slots_[h.index].ptr != nullptr;
    }
    // Moves on each time something dies, so a holder of many handles can skip its
    // liveness checks while it reads the same value as before.
    const uint64_t& Deaths() const { return deaths_; }

private:
    struct Slot {
        void* ptr = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    uint64_t deaths_ = 0;
};

// Base of everything a Ref can point at (scene objects and components).
class Handled {
public:
    Handled() : handle_(HandleTable::Get().Acquire(this)) {}
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;
    virtual ~Handled() { HandleTable::Get().Release(handle_); }

    Handle GetHandle() const { return handle_; }

private:
    Handle handle_;
};

// A reference that reads as null once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), handle_(p ? p->GetHandle() : Handle{}) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    T* Get() const { return ptr_ && HandleTable::Get().Alive(handle_) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { *this = Ref(); }

private:
    T* ptr_ = nullptr;
    Handle handle_;
};

} // namespace sneak
