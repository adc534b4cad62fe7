#include "headless_sway.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "child_streams.h"
#include "end_process.h"
#include "wait_for.h"

namespace flowtest {

namespace {

using namespace std::chrono_literals;

constexpr auto StartTimeout = 20s;
constexpr auto PollInterval = 20ms;

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What a shell command writes to its standard output; nothing when it fails.
std::optional<std::string> ShellOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return std::nullopt;
  std::string text;
  char buffer[65536];
  std::size_t count = 0;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    text.append(buffer, count);
  return pclose(pipe) == 0 ? std::optional(text) : std::nullopt;
}

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null").c_str()) == 0;
}

// The user sway runs as: the test's own, or nobody for a test run as root.
struct Compositor {
  uid_t uid;
  gid_t gid;
};

std::optional<Compositor> CompositorUser() {
  if (geteuid() != 0)
    return Compositor{geteuid(), getegid()};
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr)
    return std::nullopt;
  return Compositor{nobody->pw_uid, nobody->pw_gid};
}

// Drops to `user` in a child between fork and exec; false when it cannot.
bool BecomeUser(const Compositor& user) {
  if (geteuid() != 0)
    return true;
  return setgroups(0, nullptr) == 0 && setresgid(user.gid, user.gid, user.gid) == 0 &&
         setresuid(user.uid, user.uid, user.uid) == 0;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

Rect RectOf(const nlohmann::json& rect) {
  return {rect["x"], rect["y"], rect["width"], rect["height"]};
}

// The view in sway's tree whose title is `title`.
const nlohmann::json* FindView(const nlohmann::json& node, const std::string& title) {
  if (node.contains("pid") && node.value("name", "") == title)
    return &node;
  for (const char* children : {"nodes", "floating_nodes"}) {
    if (!node.contains(children))
      continue;
    for (const nlohmann::json& child : node[children]) {
      if (const nlohmann::json* found = FindView(child, title))
        return found;
    }
  }
  return nullptr;
}

// Lets the test's own user into an X server that the compositor's user runs (Xwayland takes only
// its own user's clients) and stays connected: sway's Xwayland ends with its last client, and one
// started again would let the test's user in no more. The keeper's process, or -1.
pid_t KeepXwaylandOpen(const Compositor& user, const std::string& display) {
  const passwd* me = getpwuid(geteuid());
  int ready[2];
  if (me == nullptr || pipe(ready) != 0)
    return -1;
  const std::string name = me->pw_name;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    if (!BecomeUser(user))
      _exit(1);
    Display* x = XOpenDisplay(display.c_str());
    if (x == nullptr)
      _exit(1);
    XServerInterpretedAddress interpreted{9, static_cast<int>(name.size()),
                                          const_cast<char*>("localuser"),
                                          const_cast<char*>(name.data())};
    XHostAddress host{FamilyServerInterpreted, sizeof interpreted,
                      reinterpret_cast<char*>(&interpreted)};
    XAddHost(x, &host);
    XSync(x, False);
    if (write(ready[1], "y", 1) != 1)
      _exit(1);
    for (;;)
      pause();
  }
  close(ready[1]);
  char answer = 0;
  const bool let_in = pid > 0 && read(ready[0], &answer, 1) == 1;
  close(ready[0]);
  if (!let_in && pid > 0)
    waitpid(pid, nullptr, 0);
  return let_in ? pid : -1;
}

}  // namespace

std::string HeadlessSway::Unavailable() {
  for (const char* program : {"sway", "swaymsg", "grim", "wtype", "Xwayland"}) {
    if (!Installed(program))
      return std::string(program) + " is not installed (scripts/install-deps.sh test)";
  }
  if (!CompositorUser())
    return "there is no user nobody to run sway as, which refuses root";
  return "";
}

