#pragma once
// Channels, a poisonable mutex and named threads whose panic ends only their
// own thread.
//
// Sections:
//   [SECTION] Channel
//   [SECTION] PoisonableMutex
//   [SECTION] Thread
//   [SECTION] Scoped threads

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include "core/base/panic.h"

namespace mirt::sync {

// [SECTION] Channel ------------------------------------------------------------
//
// Multi-producer, multi-consumer. Both ends are copyable handles; when the last
// sender is gone the receivers see "disconnected" once the queue is empty, and
// when the last receiver is gone every send hands its message back.

template <typename T>
class Sender;
template <typename T>
class Receiver;

namespace detail {

template <typename T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable readable;  // a message arrived or the senders are gone
    std::condition_variable writable;  // room freed or the receivers are gone
    std::deque<T> queue;
    std::size_t capacity = 0;  // 0: unbounded
    std::size_t senders = 1;
    std::size_t receivers = 1;
};

}  // namespace detail

enum class TryRecvError : std::uint8_t { empty, disconnected };

// The outcome of Receiver::try_recv: a message, or why there is none.
template <typename T>
class TryRecv {
public:
    TryRecv(T value) : value_(std::move(value)) {}
    TryRecv(TryRecvError error) : error_(error) {}

    bool has_value() const { return value_.has_value(); }
    explicit operator bool() const { return has_value(); }
    T& operator*() { return *value_; }
    T* operator->() { return &*value_; }
    // Nothing waiting, but a sender is still there.
    bool is_empty() const { return !value_ && error_ == TryRecvError::empty; }
    // Nothing waiting and every sender is gone.
    bool is_disconnected() const { return !value_ && error_ == TryRecvError::disconnected; }

private:
    std::optional<T> value_;
    TryRecvError error_ = TryRecvError::empty;
};

template <typename T>
class Sender {
public:
    Sender(const Sender& other) : state_(other.state_) {
        if (state_) {
            std::lock_guard lock(state_->mutex);
            ++state_->senders;
        }
    }
    Sender(Sender&& other) noexcept = default;
    Sender& operator=(const Sender& other) {
        if (this != &other) *this = Sender(other);
        return *this;
    }
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Sender() { release(); }

