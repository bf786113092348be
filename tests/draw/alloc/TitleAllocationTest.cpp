// Without memory for a bag picture the program ends at start-up. A binary of its own, since it
// replaces the global operator new for every test linked with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/Platform.h"
#include "support/Scenario.h"

// Allocation failure on demand: the next allocation of exactly this many bytes, after skipping
// the given number of them, throws std::bad_alloc. Every other allocation is plain malloc.
namespace {
std::size_t failAllocationOfSize = 0;
int failAfterSkipping = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (failAllocationOfSize != 0 && size == failAllocationOfSize && failAfterSkipping-- == 0) {
    failAllocationOfSize = 0;
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace zb {
namespace {

using test::RunEnd;
using test::Scenario;

TEST(TitleScreen, WithoutMemoryForABagPictureTheProgramEndsInTextModeWithCodeOne) {
  for (const int which : {0, 1}) {
    SCOPED_TRACE(which == 0 ? "resting picture" : "raised picture");
    Scenario sc;
    sc.host.KeyWhenWaiting(CharKey(' '));
    failAllocationOfSize = ImageSize(100, 97, 149, 150);
    failAfterSkipping = which;
    const RunEnd end = sc.Run();
    failAllocationOfSize = 0;
    ASSERT_EQ(end, RunEnd::Exited);
    EXPECT_EQ(sc.exitCode, 1);
    EXPECT_EQ(sc.host.Ticks(), 0);
    EXPECT_FALSE(sc.host.ScreenOpen());
    EXPECT_EQ(sc.host.ScreenCloses(), 1);
    EXPECT_TRUE(sc.state.BagRestImage.empty() && sc.state.BagHopImage.empty());
  }
}

}  // namespace
}  // namespace zb
