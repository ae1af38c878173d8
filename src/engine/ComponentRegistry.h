#pragma once
// Maps the type names used in screen assets to factories. Each subsystem offers a
// Register...Components(registry) function; the app and the tests call the ones they need.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"

namespace tally {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <typename T>
    void Register() {
        factories_[std::string(T::kTypeName)] = [] { return std::make_unique<T>(); };
    }
    void Register(std::string name, Factory factory) {
        factories_[std::move(name)] = std::move(factory);
    }
    // Null when the name is unknown.
    std::unique_ptr<Component> Create(std::string_view name) const {
        auto it = factories_.find(name);
        return it == factories_.end() ? nullptr : it->second();
    }
    bool Knows(std::string_view name) const { return factories_.find(name) != factories_.end(); }

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace tally
