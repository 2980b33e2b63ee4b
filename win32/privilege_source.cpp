/*
 * Lets the snapshot turn one privilege on or off in this process's own access token. OwnToken
 * opens the token with only the right to adjust privileges and hands the handle to a
 * TokenPrivileges, which owns it. A caller first looks a privilege's name up to its LUID, then
 * adjusts the token by that LUID.
 */
#include <windows.h>

#include "win32/handles.h"
#include "win32/system_sources.h"

namespace portolan::win32 {
namespace {

class TokenPrivileges final : public AccessToken {
 public:
  explicit TokenPrivileges(KernelHandle token) : token_(std::move(token)) {}

  bool LookupPrivilege(const std::string& name, Luid& luid) override {
    LUID found{};
    if (LookupPrivilegeValueA(nullptr, name.c_str(), &found) == FALSE) {
      return false;
    }
    luid = {found.LowPart, found.HighPart};
    return true;
  }

  std::uint32_t AdjustPrivilege(const Luid& luid, std::uint32_t attributes) override {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Luid = {luid.LowPart, luid.HighPart};
    privileges.Privileges[0].Attributes = attributes;
    DWORD unused = 0;
    // AdjustTokenPrivileges can report success yet leave a privilege the token lacks unassigned,
    // and only the last error tells ERROR_SUCCESS apart from ERROR_NOT_ALL_ASSIGNED, so the last
    // error is answered instead of the call's BOOL.
    AdjustTokenPrivileges(token_.Get(), FALSE, &privileges, sizeof privileges, nullptr, &unused);
    return GetLastError();
  }

 private:
  KernelHandle token_;
};

class OwnToken final : public TokenSource {
 public:
  std::unique_ptr<AccessToken> OpenOwnToken() override {
    HANDLE token = nullptr;
    // No token gives null, and the caller then has no privilege to adjust.
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token) == FALSE) {
      return nullptr;
    }
    return std::make_unique<TokenPrivileges>(KernelHandle(token));
  }
};

}  // namespace

std::unique_ptr<TokenSource> MakeTokenSource() { return std::make_unique<OwnToken>(); }

}  // namespace portolan::win32
