#pragma once
// The runtime's seeded pseudo-random generator: a 24-bit linear congruential sequence, so
// every value is a multiple of 1/16777216 in [0, 1) and a seed fixes the whole sequence.
// A Random object is one independent stream; Randomize/Rnd drive a process-wide stream the
// way scripts expect. Not cryptographic, not thread-safe (the library has one UI thread).
#include <cstdint>

namespace tavelo::platform::automation {

class Random {
  public:
    static constexpr double Scale = 16777216.0; // 2^24

    Random() noexcept = default;
    explicit Random(double seed) noexcept { Seed(seed); }

    // Sets the state from the seed alone; equal seeds give equal sequences.
    void Seed(double seed) noexcept;
    // The next value in [0, 1), a multiple of 1/16777216.
    double Next() noexcept;
    // The value Next would return again without advancing (the runtime's Rnd(0)).
    double Last() const noexcept { return state_ / Scale; }
    std::uint32_t State() const noexcept { return state_; }

  private:
    std::uint32_t state_ = 0x50000; // a fixed start, so an unseeded stream is reproducible too
};

// The process-wide stream.
void Randomize(double seed) noexcept;
double Rnd() noexcept;

} // namespace tavelo::platform::automation
