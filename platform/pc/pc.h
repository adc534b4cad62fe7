// The PC services a program calls, shaped like the hardware, BIOS and DOS calls they stand for.
// This header is all a program includes of the stand-in PC (with runtime.h for flow16).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "platform/base/screen.h"
#include "platform/pc/study_data.h"

namespace pc {

inline constexpr uint16_t DacWriteIndexPort = 0x3C8;
inline constexpr uint16_t DacDataPort = 0x3C9;
inline constexpr uint16_t KeyboardDataPort = 0x60;

inline constexpr uint8_t Mode13h = base::GraphicsMode13h;  // 320x200, 256 colours
inline constexpr uint8_t TextMode03h = base::TextMode03h;  // 80x25 colour text

// Offsets of the BIOS keyboard buffer's head and tail words in the BIOS data area (segment 0040h).
inline constexpr uint16_t BiosKeyboardHeadOffset = 0x1A;
inline constexpr uint16_t BiosKeyboardTailOffset = 0x1C;

// How the program is entered: flow32's extender enters with interrupts disabled.
enum class InterruptsAtEntry { Disabled, Enabled };

// A program's variables, all in one plain struct: the machine gives them their values at load
// before each start, and copies them for a snapshot of the run.
struct ProgramState {
  void* data = nullptr;
  std::size_t bytes = 0;
  void (*reset)() = nullptr;  // assigns the struct its default member values
};

// The state of a program whose variables are the struct `variables`.
template <auto& variables>
constexpr ProgramState StateOf() {
  using Variables = std::remove_reference_t<decltype(variables)>;
  static_assert(std::is_trivially_copyable_v<Variables>, "a snapshot copies the state's bytes");
  return {.data = &variables, .bytes = sizeof variables, .reset = [] { variables = Variables{}; }};
}

struct Program {
  const char* name;
  const char* summary;  // what it is, for the usage
  const char* ending;   // how a person ends it, for the usage
  InterruptsAtEntry interrupts;
  void (*entry)();          // ends through Exit
  ProgramState state = {};  // none for a program that keeps no variables
  // At a keyboard poll, why the Screen pixel (x, y) has its value this frame, from the state's
  // own data; none where the pixel shows no cell. None for a program that cannot say.
  std::optional<CellInspection> (*inspect)(int x, int y) = nullptr;
  // The cells inspect and overlay speak of.
  CellGrid grid = {};
  // At a keyboard poll, fills `cells` (grid.count() of them, by index) with the overlay's value of
  // each cell, from the state's own data; false for an overlay the program does not have.
  bool (*overlay)(Overlay which, uint8_t* cells) = nullptr;
  // Takes memory from DOS (FLOW_MEMORY), and ends with run-time error 203 when it does not fit.
  bool uses_dos_memory = false;
};

// Reads the settings from the environment and the command line, brings up the back end and
// enters the program, which gets no arguments. Does not return.
[[noreturn]] void Run(const Program& program, int argc, const char* const* argv);

// Enters the program on the installed board's devices, freshly reset: its variables given their
// initial values, interrupts as its loader leaves them. A program that runs off its end ends
// with code 0, as under DOS.
[[noreturn]] void EnterProgram(const Program& program);

void EnableInterrupts();                     // STI
void SetVideoMode(uint8_t mode);             // INT 10h, AH = 0
void OutPort(uint16_t port, uint8_t value);  // OUT
uint8_t InPort(uint16_t port);               // IN
uint8_t* Screen();                           // video memory at A000:0000, base::ScreenBytes long
uint16_t ReadBiosDataWord(uint16_t offset);  // the word at 0040:offset
uint16_t BiosReadKey();                      // INT 16h, AH = 0: waits, removes the oldest key
[[noreturn]] void Exit(uint8_t code);        // INT 21h, AH = 4Ch

}  // namespace pc
