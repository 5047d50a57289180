#include "platform/automation/Random.h"

#include <cstring>

namespace tavelo::platform::automation {

namespace {
constexpr std::uint32_t Mask = 0xFFFFFFu;
// A full-period 24-bit congruential step: the multiplier is 1 mod 4 and the increment odd,
// so every state in 0 .. 2^24 - 1 is visited once per cycle.
constexpr std::uint32_t Multiplier = 214013u;
constexpr std::uint32_t Increment = 2531011u;

Random& Shared() {
    static Random shared;
    return shared;
}
} // namespace

void Random::Seed(double seed) noexcept {
    // The seed alone fixes the state (the history of the stream does not), and all 64 bits
    // of it are mixed in, so nearby seeds (the seconds since midnight of two runs) start far
    // apart. -0.0 and 0.0 are the same seed.
    if (seed == 0.0) seed = 0.0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &seed, sizeof bits);
    bits ^= bits >> 33;
    bits *= 0xFF51AFD7ED558CCDull;
    bits ^= bits >> 33;
    state_ = static_cast<std::uint32_t>(bits) & Mask;
}

double Random::Next() noexcept {
    state_ = (state_ * Multiplier + Increment) & Mask;
    return state_ / Scale;
}

void Randomize(double seed) noexcept {
    Shared().Seed(seed);
}
double Rnd() noexcept {
    return Shared().Next();
}

} // namespace tavelo::platform::automation