HeadlessSway::HeadlessSway(int width, int height, bool keep_a_keyboard)
    : keeps_a_keyboard_(keep_a_keyboard) {
  const std::optional<Compositor> user = CompositorUser();
  if (!user)
    throw std::runtime_error(Unavailable());
  // Its own folder, runtime folder and home, all the compositor's user's.
  runtime_dir_ = folder_ + "/run";
  const std::string home = folder_ + "/home";
  if (mkdir(runtime_dir_.c_str(), 0700) != 0 || mkdir(home.c_str(), 0700) != 0 ||
      chown(folder_.c_str(), user->uid, user->gid) != 0 || chmod(folder_.c_str(), 0755) != 0 ||
      chown(runtime_dir_.c_str(), user->uid, user->gid) != 0 ||
      chown(home.c_str(), user->uid, user->gid) != 0)
    throw std::runtime_error("cannot make the compositor's folders in " + folder_);
  const std::string config = folder_ + "/config";
  const std::string display_file = runtime_dir_ + "/x-display";
  std::ofstream(config) << "output HEADLESS-1 resolution " << width << "x" << height << "\n"
                        << "xwayland enable\n"
                        << "for_window [app_id=\".*\"] floating enable\n"
                        << "for_window [class=\".*\"] floating enable\n"
                        << "exec echo \"$DISPLAY\" > " << display_file << "\n"
                        << "bar {\n  position top\n  status_command echo panel\n}\n";
  const std::string log = folder_ + "/sway.log";
  sway_ = fork();
  if (sway_ < 0)
    throw std::runtime_error("fork failed");
  if (sway_ == 0) {
    // A process group of its own, which its bar and Xwayland join: sway starts its bar through a
    // child that exits at once, so only the group reaches a bar whose sway has gone (where it
    // would spin on at a whole core).
    setpgid(0, 0);
    dup2(EndedInput(), STDIN_FILENO);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    if (!BecomeUser(*user))
      _exit(126);
    const std::string variables[] = {"PATH=/usr/local/bin:/usr/bin:/bin",
                                     "HOME=" + home,
                                     "XDG_RUNTIME_DIR=" + runtime_dir_,
                                     "WLR_BACKENDS=headless",
                                     "WLR_RENDERER=pixman",
                                     "WLR_LIBINPUT_NO_DEVICES=1"};
    std::vector<char*> envp;
    for (const std::string& variable : variables)
      envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    execle("/usr/bin/sway", "sway", "-c", config.c_str(), static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }
  // Ready once it has run the configuration's commands and its Xwayland takes the test's user.
  const ::testing::AssertionResult started = WaitFor(
      "sway to run its configuration and its Xwayland to take the test's user",
      [&] {
        if (waitpid(sway_, nullptr, WNOHANG) == sway_) {
          sway_ = -1;
          throw std::runtime_error("sway ended at its start: " + ReadWhole(log));
        }
        std::string display = ReadWhole(display_file);
        if (display.empty() || display.back() != '\n')
          return false;
        display.pop_back();
        glob_t found{};
        const bool has_ipc =
            glob((runtime_dir_ + "/sway-ipc.*.sock").c_str(), 0, nullptr, &found) == 0 &&
            found.gl_pathc == 1;
        if (has_ipc)
          ipc_socket_ = found.gl_pathv[0];
        globfree(&found);
        glob((runtime_dir_ + "/wayland-*").c_str(), 0, nullptr, &found);
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
          if (!std::string(found.gl_pathv[i]).ends_with(".lock"))
            wayland_display_ = found.gl_pathv[i];
        }
        globfree(&found);
        if (!has_ipc || wayland_display_.empty())
          return false;
        xwayland_keeper_ = KeepXwaylandOpen(*user, display);
        if (xwayland_keeper_ < 0)
          return false;
        x_display_ = display;
        return true;
      },
      StartTimeout, PollInterval);
  if (!started)
    throw std::runtime_error(started.message() + std::string(": ") + ReadWhole(log));
  if (keep_a_keyboard)
    KeepAKeyboard();
}

void HeadlessSway::KeepAKeyboard() {
  // Each wtype run brings a keyboard that goes when it ends. Were it the seat's only one, a program
  // would be given a keyboard with each run, its key often held already, and lose it after. A
  // keyboard kept from the start, which types nothing, leaves the program one keyboard all along:
  // a run's own keymap then reaches it on that keyboard, ahead of the run's key. It waits (wtype's
  // -s) until the destructor ends it.
  keyboard_keeper_ = fork();
  if (keyboard_keeper_ < 0)
    throw std::runtime_error("fork failed");
  if (keyboard_keeper_ == 0) {
    dup2(EndedInput(), STDIN_FILENO);
    setenv("WAYLAND_DISPLAY", wayland_display_.c_str(), 1);
    execlp("wtype", "wtype", "-s", "2000000", static_cast<char*>(nullptr));
    _exit(127);
  }
  const ::testing::AssertionResult kept = WaitFor("the kept keyboard among sway's inputs", [&] {
    const nlohmann::json inputs = Ask("get_inputs");
    return inputs.is_array() && std::ranges::any_of(inputs, [](const nlohmann::json& input) {
             return input.value("type", "") == "keyboard";
           });
  });
  if (!kept)
    throw std::runtime_error(kept.message());
}

HeadlessSway::~HeadlessSway() {
  for (const pid_t keeper : {keyboard_keeper_, xwayland_keeper_}) {
    if (keeper > 0) {
      kill(keeper, SIGKILL);
      waitpid(keeper, nullptr, 0);
    }
  }
  if (sway_ > 0) {
    kill(sway_, SIGTERM);
    static_cast<void>(EndProcess(sway_));  // a helper's hang is not the test's fault
    kill(-sway_, SIGKILL);
  }
}

