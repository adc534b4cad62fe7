// The program: start-up, the frame loop until Esc is released, and the exit.
#pragma once

[[noreturn]] void Flow32Main();
