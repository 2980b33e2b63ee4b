#pragma once
// A text that never changes once made, held once and shared by every copy:
// copying it copies a pointer. The texts of one process (its ID, name,
// path, description and company) are made once per snapshot and shared by
// all its records and rows. Copies may be made and dropped on any thread;
// the text itself is only read.
//
// It reads as a `const std::string&` wherever one is wanted, compares with
// any text by its bytes, joins texts with `+` into a std::string, and is
// made from one implicitly. Assigning a new
// text replaces the held one for this copy alone.

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace portolan {

class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string text)  // NOLINT(google-explicit-constructor): a text where a text is wanted
      : held_(text.empty() ? nullptr : new Held{std::move(text)}) {}
  SharedText(const char* text) : SharedText(std::string(text)) {}  // NOLINT(google-explicit-constructor)
  explicit SharedText(std::string_view text) : SharedText(std::string(text)) {}
  SharedText(const SharedText& other) noexcept : held_(other.held_) { Hold(); }
  SharedText(SharedText&& other) noexcept : held_(std::exchange(other.held_, nullptr)) {}
  SharedText& operator=(const SharedText& other) noexcept {
    SharedText(other).swap(*this);
    return *this;
  }
  SharedText& operator=(SharedText&& other) noexcept {
    SharedText(std::move(other)).swap(*this);
    return *this;
  }
  ~SharedText() { Release(); }

  const std::string& str() const { return held_ == nullptr ? Empty() : held_->text; }
  operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
  operator std::string_view() const { return View(); }    // NOLINT(google-explicit-constructor)
  bool empty() const { return held_ == nullptr; }
  std::size_t size() const { return View().size(); }
  const char* data() const { return str().data(); }
  const char* c_str() const { return str().c_str(); }
  void clear() { SharedText().swap(*this); }
  void swap(SharedText& other) noexcept { std::swap(held_, other.held_); }

  // The same for every copy of one made text, and distinct from any other
  // text alive; null for the empty text.
  const void* Identity() const { return held_; }

  // One comparison for each kind of text, so that none needs a conversion
  // and none is ambiguous with its reversed form.
  friend bool operator==(const SharedText& a, const SharedText& b) {
    return a.held_ == b.held_ || a.View() == b.View();
  }
  friend bool operator==(const SharedText& a, const std::string& b) { return a.View() == std::string_view(b); }
  friend bool operator==(const SharedText& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const SharedText& a, const char* b) { return a.View() == std::string_view(b); }
  friend std::strong_ordering operator<=>(const SharedText& a, const SharedText& b) {
    return a.View() <=> b.View();
  }
  friend std::strong_ordering operator<=>(const SharedText& a, const std::string& b) {
    return a.View() <=> std::string_view(b);
  }
  friend std::strong_ordering operator<=>(const SharedText& a, std::string_view b) {
    return a.View() <=> b;
  }
  friend std::strong_ordering operator<=>(const SharedText& a, const char* b) {
    return a.View() <=> std::string_view(b);
  }
  friend std::string operator+(const SharedText& a, const SharedText& b) { return a.str() + b.str(); }
  friend std::string operator+(const SharedText& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const SharedText& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const std::string& a, const SharedText& b) { return a + b.str(); }
  friend std::string operator+(const char* a, const SharedText& b) { return a + b.str(); }
  friend std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.str(); }

 private:
  struct Held {
    explicit Held(std::string t) : text(std::move(t)) {}
    const std::string text;
    std::atomic<std::uint32_t> copies{1};
  };

  // The text without a look at the empty one's storage.
  std::string_view View() const { return held_ == nullptr ? std::string_view() : std::string_view(held_->text); }
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }
  void Hold() const {
    if (held_ != nullptr) {
      held_->copies.fetch_add(1, std::memory_order_relaxed);
    }
  }
  void Release() {
    if (held_ != nullptr && held_->copies.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete held_;
    }
  }

  Held* held_ = nullptr;
};

}  // namespace portolan
