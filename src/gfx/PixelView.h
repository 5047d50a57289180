#pragma once
// A two-dimensional byte view (i, r) over a surface's pixel memory: i is the byte within a
// scan line (padding included), r the row counted from the bottom. The view owns nothing;
// it shares a small block with its surface, which the surface empties when its bitmap goes
// away, so a view kept too long throws instead of touching freed memory. Every index
// outside the view, and any access while it is detached, throws the runtime's
// subscript-out-of-range error (9).
#include <cstdint>
#include <memory>

namespace tavelo::gfx {

// The memory a surface shares with its views; data is null once the bitmap is gone.
struct PixelMemory {
    std::uint8_t* data = nullptr;
    std::int32_t bytesPerScanLine = 0;
    std::int32_t rows = 0;
};

class PixelView {
  public:
    PixelView() noexcept = default;
    explicit PixelView(std::shared_ptr<const PixelMemory> memory) noexcept
        : memory_(std::move(memory)) {}

    // True while the view refers to live pixel memory.
    bool Attached() const noexcept { return memory_ && memory_->data; }
    // The first dimension (bytes per scan line) and the second (rows); 0 when detached.
    std::int32_t Columns() const noexcept { return Attached() ? memory_->bytesPerScanLine : 0; }
    std::int32_t Rows() const noexcept { return Attached() ? memory_->rows : 0; }

    // Byte i of row r.
    std::uint8_t& operator()(std::int32_t i, std::int32_t r) const {
        const PixelMemory* m = memory_.get();
        if (!m || !m->data ||
            static_cast<std::uint32_t>(i) >= static_cast<std::uint32_t>(m->bytesPerScanLine) ||
            static_cast<std::uint32_t>(r) >= static_cast<std::uint32_t>(m->rows))
            OutOfRange();
        return m->data[static_cast<std::size_t>(r) * static_cast<std::size_t>(m->bytesPerScanLine) +
                       static_cast<std::size_t>(i)];
    }
    // Start of row r (Columns() bytes), for loops that stay inside the row by construction.
    std::uint8_t* Row(std::int32_t r) const {
        const PixelMemory* m = memory_.get();
        if (!m || !m->data || static_cast<std::uint32_t>(r) >= static_cast<std::uint32_t>(m->rows))
            OutOfRange();
        return m->data +
               static_cast<std::size_t>(r) * static_cast<std::size_t>(m->bytesPerScanLine);
    }

    // The n bytes from byte i of row r when they all lie inside the view, else null. For
    // writers that take the checked path only at the edges.
    std::uint8_t* Bytes(std::int64_t i, std::int32_t r, std::int32_t n) const noexcept {
        const PixelMemory* m = memory_.get();
        if (!m || !m->data || i < 0 || n < 0 || i + n > m->bytesPerScanLine ||
            static_cast<std::uint32_t>(r) >= static_cast<std::uint32_t>(m->rows))
            return nullptr;
        return m->data +
               static_cast<std::size_t>(r) * static_cast<std::size_t>(m->bytesPerScanLine) +
               static_cast<std::size_t>(i);
    }

    void Detach() noexcept { memory_.reset(); }

  private:
    [[noreturn]] static void OutOfRange();
    std::shared_ptr<const PixelMemory> memory_;
};

} // namespace tavelo::gfx
