// Generation-checked references to scene objects and components: a Ref reads as empty once its
// target is destroyed, and using an empty Ref throws MissingReference.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

/// Thrown when a script uses a reference whose target is missing or destroyed. The engine catches
/// it around every callback and logs one line naming the script, the callback and the reference.
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

namespace detail {
struct HandleSlot {
    std::uint32_t generation = 1;
    bool used = false;
};
/// Where the handle table keeps its slots, updated whenever the table grows. Constant
/// initialised, so that reading it (every Ref::get) needs no initialisation check.
struct HandleSlots {
    const HandleSlot* data = nullptr;
    std::uint32_t size = 0;
};
extern constinit HandleSlots handleSlots;
}  // namespace detail

/// Base of everything a Ref can point at. Each instance owns a slot in a process-wide table whose
/// generation changes when the instance goes away.
class Trackable {
public:
    Trackable();
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable();

    std::uint32_t handleIndex() const { return index_; }
    std::uint32_t handleGeneration() const { return generation_; }
    /// Whether the handle (index, generation) still names a living instance.
    static bool alive(std::uint32_t index, std::uint32_t generation) {
        const detail::HandleSlots& t = detail::handleSlots;
        return index != 0 && index < t.size && t.data[index].used &&
               t.data[index].generation == generation;
    }

private:
    std::uint32_t index_;
    std::uint32_t generation_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { set(target); }
    Ref(T& target) { set(&target); }
    /// A named reference: the name appears in the MissingReference message.
    explicit Ref(const char* label) : label_(label) {}

    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) {
        set(other.get());
        label_ = other.label();
    }

    Ref(const Ref& other)
        : ptr_(other.ptr_), index_(other.index_), gen_(other.gen_), label_(other.label_) {}
    /// Assignment changes the target; the label belongs to this variable and stays.
    Ref& operator=(const Ref& other) {
        ptr_ = other.ptr_;
        index_ = other.index_;
        gen_ = other.gen_;
        if (!label_) label_ = other.label_;
        return *this;
    }
    Ref& operator=(T* target) {
        set(target);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        set(nullptr);
        return *this;
    }

    /// The target, or nullptr when empty or destroyed.
    T* get() const { return ptr_ && Trackable::alive(index_, gen_) ? ptr_ : nullptr; }
    bool valid() const { return get() != nullptr; }
    explicit operator bool() const { return valid(); }

    T& operator*() const { return require(); }
    T* operator->() const { return &require(); }
    T& require() const {
        if (T* p = get()) return *p;
        throw MissingReference(describe());
    }
    void reset() { set(nullptr); }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

    const char* label() const { return label_; }
    void setLabel(const char* label) { label_ = label; }

private:
    void set(T* target) {
        ptr_ = target;
        if (target) {
            index_ = target->handleIndex();
            gen_ = target->handleGeneration();
        } else {
            index_ = gen_ = 0;
        }
    }
    std::string describe() const {
        std::string what = label_ ? label_ : "a reference";
        what += ptr_ ? " (its target was destroyed)" : " (not set)";
        return what;
    }

    T* ptr_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t gen_ = 0;
    const char* label_ = nullptr;
};

}  // namespace engine
