// Study mode's keys and where they take the run: the frame to hold next, playing and its speed.
// The machine runs the program on, unseen, to the frame asked for (from a snapshot when it lies
// behind), holds it there and shows it; no key of a person studying ever reaches the program.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/backend/study.h"
#include "platform/base/clock.h"
#include "platform/base/keys.h"

namespace host::machine {

inline constexpr uint64_t StudyStepsOfShift = 10;   // Shift+Right, Shift+Left
inline constexpr uint64_t StudyStepsOfPage = 70;    // PageDown, PageUp: a second
inline constexpr std::size_t StudyFrameDigits = 9;  // G and up to this many, for LastStudyFrame
inline constexpr int StudySlowestEighths = 1;       // [ halves the speed down to 70/8 a second
inline constexpr int StudyFastestEighths = 64;      // ] doubles it up to 8 x 70
// How far study mode runs ahead while it holds a frame, so that a seek up to it is quick.
inline constexpr uint64_t StudyHorizon = 70000;
// While running ahead, how often it hears the host, in frames; how long a frame is held, with
// nothing asked, before it runs ahead, so that the frame is on the display first; and how long
// a turn of running ahead lasts before it goes back to the frame held for that while again.
inline constexpr uint64_t ExploringHearsEvery = 64;
inline constexpr std::chrono::milliseconds ExploringAfter{50};
inline constexpr std::chrono::milliseconds ExploringTurn{200};
// How often a run to a frame asked for hears the host, in frames: only a long one does.
inline constexpr uint64_t SeekHearsEvery = 4096;

// The keys as --help lists them.
struct StudyKeyHelp {
  const char* keys;
  const char* does;
};
inline constexpr StudyKeyHelp StudyKeys[] = {
    {"Right, Left", "a frame on, a frame back"},
    {"Shift+Right, Shift+Left", "ten frames on, back"},
    {"PageDown, PageUp", "70 frames (a second) on, back"},
    {"Home", "frame 1"},
    {"G, digits, Enter", "the frame typed"},
    {"Space", "plays on, holds again"},
    {"[, ]", "while playing: half, double the speed, 1/8 to 8 times 70 frames a second"},
    {"F2, Esc", "leave study mode: the program runs on from the frame shown"},
    {"Alt+arrows",
     "in the terminal: a cursor on the picture, a pixel a press (ten with Shift); "
     "the last line says the frame held and why that pixel has its value"},
    {"the pointer (window)", "over a pixel: why it has its value"},
    {"O (window)",
     "the next overlay: heights, neighbour count, changed cells, sparks (flow16), none"},
    {"V (window)", "split view on, off: a divider the mouse drags"},
    {"L (window)", "the look right of the divider"},
};

class Study {
 public:
  // Every key a person presses or lets go. True when it is study mode's: every key while
  // studying, and F2, which asks for study mode (AskedToBegin), outside it.
  bool Key(const base::PcKey& key, base::KeyAction action);

  bool AskedToBegin() const { return asked_to_begin_; }
  // Studying from the poll of `frame`, held there (--study=N: from the start, to be held at N).
  void Begin(uint64_t frame);
  bool active() const { return active_; }

  // The frame to hold next, the one shown once the machine has run to it.
  uint64_t target() const { return target_; }
  // The machine holds the target frame now, and shows it.
  void Holding();
  const backend::StudyStatus& status() const { return status_; }

  // Playing: when the next frame is due; none while held still.
  std::optional<base::Clock::time_point> NextStepDue() const;
  // Playing and the next frame is due at `now`: the target moves on by one.
  void StepIfDue(base::Clock::time_point now);

  // Esc or F2 again, or the run asked to stop: the program runs on from the frame shown.
  void Leave();
  // The host will send no release of the keys held now (its window lost the focus).
  void LetGo() { down_.clear(); }

 private:
  bool Down(const base::PcKey& key) const;
  void Press(const base::PcKey& key, bool repeat);
  void MoveBy(int64_t frames);
  void TypedKey(const base::PcKey& key, bool repeat);

  bool active_ = false;
  bool asked_to_begin_ = false;
  uint64_t target_ = 1;
  backend::StudyStatus status_;
  std::optional<base::Clock::time_point> next_step_;
  std::vector<const base::PcKey*> down_;  // so that an auto-repeat is told from a press
};

}  // namespace host::machine
