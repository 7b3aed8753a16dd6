#pragma once
// ParticleEmitter: a small particle effect with its own sorting order, drawn
// in the same global order as the canvases.
//
// Simulation steps with the engine clock's scaled delta in Update (tests can
// call Simulate directly). Particles in local space move with the emitter;
// in world space they keep where they were born. An emitter that is not
// looping stops by itself once its duration is over and its last particle
// died; with destroy_when_finished it then destroys its object.

#include <memory>
#include <random>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite.h"

namespace engine {

class ParticleEmitter : public Component {
public:
    std::shared_ptr<const Sprite> sprite;  // null: flat squares
    int sorting_order = 0;
    bool play_on_awake = true;
    bool looping = true;
    float duration = 1;   // seconds of emission per cycle
    float rate = 10;      // particles per second
    int burst_count = 0;  // emitted at once at the start of each cycle
    int max_particles = 200;
    float start_lifetime = 1;  // seconds
    float start_speed = 100;   // units per second
    float start_size = 20;     // units
    Color start_color = Color::White();
    float spread_degrees = 360;                     // emission cone around +y
    Vec2 gravity{0, 0};                             // units per second squared
    Color end_color = Color::White().WithAlpha(0);  // colour over lifetime: start -> end
    float end_size_scale = 1;                       // size over lifetime: 1 -> this
    bool world_space = false;
    bool additive = false;
    bool destroy_when_finished = false;
    std::uint32_t seed = 1;

    void Play();
    // Stops emitting; living particles finish unless clear is set.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    bool IsPlaying() const { return playing_; }
    // Emitting, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    std::size_t ParticleCount() const { return particles_.size(); }

    void Simulate(float dt);
    void Paint(DrawList& list, const Matrix& to_screen, const Affine& to_pixels, float alpha);

protected:
    void Awake() override;
    void Update() override;

private:
    struct Particle {
        Vec2 position;  // local or world, by world_space
        Vec2 velocity;
        float age = 0, lifetime = 1;
    };
    void Emit(int count);

    std::vector<Particle> particles_;
    bool playing_ = false;
    float cycle_time_ = 0;
    float emit_debt_ = 0;
    bool burst_done_ = false;
    std::mt19937 random_;
};

}  // namespace engine
