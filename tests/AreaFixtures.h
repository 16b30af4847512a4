// Loaded areas and settlement points built by hand for tests.
#pragma once

#include "model/Problem.h"

namespace settle::testing {

inline LoadedArea planArea(AreaShape shape, float x, float y, float xLength, float yLength,
                           float slope = 0.0f) {
    LoadedArea a;
    a.shape = shape;
    a.x = x;
    a.y = y;
    a.xLength = xLength;
    a.yLength = yLength;
    a.slope = slope;
    return a;
}

inline SettlementPoint pointAt(float x, float y) {
    SettlementPoint p;
    p.x = x;
    p.y = y;
    return p;
}

}  // namespace settle::testing
