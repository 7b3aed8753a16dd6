/*
 * Emits, moves, ages and draws simple particles held in one vector. Update passes the frame's
 * delta to Simulate, which emits first, then moves everything, then removes the dead; Paint only
 * reads the result. Play and Stop merely switch emission, so living particles carry on through
 * both unless Stop is told to clear them.
 */
#include "engine/ui/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_clock.h"
#include "engine/core/object.h"
#include "engine/core/scene_changes.h"
#include "engine/ui/ui_system.h"

namespace engine {

void ParticleEmitter::Awake() {
    // Seeded once here and not in Play, so a replay continues the random sequence instead of
    // repeating it.
    random_.seed(seed);
    if (play_on_awake) Play();
}

void ParticleEmitter::Update() {
    Simulate(FrameClock::Get().delta);
}

void ParticleEmitter::Play() {
    playing_ = true;
    cycle_time_ = 0;
    emit_debt_ = 0;
    burst_done_ = false;
}

void ParticleEmitter::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleEmitter::Emit(int count) {
    const Matrix m = UiSystem::ScreenMatrixOf(GetObject());
    std::uniform_real_distribution<float> unit(0, 1);
    // Particles over the limit are dropped, not postponed.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < max_particles; ++i) {
        // 90 degrees is straight up, so a spread of 60 gives angles from 60 to 120.
        const float angle = (90 + (unit(random_) - 0.5f) * spread_degrees) * kDegToRad;
        Particle p;
        p.velocity = Vec2{std::cos(angle), std::sin(angle)} * start_speed;
        // The floor keeps the age / lifetime division in Paint away from zero.
        p.lifetime = std::max(0.001f, start_lifetime);
        if (world_space) {
            p.position = m.TransformPoint({0, 0});
            p.velocity = m.TransformVector(p.velocity);
        }
        particles_.push_back(p);
    }
}

void ParticleEmitter::Simulate(float dt) {
    // Written this way round so that NaN is rejected along with zero and negative steps.
    if (!(dt > 0)) return;
    // Live particles move every frame: the frame is not still.
    if (playing_ || !particles_.empty()) SceneChanges::Mark();
    if (playing_) {
        if (!burst_done_ && burst_count > 0) Emit(burst_count);
        burst_done_ = true;
        // The fraction of a particle is carried over: at rate 10 and steps of 0.25 s, the first
        // step owes 2.5 and emits 2, the next owes 3 and emits 3.
        emit_debt_ += rate * dt;
        const int n = static_cast<int>(emit_debt_);
        emit_debt_ -= static_cast<float>(n);
        Emit(n);
        cycle_time_ += dt;
        if (cycle_time_ >= duration) {
            if (looping) {
                // Keeps the overshoot so cycles don't drift: 1.25 s into a 1 s cycle becomes 0.25
                // s. The next burst comes with the following step.
                cycle_time_ = std::fmod(cycle_time_, std::max(duration, 0.001f));
                burst_done_ = false;
            } else {
                playing_ = false;
            }
        }
    }
    // Velocity changes before position, and particles born in this step already move and age by
    // the full dt.
    for (Particle& p : particles_) {
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.age += dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!IsAlive() && destroy_when_finished && GetObject() && !GetObject()->IsDestroying()) {
        Object::Destroy(GetObject());
    }
}

void ParticleEmitter::Paint(DrawList& list, const Matrix& to_screen, const Affine& to_pixels,
                            float alpha) {
    if (particles_.empty()) return;
    TextureSource source;
    UvRect uv;
    if (sprite && sprite->image) {
        source.image = sprite->image;
        uv = sprite->Uv();
    }
    // World-space particles are placed on the screen directly: map through
    // the inverse so the same local-to-pixel mapping applies.
    const Matrix inverse = to_screen.Inverse();
    // The blend mode stays in the list, so it is put back after the loop for whatever is painted
    // next.
    list.SetBlend(additive ? BlendMode::Additive : BlendMode::Normal);
    for (const Particle& p : particles_) {
        const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        const Color c = Lerp(start_color, end_color, t);
        const float size = start_size * Lerp(1.0f, end_size_scale, t);
        const Vec2 at = world_space ? inverse.TransformPoint(p.position) : p.position;
        // Centres the quad on the particle, with its size in local units even for world-space
        // particles.
        list.AddQuad(source, to_pixels, LocalRect{at.x - size / 2, at.y - size / 2, size, size}, uv,
                     Rgba{c.r, c.g, c.b, c.a * alpha});
    }
    list.SetBlend(BlendMode::Normal);
}

}  // namespace engine
