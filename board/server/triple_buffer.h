// SPDX-License-Identifier: GPL-3.0-or-later
// The latest value handed from one writer thread to one reader thread
// without either waiting or allocating: the writer fills Back() and
// Publish()es it; the reader's TakeLatest() gives the newest value
// published since its last take, or null when there is none. Three slots:
// the writer's, the reader's and the one between, swapped atomically.
#pragma once

#include <array>
#include <atomic>

namespace varnholt::board::server {

template <typename T>
class TripleBuffer {
 public:
  // Writer side.
  T& Back() { return slots_[back_]; }
  void Publish() { back_ = middle_.exchange(back_ | FreshBit, std::memory_order_acq_rel) & IndexMask; }

  // Reader side: valid until the next TakeLatest.
  const T* TakeLatest() {
    if ((middle_.load(std::memory_order_acquire) & FreshBit) == 0) return nullptr;
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & IndexMask;
    return &slots_[front_];
  }

 private:
  static constexpr int IndexMask = 3, FreshBit = 4;
  std::array<T, 3> slots_{};
  int back_ = 0, front_ = 1;
  std::atomic<int> middle_{2};
};

}  // namespace varnholt::board::server
