#pragma once
// Weak references that never dangle.
//
// Anything that may be destroyed while others still refer to it (objects,
// components, textures...) derives from Tracked. Tracked registers itself in
// one table of slots; its ObjectId is the slot index plus the slot's
// generation, bumped each time the slot is freed. A Handle<T> stores only the
// id, so after the target is gone Get() answers null instead of a stale
// pointer, and a reused slot is never mistaken for the old target.
//
// Main thread only: the table is not locked. Other threads never hold
// handles; they post work to the main-thread queue.

#include <cstdint>
#include <functional>

namespace engine {

struct ObjectId {
    std::uint32_t index = 0;       // slot in the handle table
    std::uint32_t generation = 0;  // 0 means "no object"
    explicit operator bool() const { return generation != 0; }
    friend bool operator==(ObjectId, ObjectId) = default;
};

class Tracked {
public:
    Tracked();
    virtual ~Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

    ObjectId Id() const { return id_; }

    // Looks an id up; null once the object is gone (or for a null id).
    static Tracked* Lookup(ObjectId id);
    // How many tracked objects are alive; tests use it to find leaks.
    static std::uint32_t LiveCount();

private:
    ObjectId id_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    // T must derive from Tracked; a null pointer gives a null handle.
    explicit Handle(T* target)
        : id_(target ? static_cast<const Tracked*>(target)->Id() : ObjectId{}) {}

    T* Get() const {
        Tracked* tracked = Tracked::Lookup(id_);
        return tracked ? static_cast<T*>(tracked) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool IsValid() const { return Get() != nullptr; }
    explicit operator bool() const { return IsValid(); }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    // A handle to a base class, for code that stores handles of mixed types.
    template <class U>
    operator Handle<U>() const {
        return Handle<U>(static_cast<U*>(Get()));
    }

    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }

private:
    ObjectId id_;
};

template <class T>
Handle<T> MakeHandle(T* target) {
    return Handle<T>(target);
}

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
    std::size_t operator()(engine::ObjectId id) const noexcept {
        return (static_cast<std::size_t>(id.generation) << 32) ^ id.index;
    }
};
