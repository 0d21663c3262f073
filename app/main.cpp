#include "engine/base/log.h"

int main() {
    engine::Log::Info("peekaboo: starting");
    return 0;
}
