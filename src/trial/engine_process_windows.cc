#include <chrono>
#include <string>
#include <string_view>

#include "foundation/display_text.h"
#include "foundation/windows_api.h"
#include "trial/engine_process.h"

namespace zendri {

namespace {

std::wstring Widen(std::string_view bytes) {
  if (bytes.empty()) return std::wstring();
  const UINT code_page = IsValidUtf8(bytes) ? CP_UTF8 : CP_ACP;
  const int size = static_cast<int>(bytes.size());
  const int wide_size =
      MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  if (wide_size <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(wide_size), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), wide_size);
  return wide;
}

// One argument quoted as the C runtime splits a command line: blanks and
// quotes inside stay one argument, backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return arg;
  }
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const {
    return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

}  // namespace

EngineRun RunEngine(const EngineCommand& command,
                    const std::function<bool()>& keep_going) {
  EngineRun run;
  SECURITY_ATTRIBUTES inherit = {};
  inherit.nLength = sizeof(inherit);
  inherit.bInheritHandle = TRUE;
  Handle output(CreateFileW(Widen(command.output_path).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!output.valid()) {
    run.problem = command.output_path + ": cannot write it";
    return run;
  }
  // Everything the engine starts belongs to the job, and closing the job's
  // last handle, ours, ends all of it: also when this process is killed.
  Handle job(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!job.valid() ||
      !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation,
                               &limits, sizeof(limits))) {
    run.problem = "cannot make a job object for " + command.program;
    return run;
  }
  const std::wstring program = Widen(command.program);
  std::wstring line = Quoted(program);
  for (const std::string& arg : command.args) line += L" " + Quoted(Widen(arg));
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = output.get();
  startup.hStdError = output.get();
  PROCESS_INFORMATION process = {};
  const std::wstring folder = Widen(command.working_folder);
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr,
                      /*bInheritHandles=*/TRUE, CREATE_SUSPENDED, nullptr,
                      folder.c_str(), &startup, &process)) {
    run.problem = "cannot run " + command.program;
    return run;
  }
  Handle process_handle(process.hProcess);
  Handle thread(process.hThread);
  if (!AssignProcessToJobObject(job.get(), process_handle.get())) {
    TerminateProcess(process_handle.get(), 1);
    run.problem = "cannot put " + command.program + " in a job object";
    return run;
  }
  ResumeThread(thread.get());
  run.started = true;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::seconds(command.timeout_seconds);
  while (WaitForSingleObject(process_handle.get(), 100) == WAIT_TIMEOUT) {
    if (std::chrono::steady_clock::now() >= deadline) {
      run.timed_out = true;
    } else if (keep_going && !keep_going()) {
      run.ended_early = true;
    } else {
      continue;
    }
    TerminateJobObject(job.get(), 1);
    WaitForSingleObject(process_handle.get(), 5000);
    return run;
  }
  DWORD code = 0;
  if (GetExitCodeProcess(process_handle.get(), &code)) {
    run.exit_code = static_cast<int>(code);
  }
  // What the engine left running goes with it.
  TerminateJobObject(job.get(), 0);
  return run;
}

}  // namespace zendri
