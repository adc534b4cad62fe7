#include <string>

#include "platform/backend/backend.h"

namespace host::backend {

namespace {

std::string SpeedText(int speed_eighths) {
  if (speed_eighths < StudySpeedSteps)
    return "1/" + std::to_string(StudySpeedSteps / speed_eighths) + "x";
  return std::to_string(speed_eighths / StudySpeedSteps) + "x";
}

}  // namespace

std::string HeldNote(const ScreenState& state) {
  if (state.study == nullptr)
    return state.paused ? "paused" : "";
  const StudyStatus& study = *state.study;
  std::string status = "frame " + std::to_string(study.frame) + " (study";
  if (study.playing)
    status += ", playing at " + SpeedText(study.speed_eighths);
  status += ")";
  if (study.typed)
    status += " - go to frame " + *study.typed + "_";
  return status;
}

}  // namespace host::backend
