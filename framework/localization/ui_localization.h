#pragma once
// UILocalization: a component naming one localized text by region and key;
// subclasses decide what Refresh fills in.

#include <string>

#include "engine/routine/behaviour.h"

namespace Halcyra::Localization {

class UILocalization : public engine::Behaviour {
public:
    std::string path;  // the region; empty means "normal_regions"
    std::string key;

    virtual void Refresh() {}
};

}  // namespace Halcyra::Localization
