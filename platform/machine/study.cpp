/*
 * Turns key events and the clock into a target frame, which the machine reads and runs to. Key
 * first updates the list of held keys and then, while studying, hands presses to Press, or through
 * it to TypedKey once G has opened an entry. Playing is kept as a due time, and StepIfDue moves
 * the target on when that time comes. After a move the status still names the old frame until
 * Holding is called.
 */
#include "platform/machine/study.h"

#include <algorithm>
#include <chrono>
#include <string_view>

#include "platform/base/screen.h"

namespace host::machine {

namespace {

// Compares addresses, so `key` must be the key table's own entry; a copy would not match.
bool Is(const base::PcKey& key, std::string_view name) {
  return &key == base::FindKey(name);
}

base::Clock::duration StepInterval(int speed_eighths) {
  const std::chrono::duration<double> seconds(static_cast<double>(backend::StudySpeedSteps) /
                                              (base::Mode13hRefreshHz * speed_eighths));
  return std::chrono::duration_cast<base::Clock::duration>(seconds);
}

}  // namespace

bool Study::Down(const base::PcKey& key) const {
  return std::find(down_.begin(), down_.end(), &key) != down_.end();
}

bool Study::Key(const base::PcKey& key, base::KeyAction action) {
  // Worked out before the list changes: once the key is added, a first press would look like a
  // repeat.
  const bool repeat = action != base::KeyAction::Release && Down(key);
  if (action == base::KeyAction::Release)
    std::erase(down_, &key);
  else if (!repeat)
    down_.push_back(&key);
  if (!active_) {
    if (!Is(key, "F2") || action == base::KeyAction::Release)
      return false;
    // F2 still held after it left study mode only repeats, so it is taken but does not begin study
    // mode again.
    asked_to_begin_ = asked_to_begin_ || !repeat;
    return true;
  }
  if (action != base::KeyAction::Release)
    Press(key, repeat);
  return true;
}

void Study::Begin(uint64_t frame) {
  active_ = true;
  asked_to_begin_ = false;
  target_ = std::clamp<uint64_t>(frame, 1, backend::LastStudyFrame);
  status_ = backend::StudyStatus{.frame = target_};
  next_step_.reset();
}

void Study::Holding() {
  status_.frame = target_;
}

void Study::Leave() {
  active_ = false;
  status_.typed.reset();
  status_.playing = false;
  next_step_.reset();
}

void Study::MoveBy(int64_t frames) {
  // Signed, so that going back past the start clamps instead of wrapping: 5 - 70 is -65, which
  // becomes 1.
  const int64_t moved = static_cast<int64_t>(target_) + frames;
  target_ = static_cast<uint64_t>(std::clamp<int64_t>(moved, 1, backend::LastStudyFrame));
}

void Study::Press(const base::PcKey& key, bool repeat) {
  if (status_.typed) {
    TypedKey(key, repeat);
    return;
  }
  const bool shift = Down(*base::FindKey("LShift")) || Down(*base::FindKey("RShift"));
  const int64_t step = shift ? StudyStepsOfShift : 1;
  if (Is(key, "Right")) {
    MoveBy(step);
  } else if (Is(key, "Left")) {
    MoveBy(-step);
  } else if (Is(key, "PageDown")) {
    MoveBy(StudyStepsOfPage);
  } else if (Is(key, "PageUp")) {
    MoveBy(-static_cast<int64_t>(StudyStepsOfPage));
  } else if (repeat) {
    return;  // the keys below act once per press
  } else if (Is(key, "Esc") || Is(key, "F2")) {
    Leave();
  } else if (Is(key, "Home")) {
    target_ = 1;
  } else if (Is(key, "G")) {
    status_.typed.emplace();
  } else if (Is(key, "Space")) {
    status_.playing = !status_.playing;
    if (status_.playing)
      next_step_ = base::Now() + StepInterval(status_.speed_eighths);
    else
      next_step_.reset();
  } else if (Is(key, "LeftBracket")) {
    // 1 / 2 is 0 in whole numbers; the bound keeps the speed at 1, as StepInterval divides by it.
    // A step already due keeps its time.
    status_.speed_eighths = std::max(status_.speed_eighths / 2, StudySlowestEighths);
  } else if (Is(key, "RightBracket")) {
    status_.speed_eighths = std::min(status_.speed_eighths * 2, StudyFastestEighths);
  }
}

// After G: digits, Backspace, and Enter to go to the frame typed; Esc gives up typing.
void Study::TypedKey(const base::PcKey& key, bool repeat) {
  std::string& typed = *status_.typed;
  if (key.plain >= '0' && key.plain <= '9') {
    // No leading zero and at most 9 digits, so a typed number is at least 1 and stoull cannot
    // overflow.
    if (typed.size() < StudyFrameDigits && !(typed.empty() && key.plain == '0'))
      typed.push_back(key.plain);
  } else if (Is(key, "Backspace")) {
    if (!typed.empty())
      typed.pop_back();
  } else if (repeat) {
    return;
  } else if (Is(key, "Enter") || Is(key, "KpEnter")) {
    if (!typed.empty())
      target_ = std::stoull(typed);
    status_.typed.reset();
  } else if (Is(key, "Esc")) {
    status_.typed.reset();
  }
}

std::optional<base::Clock::time_point> Study::NextStepDue() const {
  return next_step_;
}

void Study::StepIfDue(base::Clock::time_point now) {
  if (!next_step_ || now < *next_step_)
    return;
  MoveBy(1);
  // A step late by more than one interval is not made up for: the frames after it keep the pace.
  *next_step_ += StepInterval(status_.speed_eighths);
  // With an interval of 20 ms, a step due at 100 and taken at 105 puts the next at 120; taken at
  // 150, at 170.
  if (*next_step_ < now)
    *next_step_ = now + StepInterval(status_.speed_eighths);
}

}  // namespace host::machine
