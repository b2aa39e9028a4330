#include "platform/window/window_frame.h"

#include <gtest/gtest.h>

#include <QtGlobal>
#include <cmath>

namespace zendra {
namespace {

// The logical place or size whose native image, as the toolkit rounds it, is nearest: at
// scale 1.75 the native 108 lies between 61 (107) and 62 (109); rounding 108 / 1.75 gives 62.
TEST(WindowFrame, NearestLogicalLandsWithinHalfTheGapBetweenNativeImages) {
  const struct {
    double native;
    qreal scale;
    int logical;
  } cases[] = {
      {50, 1, 50},    {107.5, 1.75, 61}, {108, 1.75, 61},     {89, 1.75, 51},
      {64, 1.25, 51}, {1343, 1.5, 895},  {750.75, 1.75, 429}, {858, 2, 429},
  };
  for (const auto& c : cases) {
    const int logical = NearestLogical(c.native, c.scale);
    EXPECT_EQ(logical, c.logical) << c.native << " at " << c.scale;
    // No neighbour comes nearer.
    const auto miss = [&](int l) { return std::abs(qRound(l * c.scale) - c.native); };
    EXPECT_LE(miss(logical), miss(logical - 1)) << c.native << " at " << c.scale;
    EXPECT_LE(miss(logical), miss(logical + 1)) << c.native << " at " << c.scale;
  }
}

}  // namespace
}  // namespace zendra
