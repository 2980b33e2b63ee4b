#include <windows.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include "win32/row_command_seams.h"

namespace portolan::win32 {
namespace {

// A message-only window of this thread, made to own the clipboard while the
// text is put: a clipboard emptied without an owner takes no data.
class OwnerWindow {
 public:
  OwnerWindow()
      : window_(CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleA(nullptr), nullptr)) {}
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  ~OwnerWindow() {
    if (window_ != nullptr) {
      DestroyWindow(window_);
    }
  }
  HWND Get() const { return window_; }

 private:
  HWND window_;
};

class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner) : opened_(OpenClipboard(owner) != FALSE) {}
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  ~OpenedClipboard() {
    if (opened_) {
      CloseClipboard();
    }
  }
  explicit operator bool() const { return opened_; }

 private:
  bool opened_;
};

// A moveable global block, freed unless handed to the clipboard.
class GlobalBlock {
 public:
  explicit GlobalBlock(SIZE_T bytes) : block_(GlobalAlloc(GMEM_MOVEABLE, bytes)) {}
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  ~GlobalBlock() {
    if (block_ != nullptr) {
      GlobalFree(block_);
    }
  }
  HGLOBAL Get() const { return block_; }
  // The clipboard owns the block from now on.
  void Release() { block_ = nullptr; }

 private:
  HGLOBAL block_;
};

// The block's memory while it is locked.
class LockedBlock {
 public:
  explicit LockedBlock(HGLOBAL block)
      : block_(block), memory_(block != nullptr ? GlobalLock(block) : nullptr) {}
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  ~LockedBlock() {
    if (memory_ != nullptr) {
      GlobalUnlock(block_);
    }
  }
  void* Memory() const { return memory_; }

 private:
  HGLOBAL block_;
  void* memory_;
};

// Puts the characters, with a zero after them, in one format; false where no
// block could be filled or the clipboard refused it.
template <typename Char>
bool PutChars(UINT format, std::basic_string_view<Char> chars) {
  GlobalBlock block((chars.size() + 1) * sizeof(Char));
  {
    const LockedBlock locked(block.Get());
    if (locked.Memory() == nullptr) {
      return false;
    }
    auto* memory = static_cast<Char*>(locked.Memory());
    std::copy(chars.begin(), chars.end(), memory);
    memory[chars.size()] = Char{};
  }
  if (SetClipboardData(format, block.Get()) == nullptr) {
    return false;
  }
  block.Release();
  return true;
}

// The text converted from the ANSI code page; none where it cannot be.
std::optional<std::wstring> Widened(const std::string& text) {
  if (text.empty()) {
    return std::wstring();
  }
  if (text.size() > INT_MAX / 2) {
    return std::nullopt;
  }
  const int size = static_cast<int>(text.size());
  const int count = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  if (count <= 0) {
    return std::nullopt;
  }
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), count) != count) {
    return std::nullopt;
  }
  return wide;
}

}  // namespace

bool WindowsClipboard::PutText(const std::string& text) {
  const OwnerWindow owner;
  const OpenedClipboard clipboard(owner.Get());
  if (!clipboard || EmptyClipboard() == FALSE || !PutChars<char>(CF_TEXT, text)) {
    return false;
  }
  // Without a Unicode form of its own the system would make one when asked,
  // through the keyboard's language rather than the ANSI code page; where
  // none can be made here, that is what happens.
  if (const std::optional<std::wstring> wide = Widened(text)) {
    PutChars<wchar_t>(CF_UNICODETEXT, *wide);
  }
  return true;
}

}  // namespace portolan::win32
