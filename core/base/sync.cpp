#include "core/base/sync.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace mirt::sync {

namespace detail {

struct ThreadInner {
    std::optional<std::string> name;
    std::mutex mutex;
    std::condition_variable cv;
    bool token = false;  // an unpark not yet used by park()
};

}  // namespace detail

namespace {

// Set on threads we spawned; made on first use on any other thread.
thread_local std::shared_ptr<detail::ThreadInner> t_current;

bool is_main_thread() { return ::syscall(SYS_gettid) == ::getpid(); }

// Linux keeps 15 bytes and a NUL.
constexpr std::size_t OS_NAME_MAX = 15;

}  // namespace

// [SECTION] Thread ----------------------------------------------------------------

void ThreadHandle::unpark() const {
    {
        std::lock_guard lock(inner_->mutex);
        inner_->token = true;
    }
    inner_->cv.notify_one();
}

std::optional<std::string_view> ThreadHandle::name() const {
    if (!inner_->name) return std::nullopt;
    return std::string_view(*inner_->name);
}

ThreadHandle current_thread() {
    if (!t_current) {
        t_current = std::make_shared<detail::ThreadInner>();
        if (is_main_thread()) t_current->name = "main";
    }
    return ThreadHandle(t_current);
}

void park() {
    const ThreadHandle self = current_thread();
    detail::ThreadInner& inner = *t_current;
    std::unique_lock lock(inner.mutex);
    inner.cv.wait(lock, [&inner] { return inner.token; });
    inner.token = false;
}

std::optional<std::string> current_thread_name() {
    if (t_current) return t_current->name;
    if (is_main_thread()) return std::string("main");
    return std::nullopt;
}

std::string os_thread_name(std::string_view name) {
    name = name.substr(0, name.find('\0'));
    return std::string(name.substr(0, OS_NAME_MAX));
}

std::optional<std::size_t> available_parallelism() {
    // Grow the mask for machines with more CPUs than a cpu_set_t holds.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        if (::sched_getaffinity(0, size, set) == 0) {
            const int count = CPU_COUNT_S(size, set);
            CPU_FREE(set);
            if (count > 0) return static_cast<std::size_t>(count);
            break;
        }
        const int error = errno;
        CPU_FREE(set);
        if (error != EINVAL) break;
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (online > 0) return static_cast<std::size_t>(online);
    return std::nullopt;
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        if (thread_.joinable()) thread_.detach();
        thread_ = std::move(other.thread_);
        handle_ = std::move(other.handle_);
        packet_ = std::move(other.packet_);
    }
    return *this;
}

Thread::~Thread() {
    if (thread_.joinable()) thread_.detach();
}

JoinResult Thread::join() {
    thread_.join();
    return packet_->panicked ? JoinResult::panicked : JoinResult::ok;
}

Thread Thread::start(std::optional<std::string> name, std::unique_ptr<detail::Task> task,
                     std::source_location where) {
    auto inner = std::make_shared<detail::ThreadInner>();
    inner->name = std::move(name);
    auto packet = std::make_shared<detail::Packet>();

    auto entry = [inner, packet, task = std::move(task)]() mutable {
        t_current = inner;
        if (inner->name) {
            // The OS name is only a label: a refusal changes nothing.
            ::pthread_setname_np(::pthread_self(), os_thread_name(*inner->name).c_str());
        }
        try {
            task->run();
        } catch (const PanicUnwind&) {
            packet->panicked = true;
        }
        // The body's captures (channel ends, say) go before the thread counts as finished.
        task.reset();
        packet->finished.store(true, std::memory_order_release);
    };

    std::thread thread;
    try {
        thread = std::thread(std::move(entry));
    } catch (const std::system_error& e) {
        panic("failed to spawn thread: " + e.code().message() + " (os error " + std::to_string(e.code().value()) +
                  ")",
              where);
    }
    return Thread(std::move(thread), ThreadHandle(std::move(inner)), std::move(packet));
}

// [SECTION] Scoped threads -----------------------------------------------------------

JoinResult ScopedThread::join() {
    if (!result_) result_ = thread_.join();
    handled_ = true;
    return *result_;
}

ScopedThread& Scope::add(Thread thread) {
    threads_.push_back(ScopedThread(std::move(thread)));
    return threads_.back();
}

bool Scope::join_all() noexcept {
    bool unhandled_panic = false;
    for (ScopedThread& t : threads_) {
        if (!t.result_) t.result_ = t.thread_.join();
        if (*t.result_ == JoinResult::panicked && !t.handled_) unhandled_panic = true;
    }
    return unhandled_panic;
}

}  // namespace mirt::sync