SettingList HeadlessSway::ClientSettings(bool through_xwayland) const {
  if (through_xwayland)
    return {{"DISPLAY", x_display_}, {"SDL_VIDEODRIVER", "x11"}};
  // An absolute WAYLAND_DISPLAY needs no XDG_RUNTIME_DIR.
  return {{"WAYLAND_DISPLAY", wayland_display_}, {"SDL_VIDEODRIVER", "wayland"}};
}

RgbImage HeadlessSway::Screenshot() const {
  const std::optional<std::string> ppm =
      ShellOutput("WAYLAND_DISPLAY=" + Quoted(wayland_display_) + " grim -t ppm - 2>/dev/null");
  RgbImage image;
  if (!ppm)
    return image;
  std::istringstream in(*ppm);
  std::string magic;
  int max = 0;
  in >> magic >> image.width >> image.height >> max;
  in.get();
  if (magic != "P6" || max != 255 || image.width <= 0 || image.height <= 0)
    return {};
  const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
  const std::size_t start = static_cast<std::size_t>(in.tellg());
  if (ppm->size() < start + count * 3)
    return {};
  image.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(ppm->data() + start + i * 3);
    image.pixels[i] = static_cast<uint32_t>(p[0]) << 16 | p[1] << 8 | p[2];
  }
  return image;
}

bool HeadlessSway::PressKey(const std::string& key, bool to_xwayland) const {
  // wtype's keyboard numbers the keys it types from the first place on, which is Escape's, and
  // an X program reads keys by their place: through Xwayland they go by X's XTEST instead.
  if (to_xwayland && key != "Escape")
    return std::system(("DISPLAY=" + Quoted(x_display_) + " xdotool key " + Quoted(key)).c_str()) ==
           0;
  // Its keyboard comes and goes, beside the one kept from the start where there is one. Without
  // one, a program can be told of keys only once it has asked for the new keyboard, which takes
  // it a round trip: wtype's -k, a press and a release within a millisecond or two of the
  // keyboard's arrival, may be over by then on a busy machine, so the key is held 50 ms.
  const std::string typed =
      keeps_a_keyboard_ ? " -k " + Quoted(key) : " -P " + Quoted(key) + " -s 50 -p " + Quoted(key);
  return std::system(("WAYLAND_DISPLAY=" + Quoted(wayland_display_) + " wtype" + typed).c_str()) ==
         0;
}

bool HeadlessSway::Command(const std::string& command) const {
  return ShellOutput("swaymsg -s " + Quoted(ipc_socket_) + " " + Quoted(command)).has_value();
}

nlohmann::json HeadlessSway::Ask(const std::string& type) const {
  const std::optional<std::string> text =
      ShellOutput("swaymsg -r -s " + Quoted(ipc_socket_) + " -t " + type);
  return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
}

std::optional<Rect> HeadlessSway::WaitForWindow(const std::string& title,
                                                std::chrono::milliseconds timeout) {
  std::optional<Rect> frame;
  // The caller says which window it waited for.
  static_cast<void>(WaitFor(
      "a window titled " + title,
      [&] {
        const nlohmann::json tree = Ask("get_tree");
        const nlohmann::json* view = FindView(tree, title);
        if (view == nullptr)
          return false;
        frame = RectOf((*view)["rect"]);
        const Rect decoration = RectOf((*view)["deco_rect"]);
        frame->y -= decoration.height;
        frame->height += decoration.height;
        return true;
      },
      timeout, PollInterval));
  return frame;
}

std::optional<Rect> HeadlessSway::WindowContent(const std::string& title) {
  const nlohmann::json tree = Ask("get_tree");
  const nlohmann::json* view = FindView(tree, title);
  if (view == nullptr)
    return std::nullopt;
  Rect rect = RectOf((*view)["rect"]);
  const Rect inside = RectOf((*view)["window_rect"]);
  return Rect{rect.x + inside.x, rect.y + inside.y, inside.width, inside.height};
}

Rect HeadlessSway::Output() const {
  const nlohmann::json outputs = Ask("get_outputs");
  return outputs.is_array() && !outputs.empty() ? RectOf(outputs[0]["rect"]) : Rect{};
}

Rect HeadlessSway::Usable() const {
  const nlohmann::json workspaces = Ask("get_workspaces");
  for (const nlohmann::json& workspace : workspaces) {
    if (workspace.value("focused", false))
      return RectOf(workspace["rect"]);
  }
  return {};
}

}  // namespace flowtest
