#pragma once
// The one error type that ends a run. It carries the message shown to the user, as the
// run has it; each front end catches it once and shows it (a message box, or standard
// error and exit status 1).

#include <stdexcept>
#include <string>

namespace navorel {

class RunError : public std::runtime_error {
  public:
    explicit RunError(const std::string &message) : std::runtime_error(message) {}
};

// A dialog cancelled in the main window: the run does not start, and the message says why
// in the status line. It is no error, so no error box.
class RunCancelled : public RunError {
  public:
    using RunError::RunError;
};

// The text of the error box: the message with a period added when its last character
// sorts after ".".
std::string ErrorBoxText(const std::string &message);

// The message of a run that ran out of memory (std::bad_alloc), in every front end.
inline constexpr const char *OutOfMemoryMessage = "Not enough memory for the run";

} // namespace navorel
