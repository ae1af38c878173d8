#pragma once
// A method name with a message, kept with the console's records; nothing uses it yet.
#include <string>

namespace tally {

struct MessageModel {
    std::string method;
    std::string message;
};

}  // namespace tally
