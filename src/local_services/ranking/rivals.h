#pragma once
// The simulated rivals' random source: every draw is a function of the season, the group's
// place in it, the rival and the moment, so the same season under the same clock moves replays
// the same rivals whatever else the services did meanwhile.

#include <cstdint>
#include <string>
#include <string_view>

namespace local_services::ranking {

class RivalDraw {
  public:
    // A group's rivals: the season's ranking id, the group's tier and its number in that tier.
    RivalDraw(std::string_view rankingId, int tier, int groupNumber);

    // A whole number from `least` to `most` (both included) for rival `rival` at `tick`.
    int Step(int rival, std::int64_t tick, int least, int most) const;
    // The name of rival `rival`; the rivals of one group have different names.
    std::string Name(int rival) const;
    // Which of `teams` teams rival `rival` shows, or -1 for none (one rival in three).
    int Team(int rival, int teams) const;

  private:
    std::uint64_t Draw(std::uint64_t a, std::uint64_t b) const;
    std::uint64_t seed_;
};

}  // namespace local_services::ranking
