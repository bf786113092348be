// Placeholder: rider motion and trails land with the rounds work.
#include "sim/Sim.h"

namespace zb {
void StepRider(Rider& /*rider*/) {}
void DrawTrailColumn(const Rider& /*rider*/, RiderId /*which*/) {}
}  // namespace zb
