/*
 * Looks up the server on the source element at each call and forwards reads to it; without one,
 * Stats returns a default record and scene item requests do nothing.
 */
#include "link/ReadOnlyServerCommunication.h"

#include "engine/Element.h"
#include "engine/Fields.h"

namespace tally {

void ReadOnlyServerCommunication::Configure(Fields& fields) {
    source = fields.ElementRef("source");
    if (!source) fields.Warn("source", "no server to read");
}

IServerCommunication* ReadOnlyServerCommunication::Source() const {
    if (!source) return nullptr;
    // Skipping itself keeps a source that is this component's own element from causing endless
    // recursion.
    for (const auto& c : source->Components())
        if (auto* s = dynamic_cast<IServerCommunication*>(c.get()); s && s != this) return s;
    return nullptr;
}

OBSStats ReadOnlyServerCommunication::Stats() const {
    IServerCommunication* s = Source();
    return s ? s->Stats() : OBSStats{};
}

void ReadOnlyServerCommunication::RequestSceneItems(const std::string& scene) {
    if (IServerCommunication* s = Source()) s->RequestSceneItems(scene);
}

}  // namespace tally
