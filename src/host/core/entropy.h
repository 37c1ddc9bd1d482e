#pragma once
// The one place where unseeded randomness comes from. Every generator that is not seeded by the
// game (the shared random of the utilities, install ids) seeds from here, so a test or a
// reproducible headless run can replace it and replay exactly.

#include <cstdint>
#include <functional>

namespace host {

// A fresh 32-bit value: from the system's entropy, or from the replacement while one is set.
std::uint32_t Entropy();

// Replaces the source for as long as it lives, e.g. with a counter or a seeded generator.
class EntropyOverride {
  public:
    explicit EntropyOverride(std::function<std::uint32_t()> source);
    ~EntropyOverride();
    EntropyOverride(const EntropyOverride&) = delete;
    EntropyOverride& operator=(const EntropyOverride&) = delete;

  private:
    std::function<std::uint32_t()> previous_;
};

}  // namespace host
