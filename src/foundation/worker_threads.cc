/*
 * Runs one body on several threads and turns CPU quota text into a processor count. Start wraps
 * the body so that an exception lands in failure_ under the mutex, and Join hands it to its caller
 * once the threads have ended. The destructor also joins, but drops a kept exception.
 */
#include "foundation/worker_threads.h"

#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

namespace zendri {

namespace {

// The next blank-separated word of `text` from `at`, which moves past it.
std::string_view NextWord(std::string_view text, size_t& at) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t begin = text.find_first_not_of(kBlanks, at);
  if (begin == std::string_view::npos) {
    at = text.size();
    return {};
  }
  // The last word has no blank after it; npos is then cut down to the text's length.
  const size_t end = std::min(text.find_first_of(kBlanks, begin), text.size());
  at = end;
  return text.substr(begin, end - begin);
}

std::optional<int64_t> WholeNumber(std::string_view word) {
  int64_t value = 0;
  const auto [end, error] =
      std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be digits after an optional minus: "12x", "+5" and overflow give nothing.
  if (error != std::errc() || end != word.data() + word.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::thread StartThread(std::function<void()> body) {
  return std::thread(std::move(body));
}

WorkerThreads::WorkerThreads(ThreadStart start, std::function<void()> wake)
    : start_(std::move(start)), wake_(std::move(wake)) {}

WorkerThreads::~WorkerThreads() {
  // After Join the list is empty, so wake_ isn't called.
  if (!threads_.empty() && wake_) wake_();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

int32_t WorkerThreads::Start(int32_t count, const std::function<void()>& body) {
  if (count <= 0) return 0;
  // Room first, so that a thread once started is always held here.
  threads_.reserve(threads_.size() + static_cast<size_t>(count));
  int32_t started = 0;
  for (; started < count; ++started) {
    // Each thread owns a copy of the body, so the caller's may go once Start returns.
    std::function<void()> kept = [this, body] {
      try {
        body();
      } catch (...) {
        const MutexLock lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
      }
    };
    try {
      threads_.push_back(start_(std::move(kept)));
    } catch (const std::system_error&) {
      // The system has no thread to spare: those started do the work.
      break;
    }
  }
  return started;
}

void WorkerThreads::Join() {
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  // Emptying the list lets Start be used again.
  threads_.clear();
  std::exception_ptr failure;
  {
    const MutexLock lock(mutex_);
    // Taking the exception out keeps a second Join from throwing it again.
    failure = std::exchange(failure_, nullptr);
  }
  if (failure) std::rethrow_exception(failure);
}

std::optional<int32_t> ProcessorsOfQuota(int64_t quota, int64_t period) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  // Adding period - 1 before dividing could overflow; the remainder can't. 250000 per 100000 gives
  // 2 + 1 = 3.
  const int64_t processors = quota / period + (quota % period != 0 ? 1 : 0);
  return static_cast<int32_t>(
      std::min<int64_t>(processors, std::numeric_limits<int32_t>::max()));
}

std::optional<int32_t> ProcessorsOfCpuMax(std::string_view text) {
  size_t at = 0;
  const std::string_view quota = NextWord(text, at);
  const std::string_view period = NextWord(text, at);
  if (quota.empty() || period.empty() || !NextWord(text, at).empty()) {
    return std::nullopt;
  }
  const std::optional<int64_t> period_value = WholeNumber(period);
  if (quota == "max" || !period_value) return std::nullopt;
  // A negative quota parses here and is turned down by ProcessorsOfQuota.
  const std::optional<int64_t> quota_value = WholeNumber(quota);
  if (!quota_value) return std::nullopt;
  return ProcessorsOfQuota(*quota_value, *period_value);
}

}  // namespace zendri
