// The match a program's entry sets up around the game, alike on the desktop and in the page: the
// computer's players on the riders it steers and, when it steers both, the panel dismisser that
// ends the title and every panel after two seconds, so that the match plays by itself; the flags
// that a replay of the match records; and who steers each rider in place of its keys.
#pragma once

#include <cstdint>

#include "platform/Host.h"
#include "players/ComputerPlayers.h"
#include "players/PanelDismisser.h"
#include "riders/Riders.h"

namespace zb {

class MatchSetup {
 public:
  // The computer steers Red when `computerRed`, Green when `computerGreen`.
  MatchSetup(bool computerRed, bool computerGreen);
  MatchSetup(const MatchSetup&) = delete;
  MatchSetup& operator=(const MatchSetup&) = delete;

  bool ComputerRed() const { return red_; }
  bool ComputerGreen() const { return green_; }

  // Adds the input sources to `host`, once: the computer's players when it steers a rider, then
  // the panel dismisser when it steers both. They must outlive the host's runs.
  void AddSourcesTo(Host& host);
  // Before a run: the players and the dismisser start afresh, as at a fresh start of the
  // program, the computer's dice from `seed` (the host's time of day, or the page's `?seed=`).
  void NewRun(std::uint64_t seed);
  // Whether the sources play (they do unless switched off): a run that plays a replay back has
  // the computer's keys in its log, so the page switches them off for it.
  void SetPlaying(bool on) { computerSource_.on = dismisserSource_.on = on; }

  // The flags of a replay recorded with this set-up: the riders the computer steers.
  std::uint32_t ReplayFlags() const;
  // Who steers `rider` in place of its keys, as the window's caption says: "computer", or
  // nullptr when its keys do.
  const char* SteeredBy(RiderId rider) const;

 private:
  // An input source that can be switched off.
  class Switchable final : public InputSource {
   public:
    explicit Switchable(InputSource& inner) : inner_(inner) {}
    void AtPause(const Surface& s, Console& keys, std::int64_t now) override {
      if (on) inner_.AtPause(s, keys, now);
    }
    void AtWait(const Surface& s, Console& keys, std::int64_t now) override {
      if (on) inner_.AtWait(s, keys, now);
    }
    bool on = true;

   private:
    InputSource& inner_;
  };

  bool red_;
  bool green_;
  players::ComputerPlayers computer_;
  players::PanelDismisser dismisser_;
  Switchable computerSource_{computer_};
  Switchable dismisserSource_{dismisser_};
};

}  // namespace zb
