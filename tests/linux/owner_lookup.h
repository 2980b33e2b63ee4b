#pragma once
// Owners looked up as a snapshot does: a process of a fixture proc root runs
// each image asked about, and a reading of the endpoint source names it.
// Lookups made while a snapshot is open share its reading; others get a
// reading each.

#include <cstdint>
#include <memory>
#include <string>

#include "linux/endpoint_source.h"
#include "tests/linux/fixture_tree.h"

namespace portolan::linux::testing {

class OwnerLookup {
 public:
  OwnerLookup(const std::string& dpkgRoot, const std::string& linkRoot)
      : source_(MakeEndpointSource({proc_.Root(), dpkgRoot, linkRoot, ""}, nullptr)) {}

  // The identity of a new process running `image` (none where it is empty).
  OwnerIdentity Of(const std::string& image) {
    const std::uint32_t pid = nextPid_++;
    if (!image.empty()) {
      AddProcess(proc_, {pid, image, "", "", {}});
    }
    if (reading_ != nullptr) {
      return reading_->Owner(pid);
    }
    return source_->BeginReading()->Owner(pid);
  }

  // A snapshot open while the value lives.
  class Snapshot {
   public:
    explicit Snapshot(OwnerLookup& lookup) : lookup_(lookup) { lookup_.reading_ = lookup_.source_->BeginReading(); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    ~Snapshot() { lookup_.reading_.reset(); }

   private:
    OwnerLookup& lookup_;
  };

 private:
  FixtureTree proc_;
  std::unique_ptr<EndpointSource> source_;
  std::unique_ptr<EndpointReading> reading_;
  std::uint32_t nextPid_ = 100;
};

}  // namespace portolan::linux::testing
