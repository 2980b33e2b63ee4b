#pragma once
// The texts a row's protocol, state and mark hold and an entry's mark: each
// is one of a few, made once for a window and shared by every row and entry
// that holds it, so that a row holds each as a pointer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "forms/portolan_texts.h"
#include "mainwindow/my_rec.h"
#include "text/shared_text.h"

namespace portolan {

class RowTexts {
 public:
  RowTexts() {
    for (std::size_t i = 0; i < states_.size(); ++i) {
      states_[i] = SharedText(texts::kTcpStates[i]);
    }
  }

  const SharedText& Protocol(bool tcp, bool ipv6) const {
    if (ipv6) {
      return tcp ? tcp6_ : udp6_;
    }
    return tcp ? tcp_ : udp_;
  }
  // The name of a TCP state from 1 to 12; null for any other.
  const SharedText* KnownState(std::int32_t state) const {
    if (state < 1 || state > static_cast<std::int32_t>(states_.size())) {
      return nullptr;
    }
    return &states_[static_cast<std::size_t>(state - 1)];
  }
  const SharedText& Matched() const { return matched_; }
  const SharedText& Added() const { return added_; }
  const SharedText& Changed() const { return changed_; }

 private:
  SharedText tcp_{kProtocolTcp};
  SharedText udp_{kProtocolUdp};
  SharedText tcp6_{kProtocolTcp6};
  SharedText udp6_{kProtocolUdp6};
  std::array<SharedText, std::size(texts::kTcpStates)> states_;
  SharedText matched_{kMarkMatched};
  SharedText added_{kMarkAdded};
  SharedText changed_{kMarkChanged};
};

}  // namespace portolan
