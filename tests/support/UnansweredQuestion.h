#pragma once

#include "platform/ui/MessageBoxes.h"

namespace testsupport {

// The widget tests' handler of a scripted question no answer was queued for (set by their
// main()): the test did not expect the question, or forgot to say how the operator answers.
// Either way the test fails there, naming the question, and the box is cancelled.
ui::Answer failUnansweredQuestion(const ui::ShownBox& box);

}  // namespace testsupport
