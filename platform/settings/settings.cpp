/*
 * Turns named values from the environment, the command line or the page's address into a Settings,
 * by way of one table that ties a setting's names and help texts to the function that reads it.
 * ReadSettings first gathers the values under their FLOW_ variables, a later one replacing an
 * earlier, and then calls the readers in the table's order. A reader stores what it read in the
 * Settings, or throws a SettingError that names the setting as the user wrote it. A new setting
 * therefore needs a reader and a table entry.
 */
#include "platform/settings/settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <concepts>
#include <iomanip>
#include <limits>
#include <locale>
#include <span>
#include <sstream>

#include "platform/backend/study.h"
#include "platform/base/quoted.h"
#include "platform/base/screen.h"
#include "platform/base/text.h"

namespace host::settings {

namespace {

// Both bounds are themselves accepted; 0.001 is one frame in 1000 seconds. The manual and readme
// texts of FLOW_SPEED write these bounds out, so a change here has to be made there too.
constexpr double MinSpeed = 0.001;
constexpr double MaxSpeed = 1e6;
constexpr int MaxScale = 16;
// One day, 24 * 60 * 60 seconds; at 70 frames a second that is 6,048,000 frames.
constexpr uint64_t MaxLoopBoundSeconds = 86400;
constexpr uint64_t MaxFrame = std::numeric_limits<int64_t>::max();  // as base::ParseCount reads

// A number as the messages and the usage write it: 0.001, 70, 1000000.
std::string Number(double value) {
  std::ostringstream text;
  // Keeps out a decimal comma or grouped digits, whatever the global locale is.
  text.imbue(std::locale::classic());
  // The default precision of six digits would write MaxSpeed as 1e+06; 15 digits give 1000000, and
  // still too few to show the binary rounding of 0.001.
  text << std::setprecision(15) << value;
  return text.str();
}

// Whole numbers keep all their digits this way. As a double, which holds 53 bits, MaxFrame
// (9223372036854775807) would be rounded.
template <std::integral T>
std::string Number(T value) {
  return std::to_string(value);
}

// "from 1 to 16", as a message says what a setting accepts.
template <typename T>
std::string FromTo(T low, T high) {
  return "from " + Number(low) + " to " + Number(high);
}

// Marked noreturn because ReadWord ends with this call in place of a return, and because readers
// go on to dereference an optional that is empty when the text was no number. The accepts text has
// to read on after "must be": FLOW_SCALE=20 gives "FLOW_SCALE must be a whole number from 1 to 16,
// not" and then the value in quotes.
[[noreturn]] void Reject(std::string_view name, std::string_view accepts, std::string_view got) {
  throw SettingError(std::string(name) + " must be " + std::string(accepts) + ", not " +
                     base::Quoted(got));
}

// A setting's value that is one of a few words, whatever their case.
template <typename T>
struct Word {
  // A view, so the text it points to has to outlive the table.
  std::string_view word;
  T value;
};

// Joins the words in their order, with before_last ahead of the last one. With ", " and " or " the
// four YesNoWords give "yes, no, 1 or 0", and a list of two uses before_last alone, as in "4:3 or
// square". An empty list gives an empty text.
template <typename T>
std::string Alternatives(std::span<const Word<T>> words, std::string_view between,
                         std::string_view before_last) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The first word is tested for before the last, so a list of one word gets no separator.
    text += i == 0 ? "" : (i + 1 == words.size() ? before_last : between);
    text += words[i].word;
  }
  return text;
}

// Returns the value of the first word that equals the text, case aside. The whole text has to
// match, so "ye" is not taken for yes. Callers name T because it cannot be deduced for a span from
// an array. When nothing fits, the list itself makes the message, so a word added to a table is
// offered there as well.
template <typename T>
T ReadWord(std::string_view name, std::string_view value, std::span<const Word<T>> words) {
  for (const Word<T>& word : words) {
    if (base::EqualsIgnoringCase(word.word, value))
      return word.value;
  }
  Reject(name, Alternatives(words, ", ", " or "), value);
}

// Takes the same lists as ReadWord, so the usage, such as "native|1600x1200", and the accepted
// words come from one table.
template <typename T>
std::string Usage(std::span<const Word<T>> words) {
  return Alternatives(words, "|", "|");
}

// Decimal only, whatever the host's locale says a number looks like.
std::optional<double> ParseDecimal(std::string_view text) {
  // Lets through only characters a decimal number can have, which keeps out spaces, "inf", "nan"
  // and hexadecimal forms. Their order is not looked at here: "1-2" passes and is refused below.
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
    return std::nullopt;
  std::istringstream stream{std::string(text)};
  stream.imbue(std::locale::classic());
  double value = 0;
  stream >> value;
  // The whole text has to be used up. For "1-2" the stream stops after the 1 and peek finds the
  // "-". A number too large for a double, such as 1e999, sets the fail state.
  if (stream.fail() || stream.peek() != std::char_traits<char>::eof())
    return std::nullopt;
  return value;
}

