#pragma once
// The host names of remote addresses, looked up aside and kept for a while.
//
// The window's thread asks for an address (Ask) and reads the names known so
// far (Name); the lookups themselves run on a few workers, at most
// kMaxLookups at once, fed from a bounded queue. Answers come back to the
// window's thread in batches: one posted call carries every answer that came
// in since the previous one, and `arrived` hears of the batch's addresses.
//
// The cache is the window thread's: an address is looked up once while its
// lookup waits or runs, and again only after its entry has expired (answers
// live kAnswerLife, failures and addresses without a name kFailureLife).
// A name stays readable after its entry expired, until a new answer
// replaces it.
//
// Who owns what: the workers share the queue and the lookup with the
// resolver and go with the last of them; they never touch the resolver. A
// resolver that goes tells them to stop, waits for them at most kCloseWait,
// and leaves a worker still in a lookup to finish it alone: its answer is
// dropped.

// (<chrono> itself holds a character that code page 936 lacks; the
// durations come with <condition_variable>.)
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "desktop/seams.h"

namespace portolan {

class NameResolver {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // On the window's thread, with the addresses of one batch of answers.
  using Arrived = std::function<void(const std::vector<std::string>& addresses)>;

  static constexpr std::size_t kMaxLookups = 4;
  static constexpr std::size_t kMaxQueued = 4096;
  static constexpr std::chrono::minutes kAnswerLife{10};
  static constexpr std::chrono::minutes kFailureLife{1};
  static constexpr std::chrono::milliseconds kCloseWait{100};
  // How long an idle worker waits for more work before it ends: Wine can
  // keep a new thread waiting for seconds, so workers are not made per
  // lookup.
  static constexpr std::chrono::seconds kIdleWait{30};

  // The clock is steady_clock's unless another is given.
  NameResolver(std::shared_ptr<HostLookup> lookup, WindowThread& thread, Arrived arrived, Clock clock = {});
  NameResolver(const NameResolver&) = delete;
  NameResolver& operator=(const NameResolver&) = delete;
  ~NameResolver();

  // Has the address looked up unless its lookup waits or runs, or its entry
  // has not yet expired. Nothing where the queue is full: a later Ask tries
  // again.
  void Ask(std::string_view address);
  // The name known for the address; null while none is known, and for an
  // address without a name.
  const std::string* Name(std::string_view address) const;
  // Drops every lookup that has not started; the answers of those running
  // still arrive.
  void Forget();

 private:
  struct Shared;
  struct Entry {
    std::string name;
    std::chrono::steady_clock::time_point expires{};
    bool pending = true;
  };
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  void Deliver();  // on the window's thread: the batch waiting in `shared_`
  void DropExpired();

  std::shared_ptr<Shared> shared_;
  Arrived arrived_;
  Clock clock_;
  std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> cache_;
};

// Whether an address names a remote host at all: not empty, not the
// wildcard of a listener or an unconnected socket.
bool NameableAddress(std::string_view address);

}  // namespace portolan
