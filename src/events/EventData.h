#pragma once
// One keyed event on the event bus. The payload is an optional reference to an object of any
// type; the bus carries it untouched and copies of an EventData share it.
#include <memory>
#include <string>

namespace tally {

struct EventData {
    std::string Key;
    std::shared_ptr<const void> Payload;
};

}  // namespace tally
