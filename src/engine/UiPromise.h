#pragma once
// UiPromise<T>: the outcome of work done on another thread, delivered on the UI thread.
// The worker calls Complete(value) once; continuations added with Then() run on the UI thread
// through the dispatcher (or at once, on the UI thread, when added after completion was
// delivered). Holding a UiPromise keeps its state alive; dropping it does not cancel the work.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/Dispatcher.h"

namespace tally {

template <typename T>
class UiPromise {
public:
    using Continuation = std::function<void(const T&)>;

    static UiPromise Make(Dispatcher& dispatcher) {
        return UiPromise(std::make_shared<State>(dispatcher));
    }

    // Worker side: stores the value and posts the delivery to the UI thread. Later calls are
    // ignored.
    void Complete(T value) const {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->value) return;
            state_->value = std::move(value);
        }
        auto state = state_;
        state_->dispatcher->Post([state] { state->Deliver(); });
    }

    // UI side.
    void Then(Continuation continuation) const {
        if (state_->delivered) {
            continuation(*state_->value);
            return;
        }
        state_->continuations.push_back(std::move(continuation));
    }

    bool IsDone() const { return state_->delivered; }
    const std::optional<T>& Result() const { return state_->value; }

private:
    struct State {
        explicit State(Dispatcher& d) : dispatcher(&d) {}
        void Deliver() {
            delivered = true;
            auto list = std::move(continuations);
            continuations.clear();
            for (auto& c : list) c(*value);
        }
        Dispatcher* dispatcher;
        std::mutex mutex;
        std::optional<T> value;
        bool delivered = false;                   // UI thread only
        std::vector<Continuation> continuations;  // UI thread only
    };
    explicit UiPromise(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace tally
