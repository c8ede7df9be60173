// The product's random source: SplitMix64, seeded or clock-seeded.
#include <chrono>

#include "kovdgm/host_model.h"

namespace kovdgm {
namespace {

class SplitMix64Source : public RandomSource {
 public:
  explicit SplitMix64Source(std::optional<uint64_t> seed)
      : seeded_(seed.has_value()), state_(seed.value_or(ClockSeed())) {}

  double Next() override {
    state_ += 0x9E3779B97F4A7C15ULL;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }

  // A seeded stream serves the whole run, so that a seed repeats a layout.
  void Reseed() override {
    if (!seeded_) state_ = ClockSeed();
  }

 private:
  static uint64_t ClockSeed() {
    return static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
  }

  bool seeded_;
  uint64_t state_;
};

}  // namespace

std::unique_ptr<RandomSource> MakeRandomSource(std::optional<uint64_t> seed) {
  return std::make_unique<SplitMix64Source>(seed);
}

}  // namespace kovdgm
