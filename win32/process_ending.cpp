/*
 * Ends a process for the row commands, and tells whether the program sees every user's processes
 * and can restart itself elevated. OpenToEnd opens one handle with the rights to terminate, to
 * read the image name and to wait. ProcessToEnd owns that handle, so the path compared and the
 * process terminated are the same process. SeesEveryUsersProcesses is true outright when the table
 * source names every owner, and otherwise only when this process's token is elevated.
 */
#include <windows.h>
#include <shellapi.h>

#include <utility>

#include "forms/portolan_texts.h"
#include "win32/desktop_seams.h"
#include "win32/endpoint_tables.h"
#include "win32/handles.h"
#include "win32/row_command_seams.h"

namespace portolan::win32 {
namespace {

class ProcessToEnd final : public RunningProcess {
 public:
  explicit ProcessToEnd(KernelHandle process) : process_(std::move(process)) {}

  // A path longer than the snapshot's lookup takes is not read at all: it
  // could not equal a row's path.
  std::string ImagePath() override {
    PathBuffer name{};
    auto size = static_cast<DWORD>(name.size());
    if (QueryFullProcessImageNameA(process_.Get(), 0, name.data(), &size) == FALSE || size >= name.size()) {
      return {};
    }
    // On success size counts the characters written, without the ending zero.
    return std::string(name.data(), size);
  }

  bool Terminate() override { return TerminateProcess(process_.Get(), 0) != FALSE; }

  // A zero timeout only polls: the handle is signalled once the process has exited, so this never
  // blocks.
  bool HasEnded() override { return WaitForSingleObject(process_.Get(), 0) == WAIT_OBJECT_0; }

 private:
  KernelHandle process_;
};

}  // namespace

std::unique_ptr<RunningProcess> WindowsProcesses::OpenToEnd(std::uint32_t processId) {
  constexpr DWORD kAccess = PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;
  KernelHandle process(OpenProcess(kAccess, FALSE, processId));
  // OpenProcess gives null when the process is gone or the rights are refused, and the caller then
  // gets no process.
  if (!process) {
    return nullptr;
  }
  return std::make_unique<ProcessToEnd>(std::move(process));
}

bool WindowsProcesses::SeesEveryUsersProcesses() {
  if (TablesNameEveryOwner()) {
    return true;
  }
  HANDLE token = nullptr;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == FALSE) {
    return false;
  }
  const KernelHandle owned(token);
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  return GetTokenInformation(owned.Get(), TokenElevation, &elevation, sizeof elevation, &size) != FALSE &&
         elevation.TokenIsElevated != 0;
}

std::string WindowsProcesses::HowToSeeAll() { return std::string(texts::kLimitedTipWindows); }

RestartOutcome WindowsProcesses::RestartElevated() {
  const std::string program = ProgramPath();
  if (program.empty()) {
    return RestartOutcome::Failed;
  }
  const std::string parameters(kRestartSwitch);
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // The system's consent prompt, not its error boxes; returns once the new
  // process runs or the user said no.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = "runas";
  info.lpFile = program.c_str();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExA(&info) == FALSE) {
    // ERROR_CANCELLED is what ShellExecuteEx leaves when the user turns down the consent prompt.
    // Any other failure counts as Failed.
    return GetLastError() == ERROR_CANCELLED ? RestartOutcome::Declined : RestartOutcome::Failed;
  }
  return RestartOutcome::Started;
}

}  // namespace portolan::win32
