#include "names/name_resolver.h"

#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace portolan {
namespace {

// The most entries the cache keeps before it lets go of the expired ones.
constexpr std::size_t kMaxCached = 65536;

}  // namespace

// What the workers share with the resolver. `owner` is the window thread's
// alone; everything else is guarded by `mutex`.
struct NameResolver::Shared {
  explicit Shared(std::shared_ptr<HostLookup> hostLookup) : lookup(std::move(hostLookup)) {}

  const std::shared_ptr<HostLookup> lookup;
  NameResolver* owner = nullptr;

  std::mutex mutex;
  std::condition_variable work;   // an address queued, or stop
  std::condition_variable ended;  // a worker ended
  std::deque<std::string> queue;
  std::vector<std::pair<std::string, std::optional<std::string>>> ready;  // answers not yet posted on
  WindowThread* thread = nullptr;  // null once the resolver let go
  bool posted = false;             // a call to deliver `ready` waits on the window's thread
  bool stop = false;
  std::size_t workers = 0;
  std::size_t idle = 0;  // workers waiting for an address

  // A worker: takes addresses until told to stop or left idle kIdleWait.
  static void Work(const std::shared_ptr<Shared>& shared) noexcept;
  // Under the lock: posts the delivery of `ready` unless one waits already.
  static void PostReady(const std::shared_ptr<Shared>& shared);
};

void NameResolver::Shared::Work(const std::shared_ptr<Shared>& shared) noexcept {
  std::unique_lock lock(shared->mutex);
  while (!shared->stop) {
    if (shared->queue.empty()) {
      ++shared->idle;
      const bool woken = shared->work.wait_for(lock, kIdleWait, [&] { return shared->stop || !shared->queue.empty(); });
      --shared->idle;
      if (!woken) {
        break;
      }
      continue;
    }
    std::string address = std::move(shared->queue.front());
    shared->queue.pop_front();
    lock.unlock();
    std::optional<std::string> name;
    try {
      name = shared->lookup->NameOf(address);
    } catch (...) {
      // A lookup that fails in any way is a failure: no name.
    }
    lock.lock();
    if (shared->stop) {
      break;
    }
    try {
      shared->ready.emplace_back(std::move(address), std::move(name));
      PostReady(shared);
    } catch (...) {
      // No memory for the answer: its address stays pending until the
      // window goes.
    }
  }
  --shared->workers;
  shared->ended.notify_all();
}

void NameResolver::Shared::PostReady(const std::shared_ptr<Shared>& shared) {
  if (shared->posted || shared->thread == nullptr) {
    return;
  }
  shared->thread->Post([shared] {
    if (shared->owner != nullptr) {
      shared->owner->Deliver();
    }
  });
  shared->posted = true;
}

NameResolver::NameResolver(std::shared_ptr<HostLookup> lookup, WindowThread& thread, Arrived arrived, Clock clock)
    : shared_(std::make_shared<Shared>(std::move(lookup))),
      arrived_(std::move(arrived)),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {
  shared_->owner = this;
  shared_->thread = &thread;
}

NameResolver::~NameResolver() {
  shared_->owner = nullptr;
  std::unique_lock lock(shared_->mutex);
  shared_->stop = true;
  shared_->thread = nullptr;
  shared_->queue.clear();
  shared_->work.notify_all();
  shared_->ended.wait_for(lock, kCloseWait, [this] { return shared_->workers == 0; });
}

void NameResolver::Ask(std::string_view address) {
  const auto found = cache_.find(address);
  if (found != cache_.end() && (found->second.pending || clock_() < found->second.expires)) {
    return;
  }
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->queue.size() >= kMaxQueued) {
      return;
    }
    shared_->queue.emplace_back(address);
    if (shared_->queue.size() > shared_->idle && shared_->workers < kMaxLookups) {
      try {
        std::thread(Shared::Work, shared_).detach();
        ++shared_->workers;
      } catch (const std::system_error&) {
        // No thread to be had: the workers there are take the address; with
        // none, it waits for the next Ask that can start one.
      }
    }
    shared_->work.notify_one();
  }
  if (found != cache_.end()) {
    found->second.pending = true;
  } else {
    cache_.emplace(std::string(address), Entry{});
  }
}

const std::string* NameResolver::Name(std::string_view address) const {
  const auto found = cache_.find(address);
  return found == cache_.end() || found->second.name.empty() ? nullptr : &found->second.name;
}

void NameResolver::Forget() {
  std::deque<std::string> dropped;
  {
    const std::lock_guard lock(shared_->mutex);
    dropped.swap(shared_->queue);
  }
  for (const std::string& address : dropped) {
    const auto found = cache_.find(address);
    if (found == cache_.end()) {
      continue;
    }
    if (found->second.name.empty()) {
      cache_.erase(found);
    } else {
      // An earlier name stays shown; the entry counts as expired.
      found->second.pending = false;
      found->second.expires = {};
    }
  }
}

void NameResolver::Deliver() {
  std::vector<std::pair<std::string, std::optional<std::string>>> batch;
  {
    const std::lock_guard lock(shared_->mutex);
    batch.swap(shared_->ready);
    shared_->posted = false;
  }
  const std::chrono::steady_clock::time_point now = clock_();
  std::vector<std::string> addresses;
  addresses.reserve(batch.size());
  for (auto& answer : batch) {
    Entry& entry = cache_[answer.first];
    entry.pending = false;
    entry.expires = now + (answer.second ? std::chrono::steady_clock::duration(kAnswerLife)
                                         : std::chrono::steady_clock::duration(kFailureLife));
    entry.name = answer.second ? std::move(*answer.second) : std::string();
    addresses.push_back(std::move(answer.first));
  }
  DropExpired();
  if (arrived_ && !addresses.empty()) {
    arrived_(addresses);
  }
}

// Only a cache grown past its bound lets go of entries: an expired name is
// still shown until then.
void NameResolver::DropExpired() {
  if (cache_.size() <= kMaxCached) {
    return;
  }
  const std::chrono::steady_clock::time_point now = clock_();
  std::erase_if(cache_, [now](const auto& item) { return !item.second.pending && item.second.expires <= now; });
}

bool NameableAddress(std::string_view address) {
  return !address.empty() && address != "0.0.0.0" && address != "::" && address != "*";
}

}  // namespace portolan
