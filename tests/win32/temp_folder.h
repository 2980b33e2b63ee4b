/*
 * Each constructor attempt names a folder from the process ID, the tick count and the attempt
 * number, and the loop keeps trying until one such folder is created. The destructor then removes
 * the folder's entries and finally the folder itself.
 */
#pragma once
// A folder of a test's own under the temporary folder, removed with what it
// holds (one level deep).

#include <windows.h>

#include <array>
#include <string>

namespace portolan::testing {

class TempFolder {
 public:
  TempFolder() {
    std::array<char, MAX_PATH + 1> base{};
    GetTempPathA(MAX_PATH, base.data());
    // The attempt number changes the name even within one tick, so a name already taken just leads
    // to the next try.
    for (unsigned attempt = 0;; ++attempt) {
      path_ = std::string(base.data()) + "portolan-test-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(GetTickCount()) + "-" + std::to_string(attempt) + "\\";
      if (CreateDirectoryA(path_.c_str(), nullptr) != FALSE) {
        return;
      }
    }
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((path_ + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") {
          continue;
        }
        const std::string path = path_ + name;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          // RemoveDirectoryA removes only an empty folder, so a subfolder that still holds files
          // stays behind.
          RemoveDirectoryA(path.c_str());
        } else {
          DeleteFileA(path.c_str());
        }
      } while (FindNextFileA(search, &found) != FALSE);
      FindClose(search);
    }
    // This fails while any entry remains, and the folder is then left in place.
    RemoveDirectoryA(path_.c_str());
  }

  // With its backslash.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace portolan::testing