// The name is the plan's to check, against the back ends of the build.
void ReadVideo(Settings& s, std::string_view, std::string_view value) {
  // Auto is held as an absent name, so a reader of s.video finds either nothing or the name in the
  // user's own spelling.
  if (base::EqualsIgnoringCase(value, "auto"))
    s.video.reset();
  else
    s.video = std::string(value);
}

// An empty speed stands for max. That alone would not tell whether the user chose a speed, so
// speed_given is set as well, before the value is looked at.
void ReadSpeed(Settings& s, std::string_view name, std::string_view value) {
  s.speed_given = true;
  if (base::EqualsIgnoringCase(value, "max")) {
    s.speed.reset();
    return;
  }
  const std::optional<double> fps = ParseDecimal(value);
  // The range includes both ends. A NaN would make both comparisons false and so pass them, which
  // is why isfinite is asked too.
  if (!fps || !std::isfinite(*fps) || *fps < MinSpeed || *fps > MaxSpeed)
    Reject(name, "a number of frames per second " + FromTo(MinSpeed, MaxSpeed) + ", or max", value);
  s.speed = fps;
}

// FLOW_KEYS=@PATH names a file, which the plan reads.
void ReadKeys(Settings& s, std::string_view name, std::string_view value) {
  // The script and the file exclude each other, so both are emptied before one is set. "@keys.txt"
  // leaves keys empty and makes keys_file "keys.txt"; other text is parsed at once, and its errors
  // come out while the settings are read.
  s.keys.clear();
  s.keys_file.reset();
  if (value.starts_with('@'))
    s.keys_file = std::string(value.substr(1));
  else
    s.keys = ParseKeysSetting(name, value, std::nullopt);
}

// Whether the folder exists and can be written is the plan's to find.
void ReadCaptureFolder(Settings& s, std::string_view, std::string_view value) {
  // The folder can be empty when the option was written as --capture=, since ReadSettings drops
  // empty values only for names without the two dashes.
  s.capture_folder = std::string(value);
}

void ReadCaptureFrames(Settings& s, std::string_view name, std::string_view value) {
  const std::string accepts =
      "frame numbers " + FromTo<uint64_t>(1, MaxFrame) + " and last, separated by commas";
  // Starts with last off, so a given list replaces the default instead of adding to it: "10,last"
  // captures frame 10 and the last picture, "10" only frame 10. The list is stored after all its
  // items have passed.
  CaptureFrames frames{{}, false};
  for (std::string_view item : base::Split(value, ',')) {
    item = base::Trim(item);
    if (base::EqualsIgnoringCase(item, "last")) {
      frames.last = true;
      continue;
    }
    const std::optional<uint64_t> frame = base::ParseCount(item);
    // Frame 0 needs its own test because ParseCount can return it. The message quotes the whole
    // list, not the one bad item.
    if (!frame || *frame == 0)
      Reject(name, accepts, value);
    frames.numbers.insert(*frame);
  }
  s.capture_frames = frames;
}

// Its ending, which names the format, and its place are the plan's to check.
void ReadRecord(Settings& s, std::string_view, std::string_view value) {
  s.record_path = std::string(value);
}

// 1600x1200 is the 320x200 Screen with each pixel a block of 5 by 6: 320 * 5 = 1600 and 200 * 6 =
// 1200.
constexpr Word<RecordSize> RecordSizeWords[] = {{"native", RecordSize::Native},
                                                {"1600x1200", RecordSize::Blocks5x6}};

void ReadRecordSize(Settings& s, std::string_view name, std::string_view value) {
  s.record_size = ReadWord<RecordSize>(name, value, RecordSizeWords);
}

void ReadReport(Settings& s, std::string_view, std::string_view value) {
  // The file is not opened here, so a path that cannot be written raises no error while the
  // settings are read.
  s.report_path = std::string(value);
}

void ReadHashes(Settings& s, std::string_view, std::string_view value) {
  s.hashes_path = std::string(value);
}

void ReadMemory(Settings& s, std::string_view name, std::string_view value) {
  const std::optional<uint64_t> bytes = base::ParseCount(value);
  // 0 is a valid amount, so bad text is told by the empty optional and not by a zero. The maximum
  // itself is accepted too.
  if (!bytes || *bytes > pc::MaxDosMemoryBytes)
    Reject(name, "a number of bytes " + FromTo<uint64_t>(0, pc::MaxDosMemoryBytes), value);
  s.dos_memory_bytes = *bytes;
}

void ReadScale(Settings& s, std::string_view name, std::string_view value) {
  const std::optional<uint64_t> scale = base::ParseCount(value);
  // The range is tested on the 64-bit count, before the cast to int. Cast first, 4294967297 (2 to
  // the power 32, plus 1) would become 1 and pass.
  if (!scale || *scale < 1 || *scale > MaxScale)
    Reject(name, "a whole number " + FromTo<uint64_t>(1, MaxScale), value);
  s.view.scale = static_cast<int>(*scale);
}

