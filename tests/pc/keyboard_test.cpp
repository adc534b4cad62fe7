#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/keys.h"
#include "platform/machine/machine.h"
#include "platform/machine/testing.h"
#include "platform/pc/bios_keyboard.h"
#include "platform/pc/pc.h"
#include "platform/settings/key_script.h"
#include "platform/settings/settings.h"

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { host::machine::testing::ResetMachine(); }

  static void Press(const char* name) {
    host::machine::TheMachine().Key(*base::FindKey(name), base::KeyAction::Press);
  }
  static void Release(const char* name) {
    host::machine::TheMachine().Key(*base::FindKey(name), base::KeyAction::Release);
  }
  static void Tap(const char* name) {
    Press(name);
    Release(name);
  }
  static uint8_t Port60() { return host::machine::TheMachine().devices().keyboard.port60(); }
  static std::vector<uint16_t> Buffer() {
    return host::machine::TheMachine().devices().bios.Keystrokes();
  }
};

TEST_F(KeyboardTest, Port60ShowsThePressAndThenTheReleaseOfEsc) {
  Press("Esc");
  EXPECT_EQ(Port60(), 0x01);
  Press("Esc");  // auto-repeat
  EXPECT_EQ(Port60(), 0x01);
  Release("Esc");
  EXPECT_EQ(Port60(), 0x81);
  EXPECT_EQ(Buffer(), (std::vector<uint16_t>{0x011B, 0x011B}));
}

TEST_F(KeyboardTest, TheBufferHoldsFifteenKeystrokesInOrderAndDropsTheSixteenth) {
  const char* keys[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O"};
  for (const char* key : keys)
    Tap(key);
  Tap("P");
  const std::vector<uint16_t> buffer = Buffer();
  ASSERT_EQ(buffer.size(), 15u);
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    const base::PcKey& key = *base::FindKey(keys[i]);
    EXPECT_EQ(buffer[i], key.make << 8 | static_cast<uint8_t>(key.plain)) << keys[i];
  }
  // Function 0 takes the oldest; then there is room again.
  EXPECT_EQ(pc::BiosReadKey(), 0x1E61);
  Tap("Q");
  EXPECT_EQ(Buffer().back(), 0x1071);
  EXPECT_EQ(Buffer().size(), 15u);
}

TEST_F(KeyboardTest, HeadAndTailWordsStayInsideTheBufferAsItWrapsAround) {
  for (int round = 0; round < 40; ++round) {
    Tap("Space");
    const uint16_t head = pc::ReadBiosDataWord(pc::BiosKeyboardHeadOffset);
    const uint16_t tail = pc::ReadBiosDataWord(pc::BiosKeyboardTailOffset);
    for (uint16_t pointer : {head, tail}) {
      ASSERT_GE(pointer, pc::BiosBufferFirst);
      ASSERT_LE(pointer, pc::BiosBufferEnd - 2);
    }
    ASSERT_EQ(pc::BiosReadKey(), 0x3920);
  }
  EXPECT_EQ(pc::ReadBiosDataWord(pc::BiosKeyboardHeadOffset),
            pc::ReadBiosDataWord(pc::BiosKeyboardTailOffset));
}

TEST_F(KeyboardTest, AnExtendedKeySendsE0FirstAndItsShiftBytesDoNotShift) {
  EXPECT_EQ(base::Set1Bytes(*base::FindKey("Up"), base::KeyAction::Press),
            (std::vector<uint8_t>{0xE0, 0x48}));
  EXPECT_EQ(base::Set1Bytes(*base::FindKey("Up"), base::KeyAction::Release),
            (std::vector<uint8_t>{0xE0, 0xC8}));
  Tap("Up");
  EXPECT_EQ(Port60(), 0xC8);
  Tap("KpEnter");
  EXPECT_EQ(Buffer(), (std::vector<uint16_t>{0x4800, 0x1C0D}));
}

TEST_F(KeyboardTest, BreakCodesAndModifierKeysNeverEnterTheBuffer) {
  Release("A");  // a break code with no press before it, as after a focus change
  Tap("LShift");
  Tap("LCtrl");
  Tap("CapsLock");
  Tap("CapsLock");
  EXPECT_TRUE(Buffer().empty());
  EXPECT_EQ(Port60(), 0xBA);
}

