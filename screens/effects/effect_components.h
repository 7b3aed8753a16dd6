#pragma once
// Registers MyEffectHelper and MyDelayHelper by name (they carry no keys).
void RegisterEffectComponents();