// Shared by FLOW_FULLSCREEN, FLOW_ROOT and FLOW_LOOP. The bare_value "yes" of their table entries
// goes through the same readers, so it has to stay one of these words.
constexpr Word<bool> YesNoWords[] = {{"yes", true}, {"no", false}, {"1", true}, {"0", false}};

void ReadFullscreen(Settings& s, std::string_view name, std::string_view value) {
  s.view.fullscreen = ReadWord<bool>(name, value, YesNoWords);
}

void ReadLoop(Settings& s, std::string_view name, std::string_view value) {
  s.loop = ReadWord<bool>(name, value, YesNoWords);
}

void ReadLoopBound(Settings& s, std::string_view name, std::string_view value) {
  // No bound is held as an empty optional. A 0 is refused below instead of being read as no bound,
  // so the user has to write none.
  if (base::EqualsIgnoringCase(value, "none")) {
    s.loop_bound_seconds.reset();
    return;
  }
  const std::optional<uint64_t> seconds = base::ParseCount(value);
  if (!seconds || *seconds < 1 || *seconds > MaxLoopBoundSeconds)
    Reject(name, "a number of seconds " + FromTo<uint64_t>(1, MaxLoopBoundSeconds) + ", or none",
           value);
  s.loop_bound_seconds = *seconds;
}

// A bare --study arrives here as the text "1", the table's bare_value, and is checked like a frame
// the user wrote.
void ReadStudy(Settings& s, std::string_view name, std::string_view value) {
  const std::optional<uint64_t> frame = base::ParseCount(value);
  if (!frame || *frame < 1 || *frame > backend::LastStudyFrame)
    Reject(name, "a frame " + FromTo<uint64_t>(1, backend::LastStudyFrame), value);
  s.study_frame = *frame;
}

constexpr Word<backend::Aspect> AspectWords[] = {{"4:3", backend::Aspect::FourThree},
                                                 {"square", backend::Aspect::Square}};

void ReadAspect(Settings& s, std::string_view name, std::string_view value) {
  s.view.aspect = ReadWord<backend::Aspect>(name, value, AspectWords);
}

constexpr Word<backend::Scaling> ScalingWords[] = {{"integer", backend::Scaling::Integer},
                                                   {"fit", backend::Scaling::Fit}};

void ReadScaling(Settings& s, std::string_view name, std::string_view value) {
  s.view.scaling = ReadWord<backend::Scaling>(name, value, ScalingWords);
}

// Built at compile time from backend::LookNames, so a look named there is accepted, shown in the
// usage and listed in error messages without a second list to keep in step.
constexpr auto LookWords = [] {
  std::array<Word<backend::Look>, std::size(backend::LookNames)> words{};
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = {backend::LookNames[i].word, backend::LookNames[i].look};
  return words;
}();

void ReadLook(Settings& s, std::string_view name, std::string_view value) {
  s.view.look = ReadWord<backend::Look>(name, value, LookWords);
}

// The numbers are compared as text, so "256" is accepted and "0256" is not.
constexpr Word<backend::TerminalColours> ColourWords[] = {
    {"auto", backend::TerminalColours::Auto},
    {"truecolor", backend::TerminalColours::TrueColour},
    {"256", backend::TerminalColours::Indexed256},
    {"16", backend::TerminalColours::Indexed16}};

void ReadColours(Settings& s, std::string_view name, std::string_view value) {
  s.view.colours = ReadWord<backend::TerminalColours>(name, value, ColourWords);
}

// Sets nothing but s.view.root; s.loop, which the usage text ties to it, is left to whoever uses
// the settings.
void ReadRoot(Settings& s, std::string_view name, std::string_view value) {
  s.view.root = ReadWord<bool>(name, value, YesNoWords);
}

// An X window's number, as XScreenSaver and xwininfo write it: decimal, or hexadecimal after 0x.
void ReadWindowId(Settings& s, std::string_view name, std::string_view value) {
  // from_chars takes no 0x prefix, even in base 16: it would read the 0 and stop at the x. The
  // prefix is therefore cut off and chooses the base. 0x1e00007 and 31457287 name the same window,
  // while 1e00007 without the prefix is read as decimal, stops at the e and is refused.
  const bool hex = value.starts_with("0x") || value.starts_with("0X");
  const std::string_view digits = hex ? value.substr(2) : value;
  unsigned long id = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), id, hex ? 16 : 10);
  // The end pointer has to reach the end of the digits, or 12abc would pass as 12. A bare 0x
  // leaves no digits at all. The upper limit is tested apart because an unsigned long may have 64
  // bits, and from_chars would then accept a number wider than 32.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || id == 0 ||
      id > 0xFFFFFFFFu)
    Reject(name, "an X window's number, decimal or hexadecimal after 0x, such as 0x1e00007", value);
  s.view.window_id = id;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the references
