#pragma once
// Finds every component of a loaded screen that implements T: roots in order, each element
// before its descendants, inactive elements included.
#include <vector>

#include "engine/Screen.h"

namespace tally {

class FindInterfaces {
public:
    template <typename T>
    static std::vector<T*> Find(const Screen& screen) {
        std::vector<T*> out;
        for (const auto& root : screen.Roots()) Walk<T>(*root, out);
        return out;
    }

private:
    template <typename T>
    static void Walk(const Element& e, std::vector<T*>& out) {
        for (const auto& c : e.Components())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& child : e.Children()) Walk<T>(*child, out);
    }
};

}  // namespace tally
