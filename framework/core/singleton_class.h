#pragma once
// SingletonClass<T>: one plain T per process, made by its default constructor
// on the first Get() and kept until the process ends. Creation is locked so a
// first use from two threads makes one instance.

#include <memory>
#include <mutex>

namespace Halcyra::Helpers {

template <class T>
class SingletonClass {
public:
    static T& Get() {
        std::lock_guard<std::mutex> lock(Mutex());
        if (!Instance()) Instance() = std::make_unique<T>();
        return *Instance();
    }

    // Forgets the instance so the next Get() builds a new one (tests that
    // change what the constructor reads).
    static void ResetForTests() {
        std::lock_guard<std::mutex> lock(Mutex());
        Instance().reset();
    }

private:
    static std::unique_ptr<T>& Instance() {
        static std::unique_ptr<T> instance;
        return instance;
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
};

}  // namespace Halcyra::Helpers