// SettingNamed hands out stay good. Its order matters: ReadSettings runs the readers in it, which
// decides the error shown when several values are bad, and the lists of known names follow it.
const std::vector<SettingInfo>& AllSettings() {
  // Made from the word tables, so a new word shows in the usage by itself. The manual and readme
  // texts are plain literals and have to be changed by hand.
  static const std::string aspect_values = Usage<backend::Aspect>(AspectWords);
  static const std::string scaling_values = Usage<backend::Scaling>(ScalingWords);
  static const std::string look_values = Usage<backend::Look>(LookWords);
  static const std::string colour_values = Usage<backend::TerminalColours>(ColourWords);
  // SettingNamed returns the first entry that matches, so a variable or option must not occur
  // twice. Designated initialisers have to keep the order in which SettingInfo declares its
  // fields. Where bare_value is empty, the command line demands a value; where it is set, the
  // option may stand alone, as --study does for --study=1. Limits in the meaning texts come
  // largely from the constants, but those in the manual and readme texts are typed out.
  static const std::vector<SettingInfo> settings = {
      {.variable = "FLOW_VIDEO",
       .option = "--video",
       .values = "auto|NAME",
       .meaning = "where the Screen is shown: one of the back ends below, by its name; auto: the "
                  "first that opens of those it tries; default auto",
       .read = ReadVideo,
       .manual = R"roff(.BR FLOW_VIDEO = auto | window | terminal | headless
Where the screen is shown.
.B auto
(the default) opens a window where a display is available, else draws in the terminal when
standard output is one.)roff",
       .readme_values = "`auto`, `window`, `terminal`, `headless`",
       .readme_default = "`auto`"},
      {.variable = "FLOW_SPEED",
       .option = "--speed",
       .values = "FPS|max",
       .meaning = "frames per second; default " + Number(base::Mode13hRefreshHz) +
                  " in a window or the terminal, max headless",
       .read = ReadSpeed,
       .manual = R"roff(.BR FLOW_SPEED =\fIframes-per-second\fR| max
The pace of the stand-in machine, from 0.001 to 1000000 frames a second, or as fast as the host
runs.
The default is 70 in a window or the terminal (one frame per refresh of the 70 Hz mode) and
.B max
headless.)roff",
       .readme_values = "frames per second (0.001 to 1000000), or `max`",
       .readme_default = "70 in a window or terminal, `max` headless"},
      {.variable = "FLOW_KEYS",
       .option = "--keys",
       .values = "SCRIPT|@FILE",
       .meaning = "keys to press by frame, such as \"100:+Esc,101:-Esc\", or those in FILE; "
                  "default none",
       .read = ReadKeys,
       .manual = R"roff(.BR FLOW_KEYS =\fIscript\fR
Keys to press, as entries
.IB frame : events
separated by commas, frames ascending, such as
.BR 100:+Esc,101:-Esc .
.BI @ PATH
reads the script from a file, in which line breaks separate like spaces.
Events are separated by spaces:
.I KEY
presses and releases a key,
.BI + KEY
presses it (again: an auto-repeat),
.BI \- KEY
releases it.
The events of entry
.I N
arrive just before the program's
.IR N -th
keyboard poll, one poll per frame;
.B 0:
means during start-up.
Key names are case-insensitive:
.BR Esc ", " Enter ", " Space ", " Tab ", " A .. Z ", " 0 .. 9 ", " F1 .. F12 ,
.BR Up ", " Down ", " Left ", " Right ", " LShift ", " LCtrl ", " LAlt ,
.BR NumLock ", " ScrollLock ", " PrintScreen ", " Pause ", " LWin ", " RWin ", " Menu ,
.B IsoBackslash
(the key beside the left Shift on an ISO keyboard) and more.
Headless, a program that waits for a key, or a run held by
.BR Pause ,
when the script has no more ends with exit code 3, as does one still running a frame after the
script's last keys.)roff",
       .readme_values = "a key script, e.g. `100:+Esc,101:-Esc`, or `@PATH` to read it from a file",
       .readme_default = "none"},
      {.variable = "FLOW_CAPTURE",
       .option = "--capture",
       .values = "FOLDER",
       .meaning = "write the captured frames into FOLDER as PNG images; default none",
       .read = ReadCaptureFolder,
       .manual = R"roff(.BR FLOW_CAPTURE =\fIfolder\fR
An existing folder to write captures into:
.BI {program}- frame .png
and
.B {program}-last.png
(the screen when the program set the text mode), 8-bit indexed PNG images whose pixel values
are the screen bytes and whose palette is the DAC's.)roff",
       .readme_values = "an existing folder for PNG captures",
       .readme_default = "none"},
      {.variable = "FLOW_CAPTURE_FRAMES",
       .option = "--capture-frames",
       .values = "N,...,last",
       .meaning = "the frames to capture; default last, the Screen when the text mode is set",
       .read = ReadCaptureFrames,
       .manual = R"roff(.BR FLOW_CAPTURE_FRAMES =\fIframes\fR
The frames to capture: frame numbers and
.BR last ,
separated by commas.
The default is
.BR last .)roff",
       .readme_values = "frame numbers and `last`, comma-separated",
       .readme_default = "`last`"},
      {.variable = "FLOW_RECORD",
       .option = "--record",
       .values = "FILE",
       .meaning = "record the run into FILE, in the format its ending names (see Recording "
                  "formats); default none",
       .read = ReadRecord,
       .manual = R"roff(.BR FLOW_RECORD =\fIfile\fR
Records the run: as an animated GIF where
.I file
ends in
.B .gif
(at most 50 pictures a second: at each tick of 2 hundredths, the frame shown then),
as an animated lossless WebP that keeps every frame for
.BR .webp ,
as H.264 video in MP4 for
.B .mp4
and as VP9 video in WebM for
.BR .webm .
In a window or the terminal it holds the pictures as they were shown, each for as long as it
was shown; headless it holds every frame, timed at
.B FLOW_SPEED
(70 frames a second when that is
.BR max ).)roff",
       .readme_values = "path of a recording of the run: `.gif` (animated GIF), `.webp` (animated "
                        "WebP, lossless), `.mp4` (H.264) or `.webm` (VP9), as `--help` lists them",
       .readme_default = "none"},
      {.variable = "FLOW_RECORD_SIZE",
       .option = "--record-size",
       .values = Usage<RecordSize>(RecordSizeWords),
       .meaning = "native: GIF and WebP 320x200, videos shown 4:3 by their pixels' shape; "
                  "1600x1200: each Screen pixel 5 wide by 6 tall in square pixels, 4:3 with all "
                  "rows as tall; default native",
       .read = ReadRecordSize,
       .manual = R"roff(.BR FLOW_RECORD_SIZE = native | 1600x1200
The size of a recording's pictures.
.B native
records GIF and WebP at 320x200 and the videos at the size they store best (MP4 640x400, WebM
320x200), each pixel shown 5 wide by 6 tall by its stated shape;
.B 1600x1200
records each screen pixel as a block of 5 by 6 square pixels, in every format, so that the
picture is 4:3 at its own size with every row as tall as the others (GIF and WebP still exact).
The default is
.BR native .
Needs
.BR FLOW_RECORD .)roff",
       .readme_values = "`native`: GIF and WebP 320x200, the videos as they store best (MP4 "
                        "640x400, WebM 320x200), shown 4:3 by their pixels' stated shape; "
                        "`1600x1200`: every Screen pixel a block of 5 by 6 square pixels in every "
                        "format, 4:3 at its own size with every row as tall (GIF and WebP still "
                        "exact); needs `--record`",
       .readme_default = "`native`"},
      {.variable = "FLOW_REPORT",
       .option = "--report",
       .values = "FILE",
       .meaning = "write a JSON report of the run at its exit; default none",
       .read = ReadReport,
       .manual = R"roff(.BR FLOW_REPORT =\fIfile\fR
Writes a JSON object at exit: the program, its exit code, the frames counted, the pictures a
window or the terminal showed, the video mode, the last byte the keyboard sent, the keystrokes
left in the BIOS buffer and the palette.)roff",
       .readme_values = "path of a JSON report written at exit",
       .readme_default = "none"},
      {.variable = "FLOW_HASHES",
       .option = "--hashes",
       .values = "FILE",
       .meaning = "write the SHA-256 of the Screen at each frame counted into FILE, a line a "
                  "frame; default none",
       .read = ReadHashes,
       .manual = R"roff(.BR FLOW_HASHES =\fIfile\fR
Writes a line for each frame counted,
.BI "frame " N " sha256 " hex ,
the SHA-256 of the 64000 screen bytes at that frame's keyboard poll (the pixel values of its
capture), so that two runs, builds or machines can be compared frame by frame.
Under
.B FLOW_LOOP
the frames go on being numbered after each start again.)roff",
       .readme_values = "path of a list of each frame's SHA-256: a line `frame N sha256 HEX` for "
                        "every frame counted, of the 64,000 Screen bytes at its poll (the pixels "
                        "of its capture)",
       .readme_default = "none"},
      {.variable = "FLOW_MEMORY",
       .option = "--memory",
       .values = "BYTES",
       .meaning = "DOS memory for flow16's run-time, " + Number(0) + " to " +
                  Number(pc::MaxDosMemoryBytes) + "; default " + Number(pc::DefaultDosMemoryBytes),
       .read = ReadMemory,
       .dos_memory_only = true,
       .manual = R"roff(.BR FLOW_MEMORY =\fIbytes\fR
The DOS memory granted to the program's run-time, 0 to 655360 (default 491520).
Its nine division tables take 41328 bytes; when one does not fit, the run-time prints
.B Runtime error 203 at
.I SSSS:OOOO.
on standard output and the program ends with exit code 203.)roff",
       .readme_values = "bytes of DOS memory for flow16's run-time, 0 to 655360",
       .readme_default = "491520 (480 KB)"},
      {.variable = "FLOW_SCALE",
       .option = "--scale",
       .values = "1.." + Number(MaxScale),
       .meaning = "the window's height at the start in multiples of the 200 rows; default: the "
                  "largest that fits",
       .read = ReadScale,
       .needs = Shown::OwnWindow,
       .manual = R"roff(.BR FLOW_SCALE =\fIscale\fR
The window's height at the start in multiples of the 200 rows, 1 to 16, instead of the largest
that fits the screen; one that does not fit is brought down to the largest that does.)roff",
       .readme_values = "the window's height at the start in multiples of the 200 rows, 1 to 16",
       .readme_default = "the largest that fits the screen"},
      {.variable = "FLOW_FULLSCREEN",
       .option = "--fullscreen",
       .values = "[=yes|no]",
       .meaning = "start in full screen; default no",
       .bare_value = "yes",
       .read = ReadFullscreen,
       .needs = Shown::OwnWindow,
       .manual = R"roff(.BR FLOW_FULLSCREEN = yes | no | 1 | 0
Starts the window in full screen (default
.BR no ).)roff",
       .readme_values = "`yes`, `no`, `1`, `0`; alone, `yes`",
       .readme_default = "`no`"},
      {.variable = "FLOW_ASPECT",
       .option = "--aspect",
       .values = aspect_values,
       .meaning = "the pixels' shape; default 4:3, as a VGA monitor showed 320x200",
       .read = ReadAspect,
       .needs = Shown::Picture,
       .manual = R"roff(.BR FLOW_ASPECT = 4:3 | square
Shows the 320x200 screen at 4:3 as a VGA monitor did (the default), or with square pixels.)roff",
       .readme_values = "`4:3` or `square` pixels",
       .readme_default = "`4:3`"},
      {.variable = "FLOW_SCALING",
       .option = "--scaling",
       .values = scaling_values,
       .meaning = "integer: the picture's height a whole multiple of its 200 rows, so that all "
                  "rows are as tall; fit: as large as the window allows; default integer (fit as a "
                  "screensaver)",
       .read = ReadScaling,
       .needs = Shown::ScaledPicture,
       .manual = R"roff(.BR FLOW_SCALING = integer | fit
How the window scales the picture:
.B integer
(the default) makes its height a whole multiple of the 200 rows, so that all rows are as tall;
.B fit
makes it as large as the window allows.)roff",
       .readme_values =
           "`integer` (a whole multiple of the 200 rows) or `fit` (as large as the window)",
       .readme_default = "`integer`; `fit` as a screensaver"},
      {.variable = "FLOW_LOOK",
       .option = "--look",
       .values = look_values,
       .meaning = "how the pixels are drawn: sharp, columns as wide as each other; pixels, "
                  "nearest neighbour; crt, a VGA monitor's scanlines; default sharp",
       .read = ReadLook,
       .needs = Shown::ScaledPicture,
       .manual = R"roff(.BR FLOW_LOOK = sharp | pixels | crt
How the window draws the pixels:
.B sharp
(the default) draws every column as wide as the next, blending only the pixel at each boundary;
.B pixels
is nearest neighbour, exact at a whole scale;
.B crt
draws each row as two scanlines with a dark gap between them and soft edges along a row, as a VGA
monitor showed them (as
.B sharp
under 400 pixels high).)roff",
       .readme_values = "`sharp` (columns of even width), `pixels` (nearest neighbour) or `crt` (a "
                        "VGA monitor's scanlines)",
       .readme_default = "`sharp`"},
      {.variable = "FLOW_COLORS",
       .option = "--colors",
       .values = colour_values,
       .meaning = "the terminal's colours; auto: true colour where COLORTERM says so, else 256 "
                  "or 16 as its description has them; default auto",
       .read = ReadColours,
       .needs = Shown::TerminalCells,
       .manual = R"roff(.BR FLOW_COLORS = auto | truecolor | 256 | 16
The colours the terminal is drawn in:
.B auto
(the default) takes true colour where
.B COLORTERM
says so, else 256 colours or 16 as the terminal's description has them; the others choose,
for a terminal whose own word is wrong (true colour inside tmux, say).
In 256 and 16 colours the picture is dithered, so that gradients stay smooth.)roff",
       .readme_values = "the terminal's colours: `auto`, `truecolor`, `256`, `16`",
       .readme_default = "`auto`: true colour where `COLORTERM` says so, else 256 (or 16)"},
      {.variable = "FLOW_ROOT",
       .option = "--root",
       .values = "[=yes|no]",
       .meaning = "as a screensaver: draw into XSCREENSAVER_WINDOW's window, or the root window, "
                  "taking no keys there, again and again (--loop); also -root; default no",
       .bare_value = "yes",
       .read = ReadRoot,
       .manual = R"roff(.BR FLOW_ROOT = yes | no
As a screensaver
.RB ( \-\-root ,
or
.B \-root
as XScreenSaver writes it): draws into the window that
.B XSCREENSAVER_WINDOW
names, or into the root window when it is unset, filling it by the scaling, aspect and look
settings and following its size; takes no keys there, turns
.B FLOW_LOOP
on, and ends with code 0 on SIGTERM.)roff",
       .readme_values = "`yes`, `no`, `1`, `0`; alone, `yes`; also `-root`: as a screensaver, into "
                        "`XSCREENSAVER_WINDOW`'s window or the root window, with `--loop`",
       .readme_default = "`no`"},
      {.variable = "FLOW_WINDOW_ID",
       .option = "--window-id",
       .values = "ID",
       .meaning = "as a screensaver, into the X window ID (decimal, or hexadecimal after 0x); "
                  "also -window-id ID; default none",
       .read = ReadWindowId,
       .manual = R"roff(.BR FLOW_WINDOW_ID =\fIid\fR
As a screensaver, into the X window
.I id
(decimal, or hexadecimal after 0x;
.B \-window\-id
.I id
on the command line too), as
.BR FLOW_ROOT ;
with both, as XScreenSaver's settings run their preview, into this one.)roff",
       .readme_values = "as a screensaver, into the X window of this number (decimal, or "
                        "hexadecimal after `0x`), with `--loop`; also `-window-id ID`",
       .readme_default = "none"},
      {.variable = "FLOW_LOOP",
       .option = "--loop",
       .values = "[=yes|no]",
       .meaning = "start the program again on a fresh PC when its picture has settled (over the "
                  "last second, fewer than one pixel in five changed from one frame to the next), "
                  "or when a cycle reaches --loop-bound; default no",
       .bare_value = "yes",
       .read = ReadLoop,
       .manual = R"roff(.BR FLOW_LOOP = yes | no
Starts the program again on a fresh PC, its start-up included, when its picture has settled
(over the last second, on average fewer than one pixel in five changed colour from one frame to
the next; an unchanged screen too), or when a cycle reaches
.BR FLOW_LOOP_BOUND ;
keys end it as ever.
The report's
.B restarts
counts the starts again,
.B restarted_after
names the frame before each and
.B restarted_by
the rule that started it:
.B settled
or
.BR bound .
The default is
.BR no ;
.B \-\-loop
alone means
.BR \-\-loop=yes .)roff",
       .readme_values =
           "`yes`, `no`, `1`, `0`; alone, `yes`: the program starts again on a fresh PC, its "
           "start-up included, when its picture has settled (over the last second, on average "
           "fewer than one pixel in five changed colour from one frame to the next, an unchanged "
           "Screen too) or when a cycle reaches `--loop-bound`; keys end it as ever, and the "
           "report's `restarts` counts the starts again (`restarted_after` names the frame before "
           "each, `restarted_by` the rule that started it: `settled` or `bound`)",
       .readme_default = "`no`"},
      {.variable = "FLOW_LOOP_BOUND",
       .option = "--loop-bound",
       .values = "SECONDS|none",
       .meaning = "with --loop, the longest a cycle lasts, in seconds of " +
                  Number(base::Mode13hRefreshHz) + " frames, 1 to " + Number(MaxLoopBoundSeconds) +
                  "; default " + Number(DefaultLoopBoundSeconds),
       .read = ReadLoopBound,
       .manual = R"roff(.BR FLOW_LOOP_BOUND =\fIseconds\fR| none
With
.BR FLOW_LOOP ,
the longest a cycle lasts, in seconds of 70 frames (1 to 86400), so that a picture that never
settles starts again too;
.B none
waits for it to settle. The default is 180.)roff",
       .readme_values = "with `--loop`, the longest a cycle lasts in seconds of 70 frames, `1` to "
                        "`86400`, or `none` to wait for the picture to settle",
       .readme_default = "`180`"},
      {.variable = "FLOW_STUDY",
       .option = "--study",
       .values = "[=FRAME]",
       .meaning = "begin in study mode (F2 also begins it): the program held at FRAME, 1 to " +
                  Number(backend::LastStudyFrame) +
                  ", for the keys under Study mode; default no, --study alone holds frame 1",
       .bare_value = "1",
       .read = ReadStudy,
       .manual = R"roff(.BR FLOW_STUDY =\fIframe\fR
Begins in study mode (see
.BR F2 ),
the program held at
.I frame
(1 to 999999999), run to it unseen; a window or the terminal only.
The default is no study mode;
.B \-\-study
alone means
.BR \-\-study=1 .)roff",
       .readme_values = "a frame, `1` to `999999999`; alone, `1`: begin in study mode held at "
                        "that frame (window and terminal)",
       .readme_default = "none"},
  };
  return settings;
}

