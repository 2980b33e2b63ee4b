/*
 * Resolves a list of addresses synchronously by running a NameResolver with the calling thread
 * standing in as its window thread. The resolver's posted deliveries queue in WaitingThread and
 * run only when NamesAtOnce pumps them with RunNext; the arrived callback then crosses each
 * address off the waiting set and copies any name it has into the result.
 */
#include "names/names_at_once.h"

#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <utility>

#include "names/name_resolver.h"

namespace portolan {
namespace {

// The calling thread as the resolver's window thread: posted calls wait
// until it runs them.
class WaitingThread final : public WindowThread {
 public:
  void Post(std::function<void()> call) override {
    const std::lock_guard lock(mutex_);
    posted_.push_back(std::move(call));
    arrived_.notify_all();
  }

  // Runs the next posted call; false where none came before `until`.
  bool RunNext(std::chrono::steady_clock::time_point until) {
    std::function<void()> call;
    {
      std::unique_lock lock(mutex_);
      // The predicate form returns false only if the deadline passes with nothing posted.
      if (!arrived_.wait_until(lock, until, [this] { return !posted_.empty(); })) {
        return false;
      }
      call = std::move(posted_.front());
      posted_.pop_front();
    }
    // The call runs outside the lock, so workers can keep posting while it runs.
    call();
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace

std::map<std::string, std::string> NamesAtOnce(std::shared_ptr<HostLookup> lookup,
                                               const std::vector<std::string>& addresses,
                                               std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  WaitingThread thread;
  // The set drops duplicate addresses, so each is asked once and crossed off once.
  std::set<std::string> waiting(addresses.begin(), addresses.end());
  std::map<std::string, std::string> names;
  // Filled in just after the resolver is made; the callback runs only inside RunNext, after that.
  NameResolver* asked = nullptr;
  NameResolver resolver(std::move(lookup), thread, [&](const std::vector<std::string>& arrived) {
    for (const std::string& address : arrived) {
      waiting.erase(address);
      if (const std::string* name = asked->Name(address)) {
        names.emplace(address, *name);
      }
    }
  });
  asked = &resolver;
  for (const std::string& address : waiting) {
    resolver.Ask(address);
  }
  // Ends once every address answered or the deadline passed; the resolver then goes with the
  // function, stopping its workers.
  while (!waiting.empty() && thread.RunNext(until)) {
  }
  return names;
}

}  // namespace portolan
