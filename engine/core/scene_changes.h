#pragma once
// SceneChanges: one counter that every change a frame could show moves
// forward: a transform, a graphic's look, an object's active flag, parent or
// sibling order, a component added, enabled or destroyed. The UI keeps the
// count it last drew and skips layout, the frame build and the renderer while
// the count stands still, so a still window costs nothing. The setters mark;
// nothing polls the tree.
//
// Main thread only.

#include <cstdint>

namespace engine {

class SceneChanges {
public:
    static void Mark() { ++count_; }
    static std::uint64_t Count() { return count_; }

    // Assigns and marks when the value differs; true when it did.
    template <class T, class U>
    static bool Assign(T& field, U&& value) {
        if (field == value) return false;
        field = static_cast<U&&>(value);
        Mark();
        return true;
    }

private:
    static inline std::uint64_t count_ = 1;
};

}  // namespace engine
