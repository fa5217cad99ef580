#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qui {

namespace detail {
template <class Fn>
struct ListenerList {
    std::uint64_t next_id = 1;
    std::vector<std::pair<std::uint64_t, Fn>> items;
};
}  // namespace detail

// Keeps a listener registered for as long as it lives.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();
    // Keeps the listener for the life of its source.
    void detach() { cancel_ = nullptr; }

private:
    std::function<void()> cancel_;
};

// A reference-counted state object owned by the framework. Changes end with
// notify(), which re-renders the windows showing it and calls its observers.
// Entities are touched on the UI thread only; background work holds weak
// handles and gets its results delivered back to the UI thread.
class EntityBase : public std::enable_shared_from_this<EntityBase> {
public:
    EntityBase();
    virtual ~EntityBase();
    EntityBase(const EntityBase&) = delete;
    EntityBase& operator=(const EntityBase&) = delete;

    void notify();
    Subscription observe(std::function<void()> on_notify);
    std::uint64_t entity_id() const { return id_; }

private:
    using Observers = detail::ListenerList<std::function<void()>>;
    std::uint64_t id_;
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

// Typed events an entity emits to its subscribers.
template <class Event>
class EventEmitter {
public:
    Subscription subscribe(std::function<void(const Event&)> fn) {
        auto id = listeners_->next_id++;
        listeners_->items.emplace_back(id, std::move(fn));
        std::weak_ptr<List> weak = listeners_;
        return Subscription([weak, id] {
            if (auto list = weak.lock()) std::erase_if(list->items, [id](auto& item) { return item.first == id; });
        });
    }
    void emit_event(const Event& event) {
        auto snapshot = listeners_->items;
        for (auto& [id, fn] : snapshot) fn(event);
    }

private:
    using List = detail::ListenerList<std::function<void(const Event&)>>;
    std::shared_ptr<List> listeners_ = std::make_shared<List>();
};

template <class T>
class WeakEntity;

template <class T>
class Entity {
public:
    Entity() = default;
    explicit Entity(std::shared_ptr<T> ptr) : ptr_(std::move(ptr)) {}
    T* operator->() const { return ptr_.get(); }
    T& operator*() const { return *ptr_; }
    T& get() const { return *ptr_; }
    explicit operator bool() const { return static_cast<bool>(ptr_); }
    const std::shared_ptr<T>& shared() const { return ptr_; }
    WeakEntity<T> downgrade() const { return WeakEntity<T>(ptr_); }
    // Runs fn on the state; the caller notifies when something changed.
    template <class Fn>
    decltype(auto) update(Fn&& fn) const { return std::forward<Fn>(fn)(*ptr_); }
    bool operator==(const Entity& other) const { return ptr_ == other.ptr_; }

private:
    std::shared_ptr<T> ptr_;
};

// A handle that does not keep the entity alive; upgrade() fails once it is gone.
template <class T>
class WeakEntity {
public:
    WeakEntity() = default;
    explicit WeakEntity(const std::shared_ptr<T>& ptr) : ptr_(ptr) {}
    Entity<T> upgrade() const { return Entity<T>(ptr_.lock()); }
    bool expired() const { return ptr_.expired(); }
    // Runs fn when the entity still exists; returns whether it ran.
    template <class Fn>
    bool update(Fn&& fn) const {
        auto strong = ptr_.lock();
        if (!strong) return false;
        std::forward<Fn>(fn)(*strong);
        return true;
    }

private:
    std::weak_ptr<T> ptr_;
};

template <class T, class... Args>
Entity<T> make_entity(Args&&... args) {
    return Entity<T>(std::make_shared<T>(std::forward<Args>(args)...));
}

}  // namespace qui
