// For a demonstration with the computer on both riders: ends every wait for a key, the title's
// and each panel's, with a space bar press once it has been shown for two seconds by the host's
// clock. People at the keyboard can still end a wait sooner, or quit.
#pragma once

#include <cstdint>

#include "platform/Host.h"

namespace zb::players {

class PanelDismisser final : public InputSource {
 public:
  static constexpr std::int64_t kShowMicros = 2'000'000;

  void AtPause(const Surface&, Console&, std::int64_t) override { waiting_ = false; }
  void AtWait(const Surface& screen, Console& keys, std::int64_t nowMicros) override;

  long KeysPressed() const { return pressed_; }

 private:
  bool waiting_ = false;
  std::int64_t since_ = 0;
  std::uint64_t shown_ = 0;  // a digest of what the wait shows, to tell one panel from the next
  long pressed_ = 0;
};

}  // namespace zb::players
