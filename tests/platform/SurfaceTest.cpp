// Placeholder so the suite builds; the surface tests replace it.
#include <gtest/gtest.h>

#include "platform/Surface.h"

TEST(Surface, StartsBlack) {
  zb::Surface s;
  EXPECT_EQ(s.GetPixel(0, 0), 0);
}
