// Portolan.exe of this build, in Wine: the resources it carries (manifest,
// version, icon, pictures) read back from the file, and the program run as a
// user runs it: its window over the machine's own endpoints, one instance at
// a time, and the exit question.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "forms/picture_names.h"
#include "forms/portolan_texts.h"
#include "portolan_version.h"
#include "tests/win32/dialog_watch.h"
#include "win32/handles.h"
#include "win32/row_command_seams.h"

namespace portolan::testing {
namespace {

constexpr DWORD kStartLimit = 60000;  // a first snapshot under Wine is slow

#ifdef PORTOLAN_OWNER_TABLES
constexpr bool kOwnerBuild = true;
#else
constexpr bool kOwnerBuild = false;
#endif

// The program the tests read and run, as Windows names it: this build's
// Portolan.exe (Wine shows the root of the Linux file system as drive Z), or
// the copy a package installed, named by PORTOLAN_INSTALLED_PROGRAM.
std::string ProgramPath() {
  const char* installed = std::getenv("PORTOLAN_INSTALLED_PROGRAM");
  if (installed != nullptr && installed[0] != '\0') {
    return installed;
  }
  std::string path = "Z:" + std::string(PORTOLAN_PROGRAM);
  for (char& c : path) {
    c = c == '/' ? '\\' : c;
  }
  return path;
}

// The program's file, loaded for its resources only.
class ProgramResources : public ::testing::Test {
 protected:
  std::string Resource(const char* name, const char* type) const {
    const HRSRC found = FindResourceA(module_.Get(), name, type);
    if (found == nullptr) {
      return {};
    }
    const HGLOBAL loaded = LoadResource(module_.Get(), found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes != nullptr ? std::string(bytes, SizeofResource(module_.Get(), found)) : std::string();
  }

  void SetUp() override {
    module_ = win32::Owned<win32::LibraryTraits>(LoadLibraryExA(
        ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module_) << ProgramPath();
  }

  win32::Owned<win32::LibraryTraits> module_;
};

// Every occurrence of an element's start tag, as written.
std::vector<std::string> Elements(const std::string& xml, const std::string& name) {
  std::vector<std::string> found;
  for (std::size_t at = xml.find("<" + name); at != std::string::npos; at = xml.find("<" + name, at + 1)) {
    const char after = xml[at + 1 + name.size()];
    if (after == ' ' || after == '>' || after == '/' || after == '\n' || after == '\r') {
      found.push_back(xml.substr(at, xml.find('>', at) - at + 1));
    }
  }
  return found;
}

TEST_F(ProgramResources, ManifestAsksForItsBuildsLevelTheCommonControlsAndDpiAwareness) {
  const std::string manifest = Resource(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_FALSE(manifest.empty());
  const std::vector<std::string> assembly = Elements(manifest, "assembly");
  ASSERT_EQ(assembly.size(), 1U);
  EXPECT_NE(assembly[0].find("xmlns=\"urn:schemas-microsoft-com:asm.v1\""), std::string::npos);
  EXPECT_NE(assembly[0].find("manifestVersion=\"1.0\""), std::string::npos);
  const std::vector<std::string> trust = Elements(manifest, "trustInfo");
  ASSERT_EQ(trust.size(), 1U);
  EXPECT_NE(trust[0].find("xmlns=\"urn:schemas-microsoft-com:asm.v3\""), std::string::npos);

  const std::vector<std::string> level = Elements(manifest, "requestedExecutionLevel");
  ASSERT_EQ(level.size(), 1U);
  const std::string expected = kOwnerBuild ? "<requestedExecutionLevel level=\"requireAdministrator\"/>"
                                           : "<requestedExecutionLevel level=\"asInvoker\"/>";
  EXPECT_EQ(level[0], expected) << "the level and no other attribute";
  EXPECT_EQ(manifest.find("requireAdministrator") != std::string::npos, kOwnerBuild);

  const std::vector<std::string> identities = Elements(manifest, "assemblyIdentity");
  ASSERT_EQ(identities.size(), 1U);
  EXPECT_NE(identities[0].find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos);
  EXPECT_NE(identities[0].find("version=\"6.0.0.0\""), std::string::npos);
  EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
}

std::string VersionString(const std::string& block, const std::string& name) {
  void* value = nullptr;
  UINT length = 0;
  const std::string query = "\\StringFileInfo\\080403A8\\" + name;
  if (VerQueryValueA(block.data(), query.c_str(), &value, &length) == FALSE || length == 0) {
    return {};
  }
  return std::string(static_cast<const char*>(value), length - 1);
}

TEST(ProgramVersionTest, VersionSaysWhatTheProgramIsInChinese) {
  const std::string path = ProgramPath();
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
  ASSERT_GT(size, 0U);
  std::string block(size, '\0');
  ASSERT_NE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()), FALSE);
  EXPECT_EQ(VersionString(block, "FileDescription"),
            kOwnerBuild ? "网络连接查看器（所有者表版本）" : "网络连接查看器（扩展表版本）");
  EXPECT_EQ(VersionString(block, "CompanyName"), "Portolan 开发组");
  EXPECT_EQ(VersionString(block, "OriginalFilename"), "Portolan.exe");
  EXPECT_EQ(VersionString(block, "FileVersion"), PORTOLAN_FILE_VERSION);
  EXPECT_EQ(VersionString(block, "ProductVersion"), PORTOLAN_VERSION);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_NE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length), FALSE);
  const DWORD majorMinor = (DWORD{PORTOLAN_VERSION_MAJOR} << 16) | DWORD{PORTOLAN_VERSION_MINOR};
  EXPECT_EQ(fixed->dwFileVersionMS, majorMinor);
  EXPECT_EQ(fixed->dwProductVersionMS, majorMinor);
}

TEST_F(ProgramResources, IconAndPicturesAreThereByTheirNames) {
  for (const int size : {16, 32, 48, 256}) {
    const win32::OwnedIcon icon(
        static_cast<HICON>(LoadImageA(module_.Get(), "MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
    EXPECT_TRUE(icon) << size;
  }
  for (const ui::TPicture& picture : {forms::kGlyphHomePage, forms::kGlyphHelp, forms::kGlyphRefresh,
                                      forms::kGlyphEndProcess, forms::kManageGlyph}) {
    const std::string name(picture.Name);
    const win32::OwnedBitmap bitmap(static_cast<HBITMAP>(
        LoadImageA(module_.Get(), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    ASSERT_TRUE(bitmap) << name;
    BITMAP shape{};
    GetObjectA(bitmap.Get(), sizeof shape, &shape);
    EXPECT_EQ(shape.bmWidth, picture.Width) << name;
    EXPECT_EQ(shape.bmHeight, picture.Height) << name;
  }
}

// ---- The program run -------------------------------------------------------------

// The option of host names off in the settings file beside the program
// while it runs, so that no lookup of the machine's remote addresses leaves
// it; the file is put back as it was after.
class NamesOff {
 public:
  NamesOff() {
    const std::string path = ProgramPath();
    ini_ = path.substr(0, path.find_last_of("\\/") + 1) + "Portolan.ini";
    existed_ = GetFileAttributesA(ini_.c_str()) != INVALID_FILE_ATTRIBUTES;
    std::array<char, 16> value{};
    GetPrivateProfileStringA("Set", "ResolveNames", "", value.data(), static_cast<DWORD>(value.size()), ini_.c_str());
    written_ = value[0] == '\0' && WritePrivateProfileStringA("Set", "ResolveNames", "0", ini_.c_str()) != FALSE;
  }
  NamesOff(const NamesOff&) = delete;
  NamesOff& operator=(const NamesOff&) = delete;
  ~NamesOff() {
    if (!written_) {
      return;
    }
    if (existed_) {
      WritePrivateProfileStringA("Set", "ResolveNames", nullptr, ini_.c_str());
    } else {
      DeleteFileA(ini_.c_str());
    }
  }

 private:
  std::string ini_;
  bool existed_ = false;
  bool written_ = false;
};

class RunningProgram {
 public:
  explicit RunningProgram(const std::string& arguments = {}) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string command = "\"" + ProgramPath() + "\"" + (arguments.empty() ? "" : " " + arguments);
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process) != FALSE) {
      process_ = win32::KernelHandle(process.hProcess);
      CloseHandle(process.hThread);
      id_ = process.dwProcessId;
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  // A program the test leaves running is ended.
  ~RunningProgram() {
    if (process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.Get(), 99);
      WaitForSingleObject(process_.Get(), 5000);
    }
  }

  DWORD Id() const { return id_; }
  bool Started() const { return static_cast<bool>(process_); }
  // The exit code once the program has ended within the limit; none before.
  std::optional<DWORD> WaitForEnd(DWORD limit) const {
    if (WaitForSingleObject(process_.Get(), limit) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.Get(), &code);
    return code;
  }

 private:
  NamesOff namesOff_;  // made before the program starts, gone after it ended
  win32::KernelHandle process_;
  DWORD id_ = 0;
};

// The main windows of a process.
std::vector<HWND> MainWindows(DWORD process) {
  struct Search {
    DWORD process;
    std::vector<HWND> found;
  } search{process, {}};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        std::array<char, 32> className{};
        GetClassNameA(window, className.data(), static_cast<int>(className.size()));
        if (owner == s.process && std::string(className.data()) == "PortolanForm") {
          s.found.push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForMainWindow(DWORD process, DWORD limit) {
  const DWORD start = GetTickCount();
  for (;;) {
    const std::vector<HWND> windows = MainWindows(process);
    if (!windows.empty() && IsWindowVisible(windows[0]) != FALSE) {
      return windows[0];
    }
    if (GetTickCount() - start >= limit) {
      return nullptr;
    }
    Sleep(50);
  }
}

std::string Text(HWND window) {
  std::array<char, 512> text{};
  GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
  return text.data();
}

// While another instance holds the name, a start shows the message and ends
// without a window.
TEST(ProgramRunTest, SecondStartTellsAndOpensNoWindow) {
  const win32::KernelHandle held(CreateMutexA(nullptr, FALSE, "Portolan"));
  ASSERT_TRUE(held);
  const RunningProgram second;
  ASSERT_TRUE(second.Started());
  DialogWatch watch(0, second.Id(), IDOK);
  const std::optional<SeenDialog>& seen = watch.Seen();
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->Caption, texts::kApplicationTitle);
  EXPECT_EQ(seen->Text, texts::kAlreadyRunning);
  EXPECT_TRUE(seen->Ok);
  EXPECT_FALSE(seen->Yes);
  EXPECT_TRUE(MainWindows(second.Id()).empty());
  EXPECT_EQ(second.WaitForEnd(10000), std::optional<DWORD>(0));
}

// A start in another instance's place waits for that one to end, then runs.
TEST(ProgramRunTest, RestartWaitsForTheInstanceItReplaces) {
  win32::KernelHandle held(CreateMutexA(nullptr, FALSE, "Portolan"));
  ASSERT_TRUE(held);
  const RunningProgram restarted(std::string(win32::kRestartSwitch));
  ASSERT_TRUE(restarted.Started());
  EXPECT_EQ(WaitForMainWindow(restarted.Id(), 1000), nullptr);
  held = {};
  const HWND window = WaitForMainWindow(restarted.Id(), kStartLimit);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Text(window), texts::kCaption);
}

// The program as a user starts it: its window over the machine's endpoints;
// a second start finds it running; the exit question keeps the window on No
// and ends the program on Yes.
TEST(ProgramRunTest, FirstStartShowsTheWindowUntilTheUserConfirmsTheExit) {
  const RunningProgram first;
  ASSERT_TRUE(first.Started());
  const HWND window = WaitForMainWindow(first.Id(), kStartLimit);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Text(window), texts::kCaption);
  EXPECT_NE(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  const HWND list = FindWindowExA(window, nullptr, WC_LISTVIEWA, nullptr);
  ASSERT_NE(list, nullptr);
  const auto rows = SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
  RecordProperty("rows", static_cast<int>(rows));
  const HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
  EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 9);

  {
    const RunningProgram second;
    DialogWatch watch(0, second.Id(), IDOK);
    ASSERT_TRUE(watch.Seen().has_value());
    EXPECT_EQ(watch.Seen()->Text, texts::kAlreadyRunning);
    EXPECT_EQ(second.WaitForEnd(10000), std::optional<DWORD>(0));
    EXPECT_EQ(MainWindows(first.Id()).size(), 1U);
  }

  {
    DialogWatch watch(0, first.Id(), IDNO);
    PostMessageA(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(watch.Seen().has_value());
    EXPECT_EQ(watch.Seen()->Caption, texts::kApplicationTitle);
    EXPECT_EQ(watch.Seen()->Text, texts::kMsgConfirmExit);
    EXPECT_EQ(watch.Seen()->DefaultButton, IDYES);
    EXPECT_EQ(first.WaitForEnd(500), std::nullopt);
    EXPECT_NE(IsWindowVisible(window), FALSE);
  }
  DialogWatch watch(0, first.Id(), IDYES);
  PostMessageA(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(watch.Seen().has_value());
  EXPECT_EQ(first.WaitForEnd(10000), std::optional<DWORD>(0));
}

}  // namespace
}  // namespace portolan::testing
