#pragma once
// SingletonBehaviour<T>: one behaviour of type T for the whole program.
//
// Get() returns, in this order: the stored instance while its object lives;
// else the first live active T in the current world (a subclass counts, so
// the app object of a subclass answers for Program), stored but not made
// persistent; else a new object named after T's short type name carrying a
// new T, stored and kept across scene loads. The instance is held by handle,
// so a destroyed one is never returned even if its destruction hook did not
// run. Main thread only (the creation lock only mirrors the original design;
// every caller is on the main thread).
//
// A subclass that overrides OnDestroy must call SingletonBehaviour<T>::OnDestroy.

#include <mutex>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "framework/core/delay_behaviour.h"
#include "framework/core/type_name.h"

namespace Halcyra::Helpers {

template <class T>
class SingletonBehaviour : public DelayBehaviour {
public:
    static T* Get() {
        if (T* stored = instance_.Get(); stored != nullptr && !stored->IsDestroying()) {
            return stored;
        }
        if (T* found = engine::World::Current().template FindFirst<T>()) {
            instance_ = engine::Handle<T>(found);
            return found;
        }
        std::lock_guard<std::mutex> lock(CreationMutex());
        engine::Object* object = engine::Object::Create(ShortTypeName<T>());
        T* created = object->AddComponent<T>();
        object->SetPersistent(true);
        instance_ = engine::Handle<T>(created);
        return created;
    }

    // The stored instance without finding or creating one (null when none).
    static T* Peek() { return instance_.Get(); }

    // Destroys the instance's object (end of frame) and forgets the instance.
    static void Dispose() {
        if (T* stored = instance_.Get()) engine::Object::Destroy(stored->GetObject());
        instance_.Reset();
    }

protected:
    void OnDestroy() override {
        if (instance_.Get() == static_cast<T*>(this)) instance_.Reset();
    }

private:
    static std::mutex& CreationMutex() {
        static std::mutex mutex;
        return mutex;
    }

    static inline engine::Handle<T> instance_;
};

}  // namespace Halcyra::Helpers
