#pragma once
// A reply for the message test console to show.
#include <string>

namespace tally {

struct EchoMessageModel {
    std::string text;
};

}  // namespace tally
