// The lockstep between two sides over an in-memory link with delay, jitter and loss: both play
// every frame with the same keys, every key pressed enters exactly once and in order, a side
// waits rather than guesses, and what it keeps stays bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "net/Lockstep.h"
#include "net/MatchKey.h"
#include "net/MemoryLink.h"
#include "net/Messages.h"

namespace zb::net {
namespace {

constexpr std::int64_t kFrameMillis = 15;

// One side of the simulation: presses a key now and then, plays a frame every 15 ms once its
// inputs are there, and sends after each frame and every 15 ms while it waits.
struct Side {
  Side(RiderId seat, Transport& transport, int delay, std::uint64_t seed)
      : engine(seat, delay), link(transport), random(seed) {}
  Lockstep engine;
  Transport& link;
  std::uint64_t random;
  std::uint32_t frame = 0;
  std::int64_t nextAt = 0, lastSent = -1000;
  bool scheduled = false;
  int waitedFrames = 0;
  std::vector<KeyPress> pressed;                  // what this side's person pressed
  std::vector<std::vector<KeyPress>> played[2];  // per frame, Red's and Green's keys played
  std::size_t largestMessage = 0;
  std::uint32_t mostUnacked = 0;
  // A round's end at this frame (noted before its keys are scheduled, as the game does), and,
  // as the joiner does at the next round's start, a stop at this frame until the other side's
  // round end has come.
  std::uint32_t roundEndAt = UINT32_MAX, awaitPeerRoundEndAt = UINT32_MAX;
  // Sealed messages, as in a match: what the seal does not open is dropped and counted. Without
  // a seal every datagram must be a sound message the lockstep takes, unless `trusting` (a test
  // of what forged datagrams do to an unsealed match).
  MatchSeal* seal = nullptr;
  bool trusting = false;
  int dropped = 0;
  std::vector<std::vector<std::uint8_t>> sentBytes;

