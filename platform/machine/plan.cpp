/*
 * Turns the settings as read into a plan, or throws with the message for the first one that cannot
 * stand. The key script is read first because a later check asks whether there are keys at all.
 * The back end is then chosen, screensaver mode may change both it and the settings, and the
 * refusals judge the result. Throughout, a null back end stands for auto.
 */
#include "platform/machine/plan.h"

#include <algorithm>
#include <string>

#include "platform/base/quoted.h"
#include "platform/machine/private/key_script_file.h"
#include "platform/machine/private/output_plan.h"

namespace host::machine {

namespace {

using settings::SettingError;
using settings::Settings;
using settings::Shown;

// What a back end shows, as a message says a setting needs it.
std::string_view ShownWords(Shown shown) {
  // With no default case, a compiler that warns of unhandled enumerators points here when Shown
  // grows. Anything, or a value outside the enum, falls to the return below.
  switch (shown) {
    case Shown::Picture:
      return "a picture";
    case Shown::ScaledPicture:
      return "a picture scaled to the host's pixels";
    case Shown::OwnWindow:
      return "a window of its own";
    case Shown::TerminalCells:
      return "character cells in the terminal's colours";
    case Shown::Anything:
      break;
  }
  return "anything";
}

// "auto, window, terminal or headless", as FLOW_VIDEO takes them.
std::string VideoWords(std::span<const BackendRow> backends) {
  std::string text = "auto";
  // The last name follows " or " and the others a comma, so a lone window row gives "auto or
  // window".
  for (std::size_t i = 0; i < backends.size(); ++i)
    text += (i + 1 == backends.size() ? " or " : ", ") + std::string(backends[i].name);
  return text;
}

// FLOW_VIDEO as it was given ("--video=headless"), or auto.
std::string VideoAsGiven(const Settings& settings) {
  const settings::NamedValue* video = settings.Given("FLOW_VIDEO");
  return video == nullptr ? "FLOW_VIDEO=auto" : video->name + "=" + video->value;
}

// Null means auto, which leaves the choice to opening. A name is looked up in this build's own
// table, so the same name may be accepted by one build and refused by another.
const BackendRow* ChosenBackend(const Settings& settings, std::span<const BackendRow> backends) {
  if (!settings.video)
    return nullptr;
  const BackendRow* row = BackendNamed(backends, *settings.video);
  if (row == nullptr) {
    // Dereferenced unchecked: settings.video may be set only when FLOW_VIDEO was given.
    const settings::NamedValue& video = *settings.Given("FLOW_VIDEO");
    throw SettingError(video.name + " must be " + VideoWords(backends) + ", not " +
                       base::Quoted(video.value));
  }
  return row;
}

// Screensaver mode: into a window another program made, again and again.
void PlanScreensaver(Settings& settings, const BackendRow*& backend,
                     std::span<const BackendRow> backends) {
  if (!settings.view.IntoOtherWindow())
    return;
  // Messages blame the setting that asked for the window; with both set, FLOW_ROOT is the one
  // named.
  const std::string_view named =
      settings.NameOf(settings.view.root ? "FLOW_ROOT" : "FLOW_WINDOW_ID");
  // Auto passes here and is narrowed to a fitting row at the end.
  if (backend != nullptr && !backend->is.into_other_window) {
    throw SettingError(std::string(named) + " draws into an X window, so it cannot go with " +
                       VideoAsGiven(settings) + "; leave that out or make it window");
  }
  // Only a loop given as off is refused; one not given at all is simply turned on below.
  if (const settings::NamedValue* loop = settings.Given("FLOW_LOOP"); loop && !settings.loop) {
    throw SettingError(std::string(named) +
                       " starts the program again whenever its picture settles, so it cannot go "
                       "with " +
                       loop->name + "=" + loop->value + "; leave that out");
  }
  // A screensaver's picture never stands still for long, and fills the screen.
  settings.loop = true;
  // Fit is a default only, so a scaling that was given stands.
  if (settings.Given("FLOW_SCALING") == nullptr)
    settings.view.scaling = backend::Scaling::Fit;
  // Settles auto on the first row able to draw into another window, so the later checks judge that
  // row alone. `backend` is a reference, so PlanRun sees the choice; with no such row it stays
  // null.
  if (backend == nullptr) {
    const auto row = std::find_if(backends.begin(), backends.end(),
                                  [](const BackendRow& r) { return r.is.into_other_window; });
    if (row != backends.end())
      backend = &*row;
  }
}

// Each setting given that cannot act with this program and back end.
void RefuseWhatCannotAct(const Settings& settings, const pc::Program& program,
                         const BackendRow* backend, std::span<const BackendRow> backends) {
  for (const settings::SettingInfo& setting : settings::AllSettings()) {
    if (settings.Given(setting.variable) == nullptr)
      continue;
    const std::string name(settings.NameOf(setting.variable));
    if (setting.dos_memory_only && !program.uses_dos_memory) {
      throw SettingError(name + " cannot act in " + program.name +
                         ", which takes no memory from DOS; leave it out");
    }
    // With auto, whichever back end opens: it acts if one of those tried can show what it needs.
    const bool shown = std::any_of(backends.begin(), backends.end(), [&](const BackendRow& row) {
      // A chosen back end is matched by address, so `backend` must point into `backends`; a copy
      // of the row would match nothing and every given setting would be refused.
      return (backend != nullptr ? &row == backend : row.is.automatic) &&
             settings::Includes(row.is.shows, setting.needs);
    });
    if (!shown) {
      throw SettingError(name + " acts on " + std::string(ShownWords(setting.needs)) + ", which " +
                         VideoAsGiven(settings) + " does not show; leave it out");
    }
  }
}

// Settings that would do nothing, or a run that could never end.
void RefuseWhatDoesNothing(const Settings& settings, const BackendRow* backend) {
  if (const settings::NamedValue* frames = settings.Given("FLOW_CAPTURE_FRAMES");
      frames && !settings.capture_folder) {
    throw SettingError(frames->name +
                       " chooses frames to capture but nothing captures them; give a folder "
                       "with --capture=FOLDER or FLOW_CAPTURE");
  }
  if (const settings::NamedValue* size = settings.Given("FLOW_RECORD_SIZE");
      size && !settings.record_path) {
    throw SettingError(size->name +
                       " sizes a recording but nothing is recorded; give a file with "
                       "--record=FILE or FLOW_RECORD");
  }
  // Judged after screensaver mode has turned the loop on, so a bound given there without --loop is
  // accepted.
  if (const settings::NamedValue* bound = settings.Given("FLOW_LOOP_BOUND");
      bound && !settings.loop) {
    throw SettingError(bound->name +
                       " bounds a cycle of --loop, which is off; give --loop or FLOW_LOOP=yes "
                       "too, or leave it out");
  }
  // Under auto the back end is not yet known, so only drawing into another window refuses study
  // mode here.
  if (const settings::NamedValue* study = settings.Given("FLOW_STUDY");
      study &&
      (settings.view.IntoOtherWindow() || (backend != nullptr && !backend->is.live_keys))) {
    throw SettingError(
        study->name + " holds the program for a person to step through with keys, which " +
        (settings.view.IntoOtherWindow() ? std::string("a screensaver")
                                         : "a " + std::string(backend->name) + " run") +
        " does not read; leave it out, or study in a window or the terminal");
  }
  // Keys read from a script file count, since they are already in settings.keys. Auto is not
  // refused, having no row to ask.
  if (backend != nullptr && !backend->is.live_keys && settings.keys.empty()) {
    throw SettingError("a " + std::string(backend->name) +
                       " run has no keys but a key script's, so with none it could never end; "
                       "give one such as --keys=100:Esc or FLOW_KEYS=100:Esc");
  }
}

}  // namespace

// Takes its own copy of the settings, because the key script and screensaver mode write to it.
Plan PlanRun(Settings settings, const pc::Program& program, std::span<const BackendRow> backends) {
  if (settings.keys_file) {
    const std::string_view name = settings.NameOf("FLOW_KEYS");
    settings.keys = settings::ParseKeysSetting(name, ReadKeyScriptFile(name, *settings.keys_file),
                                               *settings.keys_file);
  }
  // Comes before the back end is looked at, so when an output and FLOW_VIDEO are both wrong, the
  // output's error is the one reported.
  outputs::OutputPlaces outputs = OpenOutputPlaces(settings, program.name);
  const BackendRow* backend = ChosenBackend(settings, backends);
  // Must precede both refusals: they read the loop and the back end that this may set.
  PlanScreensaver(settings, backend, backends);
  RefuseWhatDoesNothing(settings, backend);
  RefuseWhatCannotAct(settings, program, backend, backends);
  // The plan holds a pointer into the caller's table, so the rows behind `backends` must outlive
  // it.
  return {.settings = std::move(settings), .backend = backend, .outputs = std::move(outputs)};
}

}  // namespace host::machine
