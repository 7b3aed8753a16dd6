#include <cstdio>

#include "engine/base/log.h"

int main() {
    engine::Log::Info("velmora starting");
    return 0;
}