// Derives the page's name from the variable and not from the option, so FLOW_LOOP_BOUND becomes
// loop_bound with an underscore, where the option is --loop-bound. The first five characters are
// cut off unseen, so a variable in the table has to begin with FLOW_.
std::string PageParameter(const SettingInfo& setting) {
  std::string name(setting.variable.substr(std::string_view("FLOW_").size()));
  // The lambda takes an unsigned char because tolower is undefined for negative values other than
  // EOF.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

// Finds a setting by any of its three spellings: --speed, FLOW_SPEED and speed give the same
// entry. Two leading dashes decide whether options or variables are compared, and which of them
// the message lists. An unknown name throws, so callers have no empty result to test for.
const SettingInfo& SettingNamed(std::string_view name) {
  const bool option = name.starts_with("--");
  // Filled during the search, so it lists all the names of its kind by the time nothing has
  // matched. --help and --version are put in by hand because they have no table entry.
  std::string known = option ? "--help, --version" : "";
  for (const SettingInfo& setting : AllSettings()) {
    if (name == (option ? setting.option : setting.variable) || name == PageParameter(setting))
      return setting;
    // For options the list is never empty here and goes on as "--help, --version, --video"; for
    // variables it begins with FLOW_VIDEO and needs no comma before it.
    known += known.empty() ? "" : ", ";
    known += option ? setting.option : setting.variable;
  }
  throw SettingError(
      base::Escaped(name) +
      (option ? " is not an option; the options are " : " is not a setting; the settings are ") +
      known);
}

// Expects an array that ends in a null pointer, as a process environment does. The texts are
// copied, so the result does not depend on the array afterwards. Names are not checked here:
// FLOW_SPED=60 is passed on, and ReadSettings throws for it.
std::vector<NamedValue> EnvironmentValues(const char* const* environment) {
  std::vector<NamedValue> values;
  for (const char* const* variable = environment; *variable != nullptr; ++variable) {
    const std::string_view text(*variable);
    if (!text.starts_with("FLOW_"))
      continue;
    // Splits at the first equals sign, so FLOW_RECORD=a=b.gif keeps the value "a=b.gif". Without
    // an equals sign the whole text is the name and the value is empty.
    const auto equals = text.find('=');
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : text.substr(equals + 1);
    values.push_back({std::string(text.substr(0, equals)), std::string(value)});
  }
  return values;
}

// The order of the values is their precedence, the last one winning. With FLOW_SPEED=fast followed
// by --speed=max, the second replaces the first before a reader runs, so the bad value raises no
// error and the speed is max.
Settings ReadSettings(const std::vector<NamedValue>& values) {
  Settings settings;
  for (const NamedValue& value : values) {
    // The variable is the key, so the different spellings of one setting meet in one entry. The
    // lookup comes before the test for an empty value, so an unknown name throws even when its
    // value is empty.
    const std::string variable(SettingNamed(value.name).variable);
    // An empty value from the environment or the address takes back an earlier one and leaves the
    // setting at its default. One from an option is kept for the reader to judge: --speed= is
    // refused, as ParseDecimal finds no number in it.
    if (value.value.empty() && !value.name.starts_with("--"))
      settings.given.erase(variable);
    else
      settings.given.insert_or_assign(variable, value);
  }
  // In the table's order, so that of two bad values the first listed is said.
  for (const SettingInfo& setting : AllSettings()) {
    // The reader changes settings while its name and text come from settings.given, so it must
    // leave given alone. The name is the user's own spelling, which lets a message say --speed
    // where the option was used.
    if (const NamedValue* value = settings.Given(setting.variable))
      setting.read(settings, value->name, value->value);
  }
  return settings;
}

// For the environment alone. To let options override it, append their values to those of
// EnvironmentValues and call the other overload.
Settings ReadSettings(const char* const* environment) {
  return ReadSettings(EnvironmentValues(environment));
}

// Takes the FLOW_ variable, as given is keyed by it; an option or page name finds nothing. Null
// means that the setting was not named or was emptied again. The pointer leads into given and is
// good only while that entry stays.
const NamedValue* Settings::Given(std::string_view variable) const {
  const auto value = given.find(variable);
  return value == given.end() ? nullptr : &value->second;
}

// For messages written after the reading: gives --scale when the option set the scale, and
// FLOW_SCALE when the environment or nothing did. The view is of the argument or of given, so it
// must not outlive them.
std::string_view Settings::NameOf(std::string_view variable) const {
  const NamedValue* value = Given(variable);
  return value == nullptr ? variable : std::string_view(value->name);
}

// Turns the script parser's error into a SettingError that names the setting. The file is nullopt
// when the text is the setting's own value, as in ReadKeys, and otherwise names where the text was
// read from. An empty or blank text is no error and gives an empty script.
KeyScript ParseKeysSetting(std::string_view name, std::string_view text,
                           std::optional<std::string_view> file) {
  try {
    return ParseKeyScript(text);
  } catch (const std::invalid_argument& error) {
    // The parser's message reads on after "but": for FLOW_KEYS=Esc the line ends by saying that
    // the entry has no colon, and with a file its quoted name comes in between.
    throw SettingError(std::string(name) +
                       " must be entries FRAME:KEYS such as \"100:+Esc,101:-Esc\", but " +
                       (file ? "in " + base::Quoted(*file) + " " : "") + error.what());
  }
}

}  // namespace host::settings
