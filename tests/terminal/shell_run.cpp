/*
 * Runs a program under a shell script inside a tmux pane and learns about it through files in a
 * temporary folder. The script records the terminal's modes, the program's process id and its exit
 * code, and the methods read those files back. Finished must succeed before the exit code or the
 * later modes are read, since only it waits for them. ShellScreenIsBack then compares the pane
 * itself with what the shell should show.
 */
#include "shell_run.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "end_process.h"
#include "pane_cells.h"
#include "run_program.h"

namespace flowtest {

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  if (!file)
    throw std::runtime_error("cannot read " + path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

// The inner sh writes its own process id and then becomes env and the program through exec, so the
// id in the file is the program's. The later modes are written before the exit file is renamed
// into place, so a finished run has both. The settings and program stand inside single quotes and
// must not contain one.
ShellRun::ShellRun(const std::string& program, const std::string& settings, int columns, int rows)
    : folder_(MakeTempDir()) {
  const std::string f = folder_;
  std::ofstream script(f + "/run.sh");
  // After the program the pane stays for the test to read, until the test ends its tmux server.
  // Each file the test waits for is written whole under another name and renamed, so that the
  // test never reads it half written.
  script << "stty -g > " << f << "/modes-before\n"
         << "echo " << ShellScreenMarker << "\n"
         << "sh -c 'echo $$ > " << f << "/pid.new; mv " << f << "/pid.new " << f
         << "/pid; exec env " << settings << " " << program << "'\n"
         << "code=$?\n"
         << "echo exit=$code\n"
         << "stty -g > " << f << "/modes-after\n"
         << "echo $code > " << f << "/exit.new\n"
         << "mv " << f << "/exit.new " << f << "/exit\n"
         << "exec sleep 600\n";
  // Closing flushes the script to disk before the pane's shell opens it.
  script.close();
  pane_ = std::make_unique<TmuxPane>("sh " + f + "/run.sh", columns, rows);
}

ShellRun::~ShellRun() {
  // Read before the pane goes: an id whose program has already ended could by then belong to
  // another process.
  const bool running =
      std::filesystem::exists(folder_ + "/pid") && !std::filesystem::exists(folder_ + "/exit");
  pane_.reset();
  // Whether a program outlives its terminal is a test of its own; here it is only not left behind.
  if (running)
    static_cast<void>(EndProcess(ProgramPid()));
}

pid_t ShellRun::ProgramPid() const {
  if (!WaitForFile(folder_ + "/pid"))
    throw std::runtime_error("the program did not start");
  return static_cast<pid_t>(std::stol(ReadText(folder_ + "/pid")));
}

::testing::AssertionResult ShellRun::Finished() const {
  return WaitForFile(folder_ + "/exit");
}

// Does not wait: without the exit file ReadText throws.
int ShellRun::ExitCode() const {
  return std::stoi(ReadText(folder_ + "/exit"));
}

std::string ShellRun::ModesBefore() const {
  return ReadText(folder_ + "/modes-before");
}

std::string ShellRun::ModesAfter() const {
  return ReadText(folder_ + "/modes-after");
}

::testing::AssertionResult ShellScreenIsBack(const ShellRun& run,
                                             const std::vector<std::string>& line_starts) {
  const std::string capture = run.pane().Capture();
  const PaneCells cells = ReadPane(capture);
  if (PaintedBox(cells))
    return ::testing::AssertionFailure() << "coloured cells are left:\n" << capture;
  std::vector<std::string> lines;
  for (const auto& row : cells) {
    std::string line;
    for (const PaneCell& cell : row)
      line += cell.text;
    // For a row of spaces alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty())
    lines.pop_back();
  // Sizes are compared first, so that line_starts[i] stays in range in the loop.
  bool lines_match = lines.size() == line_starts.size();
  for (std::size_t i = 0; lines_match && i < lines.size(); ++i)
    lines_match = lines[i].starts_with(line_starts[i]);
  if (!lines_match)
    return ::testing::AssertionFailure() << "the screen is not the shell's:\n" << capture;
  const std::string flags = run.pane().Format("#{cursor_flag}#{alternate_on}#{wrap_flag}");
  if (flags != "101")
    return ::testing::AssertionFailure()
           << "cursor shown, alternate screen, wrap are " << flags << ", not 101";
  if (run.ModesAfter() != run.ModesBefore())
    return ::testing::AssertionFailure()
           << "the terminal's modes are " << run.ModesAfter() << ", not " << run.ModesBefore();
  return ::testing::AssertionSuccess();
}

}  // namespace flowtest
