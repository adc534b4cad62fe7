// Study mode's keys and the snapshots it keeps: where each key takes the frame to hold, and which
// snapshot a frame is run to from, within the bound.
#include "platform/machine/study.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine/snapshots.h"

namespace {

using host::machine::Snapshot;
using host::machine::Snapshots;
using host::machine::Study;

// "Left", "+LShift" (held), "-LShift" (let go), one after another.
void Type(Study& study, const std::string& keys) {
  std::istringstream words(keys);
  std::string word;
  while (words >> word) {
    const bool hold = word[0] == '+', let_go = word[0] == '-';
    const base::PcKey& key = *base::FindKey(hold || let_go ? word.substr(1) : word);
    EXPECT_TRUE(study.Key(key, let_go ? base::KeyAction::Release : base::KeyAction::Press));
    if (!hold && !let_go)
      study.Key(key, base::KeyAction::Release);
  }
}

TEST(StudyKeys, EachKeyMovesTheFrameToHoldAsItSays) {
  const struct {
    const char* keys;
    uint64_t target;
  } cases[] = {
      {"Right", 151},
      {"Left Left", 148},
      {"+LShift Right -LShift Right", 161},
      {"+RShift Left", 140},
      {"PageDown PageUp PageUp", 80},
      {"Home Left", 1},
      {"G 6 3 3 Enter", 633},
      {"G 6 Backspace 7 Enter", 7},
      {"G 0 4 Enter", 4},  // no leading zero
      {"G 5 Esc", 150},    // typing given up, still studying
      {"G Enter Right", 151},
      {"G Right 2 Enter", 2},  // other keys wait while a number is typed
  };
  for (const auto& c : cases) {
    Study study;
    study.Begin(150);
    Type(study, c.keys);
    EXPECT_EQ(study.target(), c.target) << c.keys;
    EXPECT_TRUE(study.active()) << c.keys;
    EXPECT_FALSE(study.status().typed) << c.keys;
  }
}

TEST(StudyKeys, PlayingAndItsSpeedWithinBounds) {
  Study study;
  study.Begin(10);
  Type(study, "Space");
  EXPECT_TRUE(study.status().playing);
  EXPECT_TRUE(study.NextStepDue());
  Type(study, "RightBracket RightBracket RightBracket RightBracket");
  EXPECT_EQ(study.status().speed_eighths, host::machine::StudyFastestEighths);
  for (int i = 0; i < 8; ++i)
    Type(study, "LeftBracket");
  EXPECT_EQ(study.status().speed_eighths, host::machine::StudySlowestEighths);
  study.StepIfDue(*study.NextStepDue());
  EXPECT_EQ(study.target(), 11u);
  Type(study, "Space");
  EXPECT_FALSE(study.NextStepDue());
}

TEST(StudyKeys, F2BeginsItOnceAndF2OrEscLeaveIt) {
  for (const char* leave : {"F2", "Esc"}) {
    Study study;
    const base::PcKey& f2 = *base::FindKey("F2");
    EXPECT_FALSE(study.Key(*base::FindKey("A"), base::KeyAction::Press));  // the program's
    EXPECT_TRUE(study.Key(f2, base::KeyAction::Press));
    EXPECT_TRUE(study.AskedToBegin());
    study.Begin(42);
    EXPECT_TRUE(study.Key(f2, base::KeyAction::Press));  // held down: an auto-repeat
    EXPECT_TRUE(study.active());
    study.Key(f2, base::KeyAction::Release);
    Type(study, leave);
    EXPECT_FALSE(study.active()) << leave;
  }
}

std::unique_ptr<const Snapshot> At(uint64_t frame, uint8_t content) {
  return std::make_unique<const Snapshot>(
      Snapshot{.frame = frame, .program = std::vector<std::byte>(16, std::byte{content})});
}

// A run kept from frame 1 to `last` as the machine keeps it, each frame's content its own.
Snapshots KeptTo(uint64_t last) {
  Snapshots kept;
  for (uint64_t frame = 1; frame <= last; ++frame) {
    if (kept.Wanted(frame, false))
      kept.Keep(At(frame, static_cast<uint8_t>(frame)));
  }
  return kept;
}

TEST(Snapshots, AFrameIsRunToFromTheNearestBeforeItWithinTheBound) {
  const Snapshots kept = KeptTo(100000);
  EXPECT_EQ(kept.AtOrBefore(1)->frame, 1u);
  EXPECT_EQ(kept.AtOrBefore(63)->frame, 1u);         // the spread ones were thinned out down there
  EXPECT_EQ(kept.AtOrBefore(99999)->frame, 99992u);  // the latest of every 8th
  // Spread at a spacing that keeps their count within its bound.
  const uint64_t spacing = kept.coarse_spacing();
  EXPECT_EQ(spacing, 4096u);
  EXPECT_EQ(kept.AtOrBefore(50000)->frame, 50000 / spacing * spacing);
  const std::size_t most = host::machine::CoarseCount + host::machine::FineCount;
  EXPECT_LE(kept.bytes(), most * At(1, 0)->bytes());
}

TEST(Snapshots, ARunThatComesBackToAStateRepeatsAndForgettingEndsIt) {
  Snapshots kept;
  kept.Keep(At(1, 0));
  for (uint64_t frame = 8; frame <= 64; frame += 8)
    kept.Keep(At(frame, frame >= 40 ? uint8_t{7} : static_cast<uint8_t>(frame)));
  EXPECT_EQ(kept.Repeated(39), 39u);
  EXPECT_EQ(kept.Repeated(40), 40u);
  EXPECT_EQ(kept.Repeated(70001), 40 + (70001 - 40) % 8);
  kept.ForgetAfter(44);
  EXPECT_EQ(kept.Repeated(70001), 70001u);
  EXPECT_EQ(kept.AtOrBefore(70001)->frame, 40u);
  // A key between two alike is no repeat.
  kept.Keep(At(48, 7));
  kept.KeyReached();
  kept.Keep(At(56, 7));
  EXPECT_EQ(kept.Repeated(70001), 70001u);
}

}  // namespace
