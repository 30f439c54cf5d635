#pragma once

// The atlas the build made (QUILLON_WORLD_ATLAS, defined by the test's
// target), read once for the test binary.

#include <gtest/gtest.h>

#include "overlay/atlas.h"

namespace quillon::test {

inline const Atlas &BundledAtlas() {
    static const Atlas atlas = [] {
        Atlas a;
        EXPECT_EQ(LoadAtlas(QUILLON_WORLD_ATLAS, a), "");
        return a;
    }();
    return atlas;
}

}  // namespace quillon::test