TEST_F(KeyboardTest, ShiftAndCapsLockGiveUpperCaseCharacters) {
  Press("LShift");
  Tap("A");
  Tap("1");
  Release("LShift");
  Tap("A");
  Tap("CapsLock");
  Tap("B");
  Press("RShift");
  Tap("B");
  Release("RShift");
  EXPECT_EQ(Buffer(), (std::vector<uint16_t>{0x1E41, 0x0221, 0x1E61, 0x3042, 0x3062}));
}

struct LockAndAddedKeyCase {
  const char* events;  // as in a key script entry
  std::vector<uint16_t> buffer;
  bool held;  // by Pause
};

TEST_F(KeyboardTest, LockKeysToggleAndTheAddedKeysStoreWhatAPcStores) {
  const LockAndAddedKeyCase cases[] = {
      {"NumLock ScrollLock", {}, false},
      {"Kp7 KpPeriod", {0x4700, 0x5300}, false},
      {"NumLock Kp7 KpPeriod Kp0", {0x4737, 0x532E, 0x5230}, false},
      {"NumLock +LShift Kp7 -LShift", {0x4700}, false},
      {"+RShift Kp9 -RShift", {0x4939}, false},
      {"NumLock NumLock Kp1", {0x4F00}, false},
      {"+NumLock +NumLock -NumLock Kp1", {0x4F31}, false},  // a repeat does not toggle again
      {"NumLock KpMinus KpPlus KpMultiply", {0x4A2D, 0x4E2B, 0x372A}, false},
      {"NumLock Home Up", {0x4700, 0x4800}, false},  // the keys beside the pad do not follow it
      {"ScrollLock A", {0x1E61}, false},
      {"PrintScreen", {}, false},
      {"+LShift PrintScreen A -LShift",
       {0x1E41},
       false},  // its wrapping shift bytes do not unshift
      {"LWin RWin Menu", {0x5B00, 0x5C00, 0x5D00}, false},
      {"IsoBackslash +LShift IsoBackslash -LShift", {0x565C, 0x567C}, false},
      {"Pause", {}, true},
      {"Pause A B", {0x3062}, false},  // the key that ends the hold is not stored
      {"Pause LShift NumLock ScrollLock", {}, true},
      {"Pause NumLock A Kp7", {0x4737}, false},
      {"+Pause -Pause +Pause", {}, true},
      // Pause's own bytes touch neither NumLock nor Ctrl.
      {"Pause A Kp7", {0x4700}, false},
      {"+LCtrl Pause A B -LCtrl", {0x3002}, false},
  };
  for (const LockAndAddedKeyCase& c : cases) {
    host::machine::testing::ResetMachine();
    const host::settings::KeyScript script =
        host::settings::ParseKeyScript(std::string("0:") + c.events);
    for (const host::settings::ScriptEvent& event : script.at(0).events)
      host::machine::TheMachine().Key(*event.key, event.action);
    EXPECT_EQ(Buffer(), c.buffer) << c.events;
    EXPECT_EQ(host::machine::TheMachine().devices().bios.Held(), c.held) << c.events;
  }
}

TEST_F(KeyboardTest, KeysWaitInTheKeyboardWhileInterruptsAreDisabled) {
  pc::Devices& devices = host::machine::TheMachine().devices();
  devices.keyboard.SetInterruptsEnabled(false, devices.bios);
  Tap("Esc");
  EXPECT_EQ(Port60(), 0x00);
  EXPECT_TRUE(Buffer().empty());
  pc::EnableInterrupts();
  EXPECT_EQ(Port60(), 0x81);
  EXPECT_EQ(Buffer(), (std::vector<uint16_t>{0x011B}));
}

