// Stored ProgressBox properties come from form files a user may have edited by hand: any
// stored values, of any kind, with any bar size, must load, draw and time without touching
// memory out of bounds; a value of the wrong kind may only be refused with an error.
#include "progressbox/ProgressBox.h"

#include "platform/automation/RuntimeError.h"
#include "platform/control/Container.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/Input.h"
#include "platform/ui/WindowSystem.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using namespace tavelo;
using platform::automation::Variant;

constexpr std::array<const char*, 20> Names = {
    "Enabled",        "Font",          "BorderStyle", "Appearance",  "BackColor",
    "MouseIcon",      "MousePointer",  "StartColor",  "FinishColor", "Text",
    "ShowPercentual", "Alignment",     "MinValue",    "MaxValue",    "Value",
    "Percentual",     "GradientStyle", "PivotColor",  "ForeColor",   "TimerChangedInterval"};

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    template <class T> T Raw() {
        T v{};
        const std::size_t n = std::min(sizeof(T), size_ - std::min(pos_, size_));
        std::memcpy(&v, data_ + pos_, n);
        pos_ += n;
        return v;
    }
    Variant Value() {
        switch (Byte() % 6) {
        case 0:
            return Variant(Raw<double>());
        case 1:
            return Variant(Raw<std::int32_t>());
        case 2:
            return Variant(static_cast<std::int16_t>(Raw<std::int16_t>()));
        case 3:
            return Variant((Byte() & 1) != 0);
        case 4: {
            std::string s;
            for (int n = Byte() % 24; n > 0 && !Empty(); --n)
                s += static_cast<char>(Byte());
            return Variant(s);
        }
        default:
            return Variant(static_cast<double>(Raw<std::int8_t>()));
        }
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_, pos_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    platform::ui::ResetWindowSystem(320, 200);
    platform::control::Container form;
    form.Show();

    platform::persist::ControlRecord record;
    record.progId = "Tavelo.ProgressBox";
    record.name = "ProgressBox1";
    record.extender.width = (in.Byte() % 40) * 15; // 0 to 39 pixels
    record.extender.height = (in.Byte() % 12) * 15;
    for (int n = in.Byte() % 24; n > 0 && !in.Empty(); --n)
        record.properties.Put(Names[in.Byte() % Names.size()], in.Value());

    auto bar = progressbox::ProgressBox::Create();
    try {
        form.LoadControl(bar, record);
    } catch (const platform::automation::RuntimeError&) {
        return 0; // a stored value of the wrong kind, refused with its name
    }
    // Drive the loaded bar on: a few lets and the clock.
    while (!in.Empty()) {
        const Variant v = in.Value();
        try {
            switch (in.Byte() % 5) {
            case 0:
                bar->setValue(v.ToDouble());
                break;
            case 1:
                bar->setPercentual(v.ToDouble());
                break;
            case 2:
                bar->setMinValue(v.ToDouble());
                break;
            case 3:
                bar->setMaxValue(v.ToDouble());
                break;
            default:
                platform::ui::AdvanceClock(in.Byte() * 16u);
                break;
            }
        } catch (const platform::automation::RuntimeError&) {
            // the value did not convert to a number
        }
    }
    form.Clear();
    return 0;
}
