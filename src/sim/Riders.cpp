// Rider motion and trails: each tick a rider moves one pixel, reads the one screen pixel ahead
// (white is a crash, the bag's two colours are the bag) and draws its newest trail column, a white
// head over 8 body pixels painted only over the colours it may cover. The screen is the only map.
#include <array>
#include <cstdint>
#include <initializer_list>

#include "draw/Draw.h"
#include "platform/Platform.h"
#include "sim/Sim.h"

namespace zb {
namespace {

struct Step {
  std::int16_t dx;
  std::int16_t dy;
};

// The screen step of one move. In the oblique projection a move in depth is diagonal: Up goes
// one pixel left and up, towards the far wall; Down one pixel right and down.
constexpr Step HeadingStep(Heading heading) {
  switch (heading) {
    case Heading::Up:
      return {-1, -1};
    case Heading::Down:
      return {1, 1};
    case Heading::Left:
      return {-1, 0};
    case Heading::Right:
      return {1, 0};
  }
  return {0, 0};  // no other heading occurs while a round is played
}

constexpr std::uint16_t Colours(std::initializer_list<int> indices) {
  std::uint16_t set = 0;
  for (int i : indices) set = static_cast<std::uint16_t>(set | (1u << i));
  return set;
}

// The paint colour of a column's body, and the present colours it may paint over.
struct ColumnStyle {
  std::uint8_t paint;
  std::uint16_t cover;
};

// Every set covers the floor, the far and right wall faces (inside the white outline, so behind
// any rider) and both of the other rider's colours: between riders the later drawing shows.
// None covers white, the bag, or the left and near wall faces (outside the outline, in front).
// A rider's own colours: the Left set covers its light colour (a turn from Down to Left overlaps
// the last Down columns, which stand behind) and the Down set its dark colour (a turn from Left
// to Down overlaps the last Left columns, behind it likewise).
constexpr std::uint16_t kAlwaysCovered = Colours({kBackground, kFarWall, kRightWall});
constexpr std::uint16_t kRedCovers = kAlwaysCovered | Colours({kGreenDark, kGreenLight});
constexpr std::uint16_t kGreenCovers = kAlwaysCovered | Colours({kRedDark, kRedLight});

// Rows: Red then Green; columns: Up, Down, Left, Right.
constexpr std::array<std::array<ColumnStyle, 4>, 2> kColumnStyles = {{
    {{{kRedLight, kRedCovers},
      {kRedLight, static_cast<std::uint16_t>(kRedCovers | Colours({kRedDark}))},
      {kRedDark, static_cast<std::uint16_t>(kRedCovers | Colours({kRedLight}))},
      {kRedDark, kRedCovers}}},
    {{{kGreenLight, kGreenCovers},
      {kGreenLight, static_cast<std::uint16_t>(kGreenCovers | Colours({kGreenDark}))},
      {kGreenDark, static_cast<std::uint16_t>(kGreenCovers | Colours({kGreenLight}))},
      {kGreenDark, kGreenCovers}}},
}};

constexpr ColumnStyle StyleOf(RiderId which, Heading heading) {
  std::size_t column = HeadingIndex(heading);
  if (column >= kColumnStyles[0].size()) column = 0;  // no other heading occurs while a round is played
  return kColumnStyles[RiderIndex(which)][column];
}

constexpr int kBodyRows = 8;
constexpr int kSolid = kWhite;

}  // namespace

void StepRider(Rider& rider) {
  // Nothing holds a rider in but white pixels: past them it goes on, off the surface if need be,
  // where reads give 0 and writes are dropped, and its position wraps as 16-bit values do.
  const Step step = HeadingStep(rider.Heading);
  rider.X = Add16(rider.X, step.dx);
  rider.Y = Add16(rider.Y, step.dy);
  // The pixel entered now was read as last tick's look-ahead; this tick reads one further on.
  const int ahead = GetPixel(Add16(rider.X, step.dx), Add16(rider.Y, step.dy));
  if (ahead == kSolid) {
    rider.Crashed = true;
  } else if (ahead == kBagShadow || ahead == kBagBody) {
    rider.GotBag = true;
  }
}

void DrawTrailColumn(const Rider& rider, RiderId which) {
  const ColumnStyle style = StyleOf(which, rider.Heading);
  PutPixel(rider.X, rider.Y, kWhite);
  // Each body pixel is read just before it may be painted, so the test sees the screen as the
  // rows above and all earlier columns left it.
  for (int i = 1; i <= kBodyRows; ++i) {
    const std::int16_t y = Add16(rider.Y, i);
    const int present = GetPixel(rider.X, y);
    if ((style.cover >> (present & 15)) & 1u) PutPixel(rider.X, y, style.paint);
  }
}

}  // namespace zb
