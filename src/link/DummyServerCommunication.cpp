/*
 * Reads the fixed stats from the authored fields; a missing or non-object value leaves stats as
 * they were.
 */
#include "link/DummyServerCommunication.h"

#include "engine/Fields.h"

namespace tally {

void DummyServerCommunication::Configure(Fields& fields) {
    const auto* raw = fields.Raw("stats");
    if (!raw) return;
    if (!raw->is_object()) {
        fields.Warn("stats", "expected an object");
        return;
    }
    stats = OBSStats::FromJson(raw->get_object());
}

}  // namespace tally
