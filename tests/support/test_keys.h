// The keys the engine's polls find in the tests of the engine and the files, which run without
// the window: a queue the tests fill, taken by the engine's takeKeys callback as the window's
// keyboard would be.
#pragma once

#include <deque>

#include "engine/callbacks.h"

inline std::deque<int>& waitingTestKeys() {
    static std::deque<int> keys;
    return keys;
}

inline void pushTestKey(int key) {
    waitingTestKeys().push_back(key);
}

// Takes every waiting key; true when an Escape (27) was among them.
inline bool takeTestKeys() {
    bool escape = false;
    for (; !waitingTestKeys().empty(); waitingTestKeys().pop_front())
        escape = escape || waitingTestKeys().front() == 27;
    return escape;
}