    // Queues the message, waiting while a bounded channel is full. Returns
    // nothing when it was queued, and the message itself when every receiver
    // is gone.
    std::optional<T> send(T message) const {
        std::unique_lock lock(state_->mutex);
        if (state_->capacity != 0) {
            state_->writable.wait(lock, [this] {
                return state_->receivers == 0 || state_->queue.size() < state_->capacity;
            });
        }
        if (state_->receivers == 0) return std::optional<T>(std::move(message));
        state_->queue.push_back(std::move(message));
        state_->readable.notify_one();
        return std::nullopt;
    }

private:
    template <typename U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t capacity);
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    void release() noexcept {
        if (!state_) return;
        {
            std::lock_guard lock(state_->mutex);
            if (--state_->senders == 0) state_->readable.notify_all();
        }
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
class Receiver {
public:
    Receiver(const Receiver& other) : state_(other.state_) {
        if (state_) {
            std::lock_guard lock(state_->mutex);
            ++state_->receivers;
        }
    }
    Receiver(Receiver&& other) noexcept = default;
    Receiver& operator=(const Receiver& other) {
        if (this != &other) *this = Receiver(other);
        return *this;
    }
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Receiver() { release(); }

    // Waits for a message; nothing once the queue is empty and every sender is gone.
    std::optional<T> recv() const {
        std::unique_lock lock(state_->mutex);
        state_->readable.wait(lock, [this] { return !state_->queue.empty() || state_->senders == 0; });
        return pop(lock);
    }

    // A receive that must succeed: panics with "receiving on a closed channel"
    // when every sender is gone.
    T must_recv(std::source_location where = std::source_location::current()) const {
        std::optional<T> message = recv();
        if (!message) panic("receiving on a closed channel", where);
        return std::move(*message);
    }

    TryRecv<T> try_recv() const {
        std::unique_lock lock(state_->mutex);
        if (std::optional<T> message = pop(lock)) return TryRecv<T>(std::move(*message));
        return TryRecv<T>(state_->senders == 0 ? TryRecvError::disconnected : TryRecvError::empty);
    }

private:
    template <typename U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel(std::size_t capacity);
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    std::optional<T> pop(std::unique_lock<std::mutex>&) const {
        if (state_->queue.empty()) return std::nullopt;
        std::optional<T> message(std::move(state_->queue.front()));
        state_->queue.pop_front();
        state_->writable.notify_one();
        return message;
    }

    void release() noexcept {
        if (!state_) return;
        std::deque<T> dropped;  // queued messages nobody can receive any more
        {
            std::lock_guard lock(state_->mutex);
            if (--state_->receivers == 0) {
                dropped.swap(state_->queue);
                state_->writable.notify_all();
            }
        }
        state_.reset();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
    auto state = std::make_shared<detail::ChannelState<T>>();
    state->capacity = capacity;
    return {Sender<T>(state), Receiver<T>(state)};
}

template <typename T>
std::pair<Sender<T>, Receiver<T>> unbounded() {
    return make_channel<T>(0);
}

// A channel holding at most `capacity` (at least 1) queued messages.
template <typename T>
std::pair<Sender<T>, Receiver<T>> bounded(std::size_t capacity,
                                          std::source_location where = std::source_location::current()) {
    if (capacity == 0) panic("channel capacity must be at least 1", where);
    return make_channel<T>(capacity);
}

// [SECTION] PoisonableMutex ------------------------------------------------------
//
// A mutex whose guard, released while an exception unwinds (a panic on the
// holding thread), marks it poisoned. Later locks still get the value, and
// are told.

template <typename T>
class PoisonableMutex {
public:
    class Guard {
    public:
        Guard(Guard&& other) noexcept
            : owner_(std::exchange(other.owner_, nullptr)),
              unwinding_at_lock_(other.unwinding_at_lock_),
              poisoned_(other.poisoned_) {}
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard& operator=(Guard&&) = delete;
        ~Guard() {
            if (owner_ == nullptr) return;
            if (std::uncaught_exceptions() > unwinding_at_lock_) {
                owner_->poisoned_.store(true, std::memory_order_relaxed);
            }
            owner_->mutex_.unlock();
        }

        T& operator*() const { return owner_->value_; }
        T* operator->() const { return &owner_->value_; }
        // The mutex was poisoned when this guard took it.
        bool poisoned() const { return poisoned_; }

    private:
        friend class PoisonableMutex;
        explicit Guard(PoisonableMutex& owner) : owner_(&owner), unwinding_at_lock_(std::uncaught_exceptions()) {
            owner.mutex_.lock();
            poisoned_ = owner.poisoned_.load(std::memory_order_relaxed);
        }

        PoisonableMutex* owner_;
        int unwinding_at_lock_;
        bool poisoned_ = false;
    };

    PoisonableMutex() = default;
    explicit PoisonableMutex(T value) : value_(std::move(value)) {}
    PoisonableMutex(const PoisonableMutex&) = delete;
    PoisonableMutex& operator=(const PoisonableMutex&) = delete;

    Guard lock() { return Guard(*this); }
    bool is_poisoned() const { return poisoned_.load(std::memory_order_relaxed); }

private:
    std::mutex mutex_;
    std::atomic<bool> poisoned_{false};
    T value_{};
};

// [SECTION] Thread ----------------------------------------------------------------

enum class JoinResult : std::uint8_t { ok, panicked };

namespace detail {

struct ThreadInner;

struct Task {
    virtual ~Task() = default;
    virtual void run() = 0;
};

template <typename F>
struct TaskOf final : Task {
    explicit TaskOf(F f) : body(std::move(f)) {}
    void run() override { body(); }
    F body;
};

template <typename F>
std::unique_ptr<Task> make_task(F&& body) {
    return std::make_unique<TaskOf<std::decay_t<F>>>(std::forward<F>(body));
}

// The finished thread's outcome.
struct Packet {
    std::atomic<bool> finished{false};
    bool panicked = false;
};

}  // namespace detail

// A thread's identity: its name and its park token.
class ThreadHandle {
public:
    // Wakes the thread from park(), or makes its next park() return at once.
    void unpark() const;
    std::optional<std::string_view> name() const;

private:
    friend class Thread;
    friend ThreadHandle current_thread();
    explicit ThreadHandle(std::shared_ptr<detail::ThreadInner> inner) : inner_(std::move(inner)) {}
    std::shared_ptr<detail::ThreadInner> inner_;
};

ThreadHandle current_thread();

// Blocks the calling thread until its handle is unparked (a pending unpark
// is used up at once).
void park();

// "main" on the main thread, the name a Thread was spawned with, else nothing.
std::optional<std::string> current_thread_name();

// The name as the OS keeps it: up to the first NUL, at most 15 bytes.
std::string os_thread_name(std::string_view name);

// Logical processors this process may run on (its affinity mask); nothing when
// that cannot be found out.
std::optional<std::size_t> available_parallelism();

// A spawned thread. A panic inside it ends only that thread: its locals are
// unwound, and join() reports JoinResult::panicked. Dropping an unjoined
// Thread detaches it.
class Thread {
public:
    // Panics with "failed to spawn thread: <reason>" when the OS refuses.
    template <typename F>
    static Thread spawn(std::string name, F&& body,
                        std::source_location where = std::source_location::current()) {
        return start(std::optional<std::string>(std::move(name)), detail::make_task(std::forward<F>(body)), where);
    }
    template <typename F>
    static Thread spawn_unnamed(F&& body, std::source_location where = std::source_location::current()) {
        return start(std::nullopt, detail::make_task(std::forward<F>(body)), where);
    }

    Thread(Thread&&) noexcept = default;
    Thread& operator=(Thread&& other) noexcept;
    ~Thread();

    // Waits for the thread to end.
    JoinResult join();
    bool joinable() const { return thread_.joinable(); }
    bool is_finished() const { return packet_->finished.load(std::memory_order_acquire); }
    const ThreadHandle& handle() const { return handle_; }
    void unpark() const { handle_.unpark(); }

private:
    Thread(std::thread thread, ThreadHandle handle, std::shared_ptr<detail::Packet> packet)
        : thread_(std::move(thread)), handle_(std::move(handle)), packet_(std::move(packet)) {}
    static Thread start(std::optional<std::string> name, std::unique_ptr<detail::Task> task,
                        std::source_location where);

    std::thread thread_;
    ThreadHandle handle_;
    std::shared_ptr<detail::Packet> packet_;
};

// [SECTION] Scoped threads -----------------------------------------------------------
//
//     sync::scope([&](sync::Scope& s) { s.spawn([&] { ... }); ... });
// Every thread spawned in the scope is joined, in spawn order, before scope()
// returns. When one of them panicked and nobody joined it explicitly, scope()
// then panics with "a scoped thread panicked".

class ScopedThread {
public:
    // Joins now; the thread's panic, if any, counts as handled.
    JoinResult join();
    bool is_finished() const { return thread_.is_finished(); }
    const ThreadHandle& handle() const { return thread_.handle(); }

private:
    friend class Scope;
    explicit ScopedThread(Thread thread) : thread_(std::move(thread)) {}
    Thread thread_;
    std::optional<JoinResult> result_;
    bool handled_ = false;  // joined explicitly
};

class Scope {
public:
    Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { join_all(); }

    template <typename F>
    ScopedThread& spawn(F&& body) {
        return add(Thread::spawn_unnamed(std::forward<F>(body)));
    }
    template <typename F>
    ScopedThread& spawn(std::string name, F&& body) {
        return add(Thread::spawn(std::move(name), std::forward<F>(body)));
    }

    // Joins every thread not joined yet, in spawn order; true when one of them
    // panicked.
    bool join_all() noexcept;

private:
    ScopedThread& add(Thread thread);
    std::deque<ScopedThread> threads_;  // a deque keeps handed-out references valid
};

template <typename F>
auto scope(F&& body, std::source_location where = std::source_location::current()) {
    Scope s;
    using R = std::invoke_result_t<F&, Scope&>;
    if constexpr (std::is_void_v<R>) {
        body(s);
        if (s.join_all()) panic("a scoped thread panicked", where);
    } else {
        R result = body(s);
        if (s.join_all()) panic("a scoped thread panicked", where);
        return result;
    }
}

}  // namespace mirt::sync
