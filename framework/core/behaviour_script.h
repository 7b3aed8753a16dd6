#pragma once
// BehaviourScript: a behaviour with nothing of its own. Static services put
// one on a hidden object they create, so their step routines have a host
// whose life they control (a static class cannot host a routine).
#include "engine/routine/behaviour.h"

class BehaviourScript : public engine::Behaviour {};
