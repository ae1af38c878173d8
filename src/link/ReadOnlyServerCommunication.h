#pragma once
// ReadOnlyServerCommunication: OBS's live state from another server (the session) without its
// commands, for grids that show OBS as it is but whose taps must not reach it (the layout
// editor's source picker). Stats and RequestSceneItems are passed on; every command, Watch
// and SetSceneItemRender are dropped.
//
// Screen fields: "source" (element carrying the IServerCommunication to read).
#include "engine/Component.h"
#include "link/IServerCommunication.h"

namespace tally {

class Element;

class ReadOnlyServerCommunication : public Component, public IServerCommunication {
    TALLY_COMPONENT(ReadOnlyServerCommunication)
public:
    OBSStats Stats() const override;
    void SendCommand(int32_t, const std::optional<std::string>&) override {}
    void SendCommand(OBSServerCommands, const std::optional<std::string>&) override {}
    void RequestSceneItems(const std::string& scene) override;

    Element* source = nullptr;

protected:
    void Configure(Fields& fields) override;

private:
    IServerCommunication* Source() const;
};

}  // namespace tally
