// Golden frames: a captured Screen checked pixel for pixel against a picture committed beside the
// test, which a person can look at.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace flowtest {

// `capture` (an indexed PNG the program wrote) has the size, the palette indices and the colours
// of `golden`. When it has not, the failure leaves the actual picture and a difference picture
// (the golden one dimmed, the pixels that differ in magenta) in the build's tests/evidence/
// folder, and says where they are.
::testing::AssertionResult MatchesGoldenFrame(const std::string& capture,
                                              const std::string& golden);

}  // namespace flowtest
