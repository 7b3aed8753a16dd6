#pragma once
// HandSystemHelper: the lock list for pointer input. While any key is held
// the UI event system is switched off, so no control of any canvas sees a
// press, click or drag. The popup queue takes one key here and the same key
// on the back-key chain for its short input hold.
#include <string>
#include <vector>

#include "framework/core/singleton_behaviour.h"

namespace Halcyra::Helpers {

class HandSystemHelper : public SingletonBehaviour<HandSystemHelper> {
public:
    // Adds the key when not held, then updates; a held key changes nothing.
    void AppendBusy(const std::string& key);
    // Removes the key when held, then always updates.
    void RemoveBusy(const std::string& key);
    void ClearBusy();
    bool IsBusying() const { return !disable_busys_.empty(); }
    // Pointer input is on exactly when no key is held.
    void UpdateSystem();

    const std::vector<std::string>& Busys() const { return disable_busys_; }

private:
    std::vector<std::string> disable_busys_;
};

}  // namespace Halcyra::Helpers
