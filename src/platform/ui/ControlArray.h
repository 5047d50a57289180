#pragma once
// A control array: elements of one kind under one name, by index. Element 0 is either the
// template, placed invisible on the container (the usual form), or a visible member like any
// other; further members placed at design time come from Place(i), visible. Load(i) makes
// element i as a copy of element 0's properties and callbacks, invisible, at the end of the tab
// order; Unload(i) destroys a loaded element. Errors are the runtime's: indexing an element
// that is not loaded raises 340, loading or placing one that is loaded 360, unloading element 0
// or a placed member 362, a negative index 9.
//
// Elements may be unloaded from inside their own callbacks: the element object lives until the
// callback returns. An owner that needs the index in a shared callback wires each element with
// SetWiring, which runs for the template and every element as it is loaded (capture the index,
// not the element).
#include "platform/automation/RuntimeError.h"
#include "platform/ui/Control.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace tavelo::platform::ui {

inline constexpr int ErrElementDoesNotExist = 340;
inline constexpr int ErrObjectAlreadyLoaded = 360;
inline constexpr int ErrCannotUnloadTemplate = 362;

// What element 0 of a new array is.
enum class FirstElement { Template, Member };

template <class T> class ControlArray {
  public:
    // Creates element 0 on `container`: the invisible template, or a visible member.
    ControlArray(Window& container, std::string name, FirstElement first = FirstElement::Template)
        : container_(&container), name_(std::move(name)) {
        T& t = container.Add<T>();
        t.setName(name_);
        t.setIndex(0);
        t.setVisible(first == FirstElement::Member);
        elements_[0] = std::static_pointer_cast<T>(t.shared_from_this());
        designTime_.insert(0);
    }
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;
    ~ControlArray() {
        for (auto& [index, element] : elements_)
            if (element && element->Parent()) element->Parent()->RemoveChild(*element);
    }

    const std::string& Name() const noexcept { return name_; }

    T& operator()(int index) const { return Get(index); }
    T& operator[](int index) const { return Get(index); }
    T& Get(int index) const { return *Find(index)->second; }
    bool Exists(int index) const noexcept { return elements_.count(index) != 0; }
    int LBound() const noexcept { return elements_.begin()->first; }
    int UBound() const noexcept { return elements_.rbegin()->first; }
    int Count() const noexcept { return static_cast<int>(elements_.size()); }

    T& Load(int index) {
        return AddElement(index, [](T& element, T& first) {
            element.CopyPropertiesFrom(first);
            element.setVisible(false);
        });
    }

    // A member placed at design time: a new control of its own (not a copy of element 0),
    // visible, on the same container as element 0, that cannot be unloaded.
    T& Place(int index) {
        T& e = AddElement(index, [](T&, T&) {});
        designTime_.insert(index);
        return e;
    }

    void Unload(int index) {
        if (designTime_.count(index) != 0)
            throw automation::RuntimeError(ErrCannotUnloadTemplate,
                                           "Can't unload controls created at design time");
        auto it = Find(index);
        std::shared_ptr<T> element = it->second; // alive until it is out of the tree
        elements_.erase(it);
        if (element->Parent()) element->Parent()->RemoveChild(*element);
    }

    void SetWiring(std::function<void(T& element)> wiring) {
        wiring_ = std::move(wiring);
        if (wiring_)
            for (auto& [index, element] : elements_)
                wiring_(*element);
    }

    // Elements in index order.
    template <class F> void ForEach(F&& f) const {
        for (auto& [index, element] : elements_)
            f(*element);
    }

  private:
    // A new element at `index` beside element 0, prepared by `prepare` before it is wired.
    template <class Prepare> T& AddElement(int index, Prepare prepare) {
        if (index < 0) automation::Raise(automation::ErrorNumber::SubscriptOutOfRange);
        if (Exists(index))
            throw automation::RuntimeError(ErrObjectAlreadyLoaded, "Object already loaded");
        T& first = *elements_.at(0);
        Window* parent = first.Parent() ? first.Parent() : container_;
        T& e = parent->Add<T>();
        prepare(e, first);
        e.setName(name_);
        e.setIndex(index);
        elements_[index] = std::static_pointer_cast<T>(e.shared_from_this());
        if (wiring_) wiring_(e);
        return e;
    }
    auto Find(int index) const {
        if (index < 0) automation::Raise(automation::ErrorNumber::SubscriptOutOfRange);
        auto it = elements_.find(index);
        if (it == elements_.end())
            throw automation::RuntimeError(ErrElementDoesNotExist, "Control array element '" +
                                                                       std::to_string(index) +
                                                                       "' doesn't exist");
        return it;
    }
    Window* container_;
    std::string name_;
    std::map<int, std::shared_ptr<T>> elements_;
    std::set<int> designTime_; // element 0 and placed members
    std::function<void(T&)> wiring_;
};

} // namespace tavelo::platform::ui
