#pragma once
// Owners of the Windows handles the program holds, all made from one
// template, and binding of a function by name.

#include <windows.h>
#include <commctrl.h>

#include <utility>

namespace portolan::win32 {

// A handle released once, by the owner that holds it last. `Traits` names
// the handle type, its release call and the value that means "none".
template <typename Traits>
class Owned {
 public:
  using Handle = typename Traits::Handle;

  Owned() = default;
  explicit Owned(Handle handle) : handle_(Traits::IsNone(handle) ? Handle{} : handle) {}
  Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
  Owned& operator=(Owned&& other) noexcept {
    Owned taken(std::move(other));
    std::swap(handle_, taken.handle_);
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  ~Owned() {
    if (handle_ != Handle{}) {
      Traits::Release(handle_);
    }
  }

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Handle{}; }

 private:
  Handle handle_{};
};

struct KernelTraits {
  using Handle = HANDLE;
  static bool IsNone(HANDLE handle) { return handle == INVALID_HANDLE_VALUE; }
  static void Release(HANDLE handle) { CloseHandle(handle); }
};

struct LibraryTraits {
  using Handle = HMODULE;
  static bool IsNone(HMODULE) { return false; }
  static void Release(HMODULE module) { FreeLibrary(module); }
};

// A GDI object: font, brush, bitmap.
template <typename Object>
struct GdiTraits {
  using Handle = Object;
  static bool IsNone(Object) { return false; }
  static void Release(Object object) { DeleteObject(object); }
};

struct IconTraits {
  using Handle = HICON;
  static bool IsNone(HICON) { return false; }
  static void Release(HICON icon) { DestroyIcon(icon); }
};

struct MenuTraits {
  using Handle = HMENU;
  static bool IsNone(HMENU) { return false; }
  static void Release(HMENU menu) { DestroyMenu(menu); }
};

struct ImageListTraits {
  using Handle = HIMAGELIST;
  static bool IsNone(HIMAGELIST) { return false; }
  static void Release(HIMAGELIST list) { ImageList_Destroy(list); }
};

// A memory device context.
struct DcTraits {
  using Handle = HDC;
  static bool IsNone(HDC) { return false; }
  static void Release(HDC dc) { DeleteDC(dc); }
};

// A window the program made, destroyed with its owner unless it is gone already.
struct WindowTraits {
  using Handle = HWND;
  static bool IsNone(HWND) { return false; }
  static void Release(HWND window) {
    if (IsWindow(window) != FALSE) {
      DestroyWindow(window);
    }
  }
};

// A kernel object handle; INVALID_HANDLE_VALUE holds nothing.
using KernelHandle = Owned<KernelTraits>;
using OwnedFont = Owned<GdiTraits<HFONT>>;
using OwnedBrush = Owned<GdiTraits<HBRUSH>>;
using OwnedPen = Owned<GdiTraits<HPEN>>;
using OwnedBitmap = Owned<GdiTraits<HBITMAP>>;
using OwnedIcon = Owned<IconTraits>;
using OwnedMenu = Owned<MenuTraits>;
using OwnedDc = Owned<DcTraits>;
using OwnedImageList = Owned<ImageListTraits>;
using OwnedWindow = Owned<WindowTraits>;

// A library loaded by the program, by name.
class LoadedLibrary : public Owned<LibraryTraits> {
 public:
  LoadedLibrary() = default;
  explicit LoadedLibrary(const char* name) : Owned(LoadLibraryA(name)) {}
};

// Selects a GDI object into a device context for as long as it lives.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object)
      : dc_(dc), old_(object != nullptr ? SelectObject(dc, object) : nullptr) {}
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  ~SelectedObject() {
    if (old_ != nullptr) {
      SelectObject(dc_, old_);
    }
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// The named export of a module as a typed function pointer, or null.
template <typename Function>
Function BindExport(HMODULE module, const char* name) {
  if (module == nullptr) {
    return nullptr;
  }
  // Exports are reached as untyped procedures and must be cast to their type.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
  return reinterpret_cast<Function>(GetProcAddress(module, name));
#pragma GCC diagnostic pop
}

}  // namespace portolan::win32
