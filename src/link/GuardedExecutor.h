#pragma once
// GuardedExecutor: an Asio executor that runs every function object it is given while holding
// one recursive mutex, the guard. Give it to a socket, its timers and the handlers of one
// connection, and all of their steps run one at a time under the guard, like a strand's on a
// single-threaded io_context. A thread that is not the io_context's may then take the guard
// itself (try_lock) and act as one of those steps for a moment, inline, instead of posting one
// and waiting for the io_context's thread to wake up for it.
//
// Function objects are scheduled as the inner executor schedules them (run inline when its
// properties allow, so the guard is taken again by the same thread: hence recursive). Queries,
// requirements and preferences go to the inner executor, the guard stays.
#include <boost/asio/execution/executor.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/require.hpp>
#include <mutex>
#include <type_traits>
#include <utility>

namespace tally {

template <class Inner>
class GuardedExecutor {
public:
    GuardedExecutor(const Inner& inner, std::recursive_mutex& guard) noexcept
        : inner_(inner), guard_(&guard) {}

    template <class Property>
    requires boost::asio::can_query<const Inner&, Property>::value decltype(auto) query(
        const Property& property) const
        noexcept(boost::asio::is_nothrow_query<const Inner&, Property>::value) {
        return boost::asio::query(inner_, property);
    }

    template <class Property>
    requires boost::asio::can_require<const Inner&, Property>::value auto require(
        const Property& property) const {
        using Next =
            std::decay_t<typename boost::asio::require_result<const Inner&, Property>::type>;
        return GuardedExecutor<Next>(boost::asio::require(inner_, property), *guard_);
    }

    template <class Property>
    requires boost::asio::can_prefer<const Inner&, Property>::value auto prefer(
        const Property& property) const {
        using Next =
            std::decay_t<typename boost::asio::prefer_result<const Inner&, Property>::type>;
        return GuardedExecutor<Next>(boost::asio::prefer(inner_, property), *guard_);
    }

    template <class Function>
    void execute(Function&& f) const {
        inner_.execute([guard = guard_, f = std::forward<Function>(f)]() mutable {
            std::lock_guard lock(*guard);
            std::move(f)();
        });
    }

    friend bool operator==(const GuardedExecutor& a, const GuardedExecutor& b) noexcept {
        return a.guard_ == b.guard_ && a.inner_ == b.inner_;
    }
    friend bool operator!=(const GuardedExecutor& a, const GuardedExecutor& b) noexcept {
        return !(a == b);
    }

    const Inner& inner() const noexcept { return inner_; }
    std::recursive_mutex& guard() const noexcept { return *guard_; }

private:
    Inner inner_;
    std::recursive_mutex* guard_;
};

}  // namespace tally