TEST_F(KeyboardTest, TheHostsKeysLostReleasesEachHeldKeyOnceAndLaterReleasesAreDropped) {
  host::backend::HostEvents& host = host::machine::TheMachine().Events();
  const base::PcKey& shift = *base::FindKey("LShift");
  const base::PcKey& a = *base::FindKey("A");
  host.HostKey(shift, base::KeyAction::Press);
  host.HostKey(a, base::KeyAction::Press);
  host.HostKey(a, base::KeyAction::Press);  // auto-repeat
  host.KeysLost();
  EXPECT_EQ(Port60(), 0xAA);                  // A's release, then LShift's, the first pressed
  host.HostKey(a, base::KeyAction::Release);  // the window's own release, after focus came back
  host.HostKey(shift, base::KeyAction::Release);
  host.KeysLost();
  EXPECT_EQ(Port60(), 0xAA);
  host.HostKey(a, base::KeyAction::Press);
  EXPECT_EQ(Buffer(), (std::vector<uint16_t>{0x1E41, 0x1E41, 0x1E61}));  // Shift was let go
  Release("A");
  Release("A");  // the key script's release of a key not held is sent, as a keyboard can
  EXPECT_EQ(Port60(), 0x9E);
}

// A host that asks for a stop at one poll and sends a key of its own at every poll, as a window
// manager's Alt+F4 brings the Alt release with the close.
class StoppingHost final : public host::backend::Backend {
 public:
  StoppingHost(uint64_t stop_at, const char* other_key)
      : events_(host::machine::TheMachine().Events()), stop_at_(stop_at), other_(other_key) {}

  void Pump() override {
    if (++pumps_ == stop_at_)
      events_.StopAsked();
    // Pressed first, as the machine passes on only the release of a key held.
    events_.HostKey(*base::FindKey(other_), base::KeyAction::Press);
    events_.HostKey(*base::FindKey(other_), base::KeyAction::Release);
  }
  bool ShowIfDue(const host::backend::ScreenState&) override { return false; }
  void WaitUntil(const host::backend::ScreenState&,
                 std::optional<base::Clock::time_point>) override {}
  void Close() override {}

 private:
  host::backend::HostEvents& events_;
  uint64_t pumps_ = 0;
  const uint64_t stop_at_;
  const char* other_;
};

// A back end with live keys, at the host's own pace.
constexpr host::machine::BackendTraits StoppingHostIs{.automatic = false,
                                                      .live_keys = true,
                                                      .into_other_window = false,
                                                      .shows = host::settings::Shown::Anything,
                                                      .default_speed = std::nullopt};

TEST_F(KeyboardTest, TheStopsEscReleaseIsWhatAPollReadsWhateverElseTheHostSends) {
  const pc::Program program{.name = "test",
                            .summary = "",
                            .ending = "",
                            .interrupts = pc::InterruptsAtEntry::Enabled,
                            .entry = nullptr};
  for (const bool reads_the_bios : {false, true}) {
    // Keys that give no keystroke, so that the BIOS buffer holds only the stop's.
    for (const char* other : {"LAlt", "LShift"}) {
      SCOPED_TRACE(std::string(other) + (reads_the_bios ? ", the Esc taken from the BIOS" : ""));
      host::machine::TheMachine().Start(
          program, host::machine::Plan{},
          {std::make_unique<StoppingHost>(3, other), &StoppingHostIs});
      std::vector<uint8_t> reads;
      for (int poll = 0; poll < 6; ++poll) {
        reads.push_back(pc::InPort(pc::KeyboardDataPort));
        // Taking the keystroke at the poll that read the press serves the host again before the
        // next poll: the release still waits for a poll of its own.
        if (reads_the_bios && reads.back() == 0x01) {
          EXPECT_EQ(pc::BiosReadKey(), 0x011B);
        }
      }
      const uint8_t other_break = base::FindKey(other)->make | 0x80;
      // Poll 3 ends on the Esc press, poll 4 on its release; the host's keys come before each.
      EXPECT_EQ(reads, (std::vector<uint8_t>{other_break, other_break, 0x01, 0x81, other_break,
                                             other_break}));
      EXPECT_EQ(Buffer(), reads_the_bios ? std::vector<uint16_t>{} : std::vector<uint16_t>{0x011B});
    }
  }
}

}  // namespace
