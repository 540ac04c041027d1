// Outcomes as values: a Status is ok or carries a code and a message that
// names the file first and the problem second. Result<T> holds a value or a
// failed Status.
#ifndef ZENDRI_FOUNDATION_STATUS_H_
#define ZENDRI_FOUNDATION_STATUS_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace zendri {

class [[nodiscard]] Status {
 public:
  enum class Code {
    kOk,
    kNotFound,
    kMalformed,
    kIOError,
    kUnsafe,
    kNothingSelected,
    kNotChosen,
  };

  Status() = default;
  static Status Ok() { return Status(); }
  // `what` is normally a file path; `problem` says what went wrong with it.
  static Status NotFound(std::string_view what, std::string_view problem = {});
  static Status Malformed(std::string_view what, std::string_view problem = {});
  static Status IOError(std::string_view what, std::string_view problem = {});
  static Status Unsafe(std::string_view what, std::string_view problem = {});
  // Refusals of the request itself, before anything is touched, not faults
  // of a file; `text` is the whole message shown to the user.
  // NothingSelected: there is nothing to work on (no character selected).
  static Status NothingSelected(std::string_view text);
  // NotChosen: a choice the request needs was not made (no patch chosen).
  static Status NotChosen(std::string_view text);

  bool ok() const { return code_ == Code::kOk; }
  bool IsNotFound() const { return code_ == Code::kNotFound; }
  bool IsMalformed() const { return code_ == Code::kMalformed; }
  bool IsIOError() const { return code_ == Code::kIOError; }
  bool IsUnsafe() const { return code_ == Code::kUnsafe; }
  bool IsNothingSelected() const { return code_ == Code::kNothingSelected; }
  bool IsNotChosen() const { return code_ == Code::kNotChosen; }
  Code code() const { return code_; }
  // "what: problem", or just "what" when there is no problem text.
  const std::string& message() const { return message_; }
  // The message with the kind in front, e.g. "IO error: a.cns: disk full".
  std::string ToString() const;

 private:
  Status(Code code, std::string_view what, std::string_view problem);
  Code code_ = Code::kOk;
  std::string message_;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  // Requires: !status.ok().
  Result(Status status) : status_(std::move(status)) {}  // NOLINT

  bool ok() const { return value_.has_value(); }
  const Status& status() const { return status_; }
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T value_or(T fallback) const& { return ok() ? *value_ : std::move(fallback); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace zendri

#endif  // ZENDRI_FOUNDATION_STATUS_H_
