// FLOW_SPEED on a clock the test moves: the pacer's due times, and the machine's polls waiting
// for them, held by Pause and ended by a stop.
#include "platform/machine/pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

#include "manual_clock.h"
#include "platform/base/keys.h"
#include "platform/machine/machine.h"
#include "platform/machine/testing.h"
#include "platform/pc/pc.h"
#include "platform/settings/settings.h"

namespace {

using namespace std::chrono_literals;
using flowtest::ManualClock;

TEST(Pacer, SpacesPollsFromTheFirstWithoutDriftHeldByPauseUntilStopped) {
  ManualClock clock;
  host::machine::Pacer pacer(70.0);
  EXPECT_FALSE(pacer.DueTime(1));
  const base::Clock::time_point start = clock.Now();
  // However late the polls between come, poll N is due (N - 1) / 70 s after poll 1.
  clock.Advance(5s);
  EXPECT_EQ(pacer.DueTime(8), start + 100ms);
  EXPECT_EQ(pacer.DueTime(70 * 3600 + 1), start + 1h);
  pacer.Hold(2s);
  EXPECT_EQ(pacer.DueTime(8), start + 2100ms);
  pacer.Stop();
  EXPECT_FALSE(pacer.DueTime(9));
}

TEST(Pacer, PacesNothingWithoutASpeed) {
  ManualClock clock;
  host::machine::Pacer pacer;
  EXPECT_FALSE(pacer.DueTime(1));
  EXPECT_FALSE(pacer.DueTime(2));
}

// A host whose waits move the test's clock: to the deadline, or for a wait with none (Pause), on
// by `hold` and then a key press.
class ClockedHost final : public host::backend::Backend {
 public:
  ClockedHost(ManualClock& clock, base::Clock::duration hold)
      : events_(host::machine::TheMachine().Events()), clock_(clock), hold_(hold) {}

  void Pump() override {
    if (stop_asked) {
      stop_asked = false;
      events_.StopAsked();
    }
  }
  bool ShowIfDue(const host::backend::ScreenState&) override { return false; }
  void WaitUntil(const host::backend::ScreenState&,
                 std::optional<base::Clock::time_point> deadline) override {
    if (deadline) {
      clock_.AdvanceTo(*deadline);
      return;
    }
    clock_.Advance(hold_);
    events_.HostKey(*base::FindKey("Enter"), base::KeyAction::Press);
  }
  void Close() override {}

  bool stop_asked = false;

 private:
  host::backend::HostEvents& events_;
  ManualClock& clock_;
  const base::Clock::duration hold_;
};

// A back end with live keys, paced at 70 frames a second when no speed is given.
constexpr host::machine::BackendTraits ClockedHostIs{.automatic = false,
                                                     .live_keys = true,
                                                     .into_other_window = false,
                                                     .shows = host::settings::Shown::Anything,
                                                     .default_speed = 70.0};

class MachinePacing : public ::testing::Test {
 protected:
  void SetUp() override { host::machine::testing::ResetMachine(); }

  // Starts a run at `speed` (none: the host's own), the first poll done.
  ClockedHost& Start(std::optional<double> speed) {
    host::machine::Plan plan;
    plan.settings.speed = speed;
    plan.settings.speed_given = speed.has_value();
    auto host = std::make_unique<ClockedHost>(clock, 3s);
    ClockedHost& started = *host;
    host::machine::TheMachine().Start(program, plan, {std::move(host), &ClockedHostIs});
    Poll();
    start = clock.Now();
    return started;
  }
  static void Poll() { pc::InPort(pc::KeyboardDataPort); }
  // Milliseconds since the first poll on the test's clock.
  double Elapsed() const {
    return std::chrono::duration<double, std::milli>(clock.Now() - start).count();
  }

  ManualClock clock;
  const pc::Program program{.name = "test",
                            .summary = "",
                            .ending = "",
                            .interrupts = pc::InterruptsAtEntry::Enabled,
                            .entry = nullptr};
  base::Clock::time_point start;
};

TEST_F(MachinePacing, EachPollReturnsWhenDueAndLatePollsCatchUpWithoutWaiting) {
  Start(20.0);
  Poll();
  EXPECT_EQ(Elapsed(), 50);
  clock.Advance(200ms);  // the program took four frames' time
  for (int poll = 3; poll <= 6; ++poll) {
    Poll();  // due at 100, 150, 200 and 250 ms
    EXPECT_EQ(Elapsed(), 250) << "poll " << poll;
  }
  Poll();
  EXPECT_EQ(Elapsed(), 300);  // on the time counted from the first poll
}

TEST_F(MachinePacing, TheHostsDefaultSpeedPacesWhenNoneIsGiven) {
  Start(std::nullopt);
  for (int poll = 2; poll <= 71; ++poll)
    Poll();
  EXPECT_EQ(Elapsed(), 1000);
}

TEST_F(MachinePacing, TheTimeHeldByPauseMovesTheLaterPolls) {
  Start(10.0);
  Poll();
  EXPECT_EQ(Elapsed(), 100);
  host::machine::TheMachine().Key(*base::FindKey("Pause"), base::KeyAction::Press);
  Poll();  // due at 200 ms, then held 3 s until the host's key
  EXPECT_EQ(Elapsed(), 3200);
  Poll();
  EXPECT_EQ(Elapsed(), 3300);
}

TEST_F(MachinePacing, AStopEndsThePacingAtOnce) {
  ClockedHost& host = Start(1.0);
  Poll();
  EXPECT_EQ(Elapsed(), 1000);
  host.stop_asked = true;
  for (int poll = 0; poll < 5; ++poll)
    Poll();
  EXPECT_EQ(Elapsed(), 2000);  // the poll that took the stop waited; none after it
}

}  // namespace