  void Send(std::int64_t now) {
    Message m;
    m.kind = MessageKind::Frames;
    engine.Build(m.frames, now, true);
    std::vector<std::uint8_t> bytes;
    if (seal != nullptr) {
      seal->Seal(m, bytes);
    } else {
      Encode(m, bytes);
    }
    if (seal != nullptr) sentBytes.push_back(bytes);
    largestMessage = std::max(largestMessage, bytes.size());
    link.Send(0, bytes, false);
    lastSent = now;
  }
  void Step(std::int64_t now) {
    TransportEvent event;
    while (link.Next(event, 0)) {
      if (event.kind != TransportEvent::Kind::Received) continue;
      const std::optional<Message> m = seal != nullptr ? seal->Open(event.data) : Decode(event.data);
      if (!m && (seal != nullptr || trusting)) {
        ++dropped;
        continue;
      }
      ASSERT_TRUE(m);
      if (trusting) {
        if (m->kind == MessageKind::Frames) engine.Receive(m->frames, now);
        continue;
      }
      EXPECT_TRUE(engine.Receive(m->frames, now));
    }
    if (now < nextAt) return;
    if (!scheduled && frame == roundEndAt) engine.NoteRoundEnd(0, 1234, 0);
    if (!scheduled && frame == awaitPeerRoundEndAt && !engine.PeerRoundEnd(0)) {
      if (now - lastSent >= kFrameMillis) Send(now);
      return;
    }
    if (!scheduled) {
      random = random * 6364136223846793005ull + 1442695040888963407ull;
      if ((random >> 60) == 0) {  // about one frame in 16
        const KeyPress key = CharKey(static_cast<char>('a' + (random >> 40) % 26));
        if (engine.AddLocalKey(key)) pressed.push_back(key);
      }
      engine.Schedule(frame);
      scheduled = true;
      Send(now);
    }
    mostUnacked = std::max(mostUnacked, engine.UnackedLocalFrames());
    if (!engine.Ready(frame)) {
      if (now == nextAt) ++waitedFrames;
      if (now - lastSent >= kFrameMillis) Send(now);
      return;
    }
    for (const RiderId seat : {RiderId::Red, RiderId::Green}) {
      const FrameInput& input = engine.InputOf(seat, frame);
      played[static_cast<int>(seat)].emplace_back(input.keys.begin(), input.keys.begin() + input.count);
    }
    engine.Played(frame);
    ++frame;
    scheduled = false;
    nextAt = now + kFrameMillis;
  }
};

struct Condition {
  const char* name;
  MemoryLink::Conditions link;
};

void Play(const Condition& c, std::int64_t millis, Side& red, Side& green, MemoryLink& link,
          std::int64_t downFrom = -1, std::int64_t downUntil = -1) {
  for (std::int64_t t = 0; t < millis; ++t) {
    link.SetDown(t >= downFrom && t < downUntil);
    red.Step(link.Now());
    green.Step(link.Now());
    link.Advance(1);
  }
  (void)c;
}

// Both sides played the same frames with the same keys, and each side's keys are exactly what
// its person pressed, in order.
void ExpectAgreement(const Side& red, const Side& green, const char* name) {
  const std::size_t frames = std::min(red.played[0].size(), green.played[0].size());
  ASSERT_GT(frames, 100u) << name;
  for (int seat = 0; seat < 2; ++seat) {
    for (std::size_t f = 0; f < frames; ++f) {
      ASSERT_EQ(red.played[seat][f], green.played[seat][f]) << name << " frame " << f;
    }
  }
  for (int seat = 0; seat < 2; ++seat) {
    const Side& presser = seat == 0 ? red : green;
    std::vector<KeyPress> entered;
    for (const auto& keys : red.played[seat]) entered.insert(entered.end(), keys.begin(), keys.end());
    ASSERT_LE(entered.size(), presser.pressed.size()) << name;
    EXPECT_TRUE(std::equal(entered.begin(), entered.end(), presser.pressed.begin())) << name;
    // All but those pressed in the last delay's frames have entered.
    EXPECT_GE(entered.size() + 3, presser.pressed.size()) << name;
  }
}

TEST(Lockstep, BothSidesPlayTheSameKeysUnderEveryCondition) {
  const Condition conditions[] = {
      {"no delay", {0, 0, 0}},
      {"20 +- 5 ms", {20, 5, 0}},
      {"60 +- 15 ms", {60, 15, 0}},
      {"150 +- 30 ms", {150, 30, 0}},
      {"2% loss", {5, 0, 2}},
      {"10% loss", {5, 0, 10}},
      {"60 ms and 10% loss", {60, 15, 10}},
  };
  for (const Condition& c : conditions) {
    MemoryLink link(c.link, 7);
    const int delay = ChooseDelay(2.0 * static_cast<double>(c.link.delayMillis + c.link.jitterMillis));
    Side red(RiderId::Red, link.Side(0), delay, 1), green(RiderId::Green, link.Side(1), delay, 2);
    Play(c, 20000, red, green, link);
    ExpectAgreement(red, green, c.name);
    EXPECT_LE(red.largestMessage, kMaxMessageBytes);
    // Without loss, the delay covers the trip: hardly a frame waits.
    if (c.link.lossPercent == 0) {
      EXPECT_LE(red.waitedFrames + green.waitedFrames, static_cast<int>(red.played[0].size() / 100)) << c.name;
    }
    // With a loss, a later message carries what was lost: few frames wait.
    EXPECT_LT(red.waitedFrames + green.waitedFrames, static_cast<int>(red.played[0].size() / 10)) << c.name;
  }
}

TEST(Lockstep, ALinkDownStopsBothSidesUntilItComesBackThenBothGoOnAlike) {
  MemoryLink link({20, 5, 0}, 3);
  Side red(RiderId::Red, link.Side(0), 3, 1), green(RiderId::Green, link.Side(1), 3, 2);
  Play({"down", {}}, 12000, red, green, link, 3000, 6000);
  ExpectAgreement(red, green, "down");
  // Three seconds without a frame: about 200 frames fewer than 12 s would hold.
  EXPECT_LT(red.frame, 12000 / kFrameMillis - 150);
  EXPECT_GT(red.frame, 8000 / kFrameMillis - 50);
  // The unacknowledged frames stayed within the delay and the trip, far inside the window.
  EXPECT_LE(red.mostUnacked, 16u);
}

TEST(Lockstep, ADelayChangedAtTheSameFrameOnBothSidesKeepsEveryKey) {
  for (const int to : {1, 8}) {
    MemoryLink link({10, 2, 2}, 9);
    Side red(RiderId::Red, link.Side(0), 4, 1), green(RiderId::Green, link.Side(1), 4, 2);
    bool changedRed = false, changedGreen = false;
    for (std::int64_t t = 0; t < 15000; ++t) {
      // Both change just before scheduling frame 300, as they would at a round's start.
      for (auto* s : {&red, &green}) {
        bool& changed = s == &red ? changedRed : changedGreen;
        if (!changed && s->frame == 300 && !s->scheduled) {
          s->engine.SetDelay(to);
          changed = true;
        }
        s->Step(link.Now());
      }
      link.Advance(1);
    }
    ExpectAgreement(red, green, to == 1 ? "shrunk" : "grown");
  }
}

TEST(Lockstep, MessagesThatContradictWhatIsKnownAreIgnoredWhole) {
  Lockstep engine(RiderId::Red, 2);
  engine.Schedule(0);  // frames 0, 1 empty, 2 scheduled
  Frames in;
  in.ack = 4;  // acknowledges frames never sent
  EXPECT_FALSE(engine.Receive(in, 0));
  in.ack = 0;
  in.first = 5;  // after a gap: frames 0 .. 4 are still to come, these wait for a later message
  in.inputs.resize(1);
  EXPECT_TRUE(engine.Receive(in, 0));
  EXPECT_EQ(engine.PeerReceived(), 0u);
  in.first = 0;
  in.inputs.resize(Lockstep::kWindow + 1);  // beyond the window
  EXPECT_FALSE(engine.Receive(in, 0));
  in.inputs.resize(2);
  in.roundEnds = {RoundEnd{1, 0, 0}};  // round 0 never came
  EXPECT_FALSE(engine.Receive(in, 0));
  EXPECT_EQ(engine.PeerReceived(), 0u);
  in.roundEnds.clear();
  EXPECT_TRUE(engine.Receive(in, 0));
  EXPECT_EQ(engine.PeerReceived(), 2u);
  EXPECT_TRUE(engine.Ready(0));
  EXPECT_FALSE(engine.Ready(2));
}

TEST(Lockstep, AFrameGoesInItsFirstMessagesAndAgainOnlyAfterARoundTrip) {
  Lockstep engine(RiderId::Red, 2);
  engine.AddRttSample(100);
  Frames out;
  std::vector<std::uint32_t> firsts;
  for (std::uint32_t f = 0; f < 10; ++f) {
    engine.Schedule(f);
    engine.Build(out, f * 15, false);
    firsts.push_back(out.first);
    EXPECT_LE(out.inputs.size(), static_cast<std::size_t>(Lockstep::kRepeats) + 2) << f;
  }
  // Nothing is acknowledged: frame 0 went in the first four messages only ...
  EXPECT_EQ(firsts[3], 0u);
  EXPECT_GT(firsts[4], 0u);
  // ... and goes again once a round trip and the margin have passed since.
  engine.Build(out, 3 * 15 + 131, false);
  EXPECT_EQ(out.first, 0u);
  // Acknowledged frames never go again.
  Frames ack;
  ack.ack = 8;
  ASSERT_TRUE(engine.Receive(ack, 200));
  engine.Build(out, 1000, false);
  EXPECT_EQ(out.first, 8u);
}

TEST(Lockstep, RoundEndsAreComparedWhenBothAreKnown) {
  Lockstep red(RiderId::Red, 1), green(RiderId::Green, 1);
  red.NoteRoundEnd(0, 111, 3);
  red.NoteRoundEnd(1, 222, 2);
  green.NoteRoundEnd(0, 111, 0);
  Frames f;
  red.Build(f, 0, false);
  ASSERT_TRUE(green.Receive(f, 0));
  EXPECT_EQ(green.RoundAgreement(0), Lockstep::Agreement::Agree);
  EXPECT_EQ(green.RoundAgreement(1), Lockstep::Agreement::Pending);
  ASSERT_TRUE(green.PeerRoundEnd(1));
  EXPECT_EQ(green.PeerRoundEnd(1)->nextDelay, 2);
  green.NoteRoundEnd(1, 999, 0);
  EXPECT_EQ(green.RoundAgreement(1), Lockstep::Agreement::Differ);
}

// One game's round ends at frame 200 and its next starts at 230, where (as the joiner) it waits
// for the other side's end of that round. When the other game's round goes on to frame 600, the
// two wait for each other while their messages still come: the waiting side must find the games
// differ, never on a game that agrees, under delay and loss alike.
TEST(Lockstep, ARoundEndedOnOneSideOnlyIsADifferenceNotAWaitForEver) {
  const Condition conditions[] = {
      {"no delay", {0, 0, 0}},
      {"60 ms and 10% loss", {60, 15, 10}},
  };
  for (const Condition& c : conditions) {
    for (const bool agree : {true, false}) {
      MemoryLink link(c.link, 11);
      const int delay = ChooseDelay(2.0 * static_cast<double>(c.link.delayMillis + c.link.jitterMillis));
      Side red(RiderId::Red, link.Side(0), delay, 1), green(RiderId::Green, link.Side(1), delay, 2);
      red.roundEndAt = agree ? 200 : 600;
      green.roundEndAt = 200;
      green.awaitPeerRoundEndAt = 230;
      std::int64_t differAt = -1;
      for (std::int64_t t = 0; t < 15000; ++t) {
        red.Step(link.Now());
        green.Step(link.Now());
        if (differAt < 0 && green.engine.RoundAgreement(0) == Lockstep::Agreement::Differ) differAt = t;
        EXPECT_NE(red.engine.RoundAgreement(0), Lockstep::Agreement::Differ) << c.name;
        link.Advance(1);
      }
      if (agree) {
        EXPECT_EQ(differAt, -1) << c.name;
        EXPECT_EQ(green.engine.RoundAgreement(0), Lockstep::Agreement::Agree) << c.name;
        ExpectAgreement(red, green, c.name);
        EXPECT_GT(green.frame, 600u) << c.name;
      } else {
        // Red never reached its round's end: it waits at the frame green has not scheduled.
        EXPECT_LT(red.frame, 600u) << c.name;
        EXPECT_EQ(green.frame, 230u) << c.name;
        ASSERT_GE(differAt, 0) << c.name;
        // Found within a few round trips of red's wait, long before the 10 s of the wait's end.
        EXPECT_LT(differAt, 230 * kFrameMillis + 2000) << c.name;
      }
    }
  }
}

TEST(Lockstep, TheDelayCoversHalfTheRoundTripWithAMargin) {
  EXPECT_EQ(ChooseDelay(0), 2);
  EXPECT_EQ(ChooseDelay(50), 3);  // 20 +- 5 ms each way
  EXPECT_EQ(ChooseDelay(150), 6);
  EXPECT_EQ(ChooseDelay(360), 13);
  EXPECT_EQ(ChooseDelay(100000), kMaxDelayFrames);
}

// Two lockstep ends over the link, each sending a message with the clocks every `everyMillis`
// of its own (a side that waits, or is busy, holds the other's stamp that long before it echoes).
struct ClockPair {
  MemoryLink link;
  Lockstep red{RiderId::Red, 2}, green{RiderId::Green, 2};
  explicit ClockPair(MemoryLink::Conditions c) : link(c) {}
  void Run(std::int64_t millis, std::int64_t redEvery, std::int64_t greenEvery) {
    for (std::int64_t t = 0; t < millis; ++t) {
      const std::int64_t now = link.Now();
      for (int side = 0; side < 2; ++side) {
        Lockstep& engine = side == 0 ? red : green;
        TransportEvent event;
        while (link.Side(side).Next(event, 0)) {
          if (event.kind != TransportEvent::Kind::Received) continue;
          const std::optional<Message> m = Decode(event.data);
          ASSERT_TRUE(m);
          engine.Receive(m->frames, now);
        }
        if (now % (side == 0 ? redEvery : greenEvery) == 0) {
          Message m;
          m.kind = MessageKind::Frames;
          engine.Build(m.frames, now, true);
          std::vector<std::uint8_t> bytes;
          Encode(m, bytes);
          link.Side(side).Send(0, bytes, false);
        }
      }
      link.Advance(1);
    }
  }
};

TEST(Lockstep, TheRoundTripIsTheLinksWhateverTheStampWasHeldAndAfterAGap) {
  ClockPair pair({.delayMillis = 40});
  // Green holds Red's stamp up to 120 ms before it echoes it: the round trip stays 80 ms.
  pair.Run(3000, 15, 120);
  ASSERT_TRUE(pair.red.RecentRtt());
  EXPECT_NEAR(*pair.red.RecentRtt(), 80, 2);
  EXPECT_NEAR(*pair.green.RecentRtt(), 80, 2);

  // Two seconds with nothing through, then the link is back: the first stamps echoed after it
  // are old ones, which must not count as a round trip of about the gap.
  pair.link.SetDown(true);
  pair.Run(2000, 15, 15);
  pair.link.SetDown(false);
  pair.Run(300, 15, 15);
  EXPECT_NEAR(*pair.red.RecentRtt(), 80, 2);
  EXPECT_NEAR(*pair.green.RecentRtt(), 80, 2);
  EXPECT_EQ(ChooseDelay(*pair.red.RecentRtt()), 4) << "the delay after the gap is the link's";
}

// The side whose keys reach the other with the larger margin than the other's reach it runs
// ahead, and only it adds to its ticks.
TEST(Lockstep, OnlyTheSideAheadSlows) {
  const struct {
    const char* what;
    std::int64_t playedAfterArrival;  // how long after the other's frame came this side played it
    std::uint8_t ownMargin;           // what the other side says of this side's frames
    bool slows;
  } cases[] = {
      {"its keys come early there, the other's late here: ahead", 1, 20, true},
      {"its keys come late there, the other's early here: behind", 20, 1, false},
      {"alike within the tolerance", 10, 12, false},
  };
  for (const auto& c : cases) {
    Lockstep engine(RiderId::Red, 4);
    Frames in;
    in.first = 0;
    in.inputs.resize(1);
    in.hasClock = true;
    in.slack = c.ownMargin;
    ASSERT_TRUE(engine.Receive(in, 1000));
    engine.Schedule(0);
    engine.NoteTickPlayed(0, 1000 + c.playedAfterArrival, 0);
    EXPECT_EQ(engine.PhaseCorrectionMillis() > 0, c.slows) << c.what;
  }
}

// Datagrams forged with the other side's address, as a hostile user sends them to each side:
// random bodies at 2,000 a second, round ends that differ at 50 a second (plain, and sealed by a
// key guessed without the code), and each side's own earlier messages played back. Unsealed, the
// forged round end stops the match as a difference; sealed, every forged datagram is dropped
// and the match goes on with both sides agreeing on every key and on the round's end.
TEST(Lockstep, ForgedDatagramsAreDroppedWhenTheMessagesAreSealed) {
  for (const bool sealed : {false, true}) {
    SCOPED_TRACE(sealed ? "sealed" : "unsealed");
    MemoryLink link({20, 5, 2}, 13);
    const Nonce joinerNonce = FreshNonce(), hostNonce = FreshNonce();
    MatchSeal redSeal("K7QMZP", joinerNonce, hostNonce, true), greenSeal("K7QMZP", joinerNonce, hostNonce, false);
    MatchSeal guess("K7QMZQ", joinerNonce, hostNonce, false);
    const int delay = ChooseDelay(50);
    Side red(RiderId::Red, link.Side(0), delay, 1), green(RiderId::Green, link.Side(1), delay, 2);
    if (sealed) {
      red.seal = &redSeal;
      green.seal = &greenSeal;
    } else {
      red.trusting = green.trusting = true;
    }
    red.roundEndAt = green.roundEndAt = 200;
    green.awaitPeerRoundEndAt = 230;
    std::uint64_t random = 99;
    auto next = [&random] {
      random = random * 6364136223846793005ull + 1442695040888963407ull;
      return random >> 33;
    };
    bool differed = false;
    for (std::int64_t t = 0; t < 8000; ++t) {
      for (int to = 0; to < 2; ++to) {
        Transport& as = link.Side(1 - to);  // what is posted there arrives at `to` from the other's address
        for (int k = 0; k < 2; ++k) {
          std::vector<std::uint8_t> junk(1 + next() % 40);
          for (std::uint8_t& b : junk) b = static_cast<std::uint8_t>(next());
          if (k == 0 && junk.size() > 2) junk[0] = 0xB7, junk[1] = kProtocolVersion;
          as.Send(0, junk, false);
        }
        if (t % 20 == 0) {
          Message forged;
          forged.kind = MessageKind::Frames;
          forged.frames.roundEnds = {RoundEnd{0, 0xBAD, 0}};
          std::vector<std::uint8_t> bytes;
          if (t % 40 == 0) {
            guess.Seal(forged, bytes);
          } else {
            Encode(forged, bytes);
          }
          as.Send(0, bytes, false);
        }
        // The sender's own genuine messages, half a second late.
        const Side& sender = to == 0 ? green : red;
        if (t % 50 == 0 && sender.sentBytes.size() > 40) {
          as.Send(0, sender.sentBytes[sender.sentBytes.size() - 40], false);
        }
      }
      red.Step(link.Now());
      green.Step(link.Now());
      differed = differed || red.engine.RoundAgreement(0) == Lockstep::Agreement::Differ ||
                 green.engine.RoundAgreement(0) == Lockstep::Agreement::Differ;
      link.Advance(1);
    }
    if (!sealed) {
      // Unsealed, forged frames and round ends are taken as the other side's: the match stops,
      // as a difference or waiting on frames that never match.
      const std::optional<RoundEnd> taken = red.engine.PeerRoundEnd(0);
      EXPECT_TRUE(differed || (taken && taken->checksum != 1234)) << "a forged round end was believed";
      EXPECT_TRUE(differed || red.frame < 400 || green.frame < 400);
      continue;
    }
    EXPECT_FALSE(differed);
    EXPECT_EQ(red.engine.RoundAgreement(0), Lockstep::Agreement::Agree);
    EXPECT_EQ(green.engine.RoundAgreement(0), Lockstep::Agreement::Agree);
    ExpectAgreement(red, green, "forged");
    EXPECT_GT(green.frame, 400u);
    EXPECT_GT(red.dropped, 16000);
    EXPECT_GT(green.dropped, 16000);
  }
}

}  // namespace
}  // namespace zb::net
