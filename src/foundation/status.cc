/*
 * Builds Status values and turns them into text. The named factories go through one private
 * constructor, which joins both parts into the message, and ToString puts the kind in front of it.
 */
#include "foundation/status.h"

namespace zendri {

Status::Status(Code code, std::string_view what, std::string_view problem)
    : code_(code), message_(what) {
  if (!problem.empty()) {
    // The separator needs text on both sides: "a.cns" and "disk full" give "a.cns: disk full", an
    // empty `what` gives just "disk full".
    if (!message_.empty()) message_ += ": ";
    message_ += problem;
  }
}

Status Status::NotFound(std::string_view what, std::string_view problem) {
  return Status(Code::kNotFound, what, problem);
}
Status Status::Malformed(std::string_view what, std::string_view problem) {
  return Status(Code::kMalformed, what, problem);
}
Status Status::IOError(std::string_view what, std::string_view problem) {
  return Status(Code::kIOError, what, problem);
}
Status Status::Unsafe(std::string_view what, std::string_view problem) {
  return Status(Code::kUnsafe, what, problem);
}
Status Status::NothingSelected(std::string_view text) {
  return Status(Code::kNothingSelected, text, {});
}
Status Status::NotChosen(std::string_view text) {
  return Status(Code::kNotChosen, text, {});
}

std::string Status::ToString() const {
  switch (code_) {
    case Code::kOk:
      return "OK";
    case Code::kNotFound:
      return "Not found: " + message_;
    case Code::kMalformed:
      return "Malformed: " + message_;
    case Code::kIOError:
      return "IO error: " + message_;
    case Code::kUnsafe:
      return "Unsafe: " + message_;
    case Code::kNothingSelected:
      return "Nothing selected: " + message_;
    case Code::kNotChosen:
      return "Not chosen: " + message_;
  }
  // Reached only by a value outside the enum; with no default case, compilers can warn when a new
  // code lacks its text.
  return message_;
}

}  // namespace zendri
