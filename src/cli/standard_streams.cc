#include "cli/standard_streams.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/exit_codes.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zendri {

namespace {

// Takes nothing: every write fails, as it would to the closed stream.
class ClosedStream : public std::streambuf {};

bool output_closed = false;

#ifndef _WIN32
// A standard stream written straight to its descriptor, keeping the
// system's reason for the first write that failed (the C library's own
// buffer forgets it by the time the program ends).
class DescriptorOutput : public std::streambuf {
 public:
  // `line_buffered`: each line goes out as it ends (a terminal, where a
  // person reads the lines as they come).
  DescriptorOutput(int fd, size_t buffer_size, bool line_buffered)
      : fd_(fd), buffer_(buffer_size), line_buffered_(line_buffered) {
    if (!buffer_.empty()) setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return traits_type::not_eof(c);
    }
    const char byte = traits_type::to_char_type(c);
    if (buffer_.empty()) return Write(&byte, 1) ? c : traits_type::eof();
    sputc(byte);
    if (line_buffered_ && byte == '\n' && !Drain()) return traits_type::eof();
    return c;
  }
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    if (size > epptr() - pptr()) {
      if (!Drain() || !Write(data, static_cast<size_t>(size))) return 0;
      return size;
    }
    std::memcpy(pptr(), data, static_cast<size_t>(size));
    pbump(static_cast<int>(size));
    if (line_buffered_ &&
        std::memchr(data, '\n', static_cast<size_t>(size)) != nullptr &&
        !Drain()) {
      return 0;
    }
    return size;
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  bool Drain() {
    const size_t pending = static_cast<size_t>(pptr() - pbase());
    if (!buffer_.empty()) setp(buffer_.data(), buffer_.data() + buffer_.size());
    return pending == 0 || Write(buffer_.data(), pending);
  }
  bool Write(const char* data, size_t size) {
    if (error_ != 0) return false;
    while (size > 0) {
      const ssize_t written = ::write(fd_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        error_ = errno;
        return false;
      }
      data += written;
      size -= static_cast<size_t>(written);
    }
    return true;
  }

  int fd_;
  std::vector<char> buffer_;
  bool line_buffered_;
  int error_ = 0;
};

DescriptorOutput* output = nullptr;

// True when `fd` was closed; it then holds the null device.
bool FillIfClosed(int fd, int flags) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
  const int null_fd = ::open("/dev/null", flags | O_CLOEXEC);
  if (null_fd >= 0 && null_fd != fd) {
    ::dup2(null_fd, fd);
    ::close(null_fd);
  }
  return true;
}
#endif

}  // namespace

void PrepareStandardStreams() {
#ifndef _WIN32
  // In order, so each closed number is the lowest free one and open gives
  // it back.
  FillIfClosed(0, O_RDONLY);
  output_closed = FillIfClosed(1, O_WRONLY);
  const bool error_closed = FillIfClosed(2, O_WRONLY);
  std::signal(SIGPIPE, SIG_IGN);
  // The streams' buffers live to the very end: the library flushes the
  // standard streams after every static object has gone, so none of these
  // may be one.
  static ClosedStream* const closed = new ClosedStream;
  if (output_closed) {
    std::cout.rdbuf(closed);
  } else {
    output = new DescriptorOutput(1, 1 << 16, ::isatty(1) != 0);
    std::cout.rdbuf(output);
  }
  // Standard error unbuffered, as the C library keeps it.
  static DescriptorOutput* const error_output =
      new DescriptorOutput(2, 0, false);
  std::streambuf* const error_stream =
      error_closed ? static_cast<std::streambuf*>(closed) : error_output;
  std::cerr.rdbuf(error_stream);
  std::clog.rdbuf(error_stream);
#endif
}

int FinishStandardStreams(int status, std::ostream& out, std::ostream& err) {
  const int failed = status == kExitOk ? kExitProblem : status;
  out.flush();
  const bool is_cout = &out == &std::cout;
  const bool out_ok =
      out.good() &&
      (!is_cout || (std::fflush(stdout) == 0 && std::ferror(stdout) == 0));
  if (!out_ok) {
    int out_error = 0;
#ifndef _WIN32
    if (is_cout && output != nullptr) out_error = output->error();
#endif
    const std::string reason = output_closed ? "it is closed"
                               : out_error != 0
                                   ? std::string(std::strerror(out_error))
                                   : "a write to it failed";
    err << "zendri-cli: standard output: " << reason
        << "; what this run printed did not all arrive\n";
  }
  err.flush();
  const bool err_ok =
      err.good() && (&err != &std::cerr ||
                     (std::fflush(stderr) == 0 && std::ferror(stderr) == 0));
  return out_ok && err_ok ? status : failed;
}

}  // namespace zendri
