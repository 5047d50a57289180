#pragma once
// The object and lock counts of one loaded module, behind "can this library be unloaded
// now". Every object the module's factories create holds a Token for as long as it lives;
// LockServer(true) holds a lock. Each module keeps its own counts: nothing here is a
// process-wide singleton.
#include <atomic>

namespace tavelo::platform::com {

class ModuleCounts {
  public:
    // Held by a live object; moving transfers it, destroying releases it.
    class Token {
      public:
        Token() noexcept = default;
        explicit Token(ModuleCounts& counts) noexcept : counts_(&counts) { ++counts.objects_; }
        Token(Token&& other) noexcept : counts_(other.counts_) { other.counts_ = nullptr; }
        Token& operator=(Token&& other) noexcept {
            if (this != &other) {
                Release();
                counts_ = other.counts_;
                other.counts_ = nullptr;
            }
            return *this;
        }
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        ~Token() { Release(); }

      private:
        void Release() noexcept {
            if (counts_) --counts_->objects_;
            counts_ = nullptr;
        }
        ModuleCounts* counts_ = nullptr;
    };

    Token Track() noexcept { return Token(*this); }
    void Lock(bool lock) noexcept {
        if (lock)
            ++locks_;
        else if (locks_ > 0)
            --locks_;
    }
    long Objects() const noexcept { return objects_; }
    long Locks() const noexcept { return locks_; }
    bool CanUnload() const noexcept { return objects_ == 0 && locks_ == 0; }

  private:
    std::atomic<long> objects_{0};
    std::atomic<long> locks_{0};
};

} // namespace tavelo::platform::com
