#pragma once
// SpotlightMaterial: the named values an overlay's hole is drawn from.
//
// The overlay behaviours write the hole's centre and size here and the
// SpotlightImage on the same object reads them when it paints, so the
// behaviours never deal with geometry. The names are fixed by the overlay
// content, including the odd "_Silder" for the circle's radius:
//   "_Center"  x, y = the hole's centre in the canvas rectangle's local units
//   "_Silder"  the circle's radius, canvas units
//   "_Width", "_Height"  the rectangle's size, canvas units
// A value never written reads as 0, which closes the hole.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/scene_changes.h"

struct MaterialVector {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const MaterialVector&, const MaterialVector&) = default;
};

class SpotlightMaterial : public std::enable_shared_from_this<SpotlightMaterial> {
public:
    static constexpr std::string_view kCenter = "_Center";
    static constexpr std::string_view kSilder = "_Silder";
    static constexpr std::string_view kWidth = "_Width";
    static constexpr std::string_view kHeight = "_Height";

    // Setting marks the scene changed: the image paints from these values.
    void SetFloat(std::string_view name, float value) {
        engine::SceneChanges::Assign(floats_[std::string(name)], value);
    }
    float GetFloat(std::string_view name) const {
        const auto it = floats_.find(name);
        return it == floats_.end() ? 0.0f : it->second;
    }
    void SetVector(std::string_view name, MaterialVector value) {
        engine::SceneChanges::Assign(vectors_[std::string(name)], value);
    }
    MaterialVector GetVector(std::string_view name) const {
        const auto it = vectors_.find(name);
        return it == vectors_.end() ? MaterialVector{} : it->second;
    }

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, MaterialVector, std::less<>> vectors_;
};
