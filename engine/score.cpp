/*
 * Turns the clock reading at a key press into a score of 100 minus one point per hundredth of a
 * second since the go signal, or nothing when it won't fit 32 bits.
 */
#include "engine/score.h"

#include <cmath>
#include <limits>

namespace zapwit {

double RoundHalfEven(double x) {
  const double floor = std::floor(x);
  const double fraction = x - floor;
  if (fraction > 0.5) return floor + 1.0;
  if (fraction < 0.5) return floor;
  // Exactly halfway picks the even neighbour: 2.5 gives 2, 3.5 gives 4.
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::optional<std::int32_t> ReactionScore(float now, double go_time) {
  double elapsed = static_cast<double>(now) - go_time;
  // The clock goes back to 0 at midnight.

  if (elapsed < 0) elapsed += kSecondsPerDay;
  const double score = RoundHalfEven(100.0 - elapsed * 100.0);
  if (std::isnan(score) || score < std::numeric_limits<std::int32_t>::min() ||
      score > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(score);
}

}  // namespace zapwit
