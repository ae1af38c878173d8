#pragma once
// SavedConnectionsList: the list of OBS computers used before, opened from the connect
// dialog. Row i shows the name and address of saved connection i (rows past the list are
// hidden, and the `empty` line shows when there is none); a tap on a row fills the connect
// dialog with it (and its password from the keychain) and closes the list; its pencil opens
// the name editor for it, its bin forgets it (and its password). Screen fields:
// "connectPopup" (the ConnectPopup), "rows" (the element holding Row0, Row1 ... each with
// Name and Address texts), "empty", "nameEditor" (shown while renaming), "nameField".
// Asset calls: SavedConnectionsList.Pick / Rename / Forget (the row's index), .SaveName.
#include <optional>

#include "engine/Component.h"

namespace tally {

class ConnectPopup;
class InputField;

class SavedConnectionsList : public Component {
    TALLY_COMPONENT(SavedConnectionsList)
public:
    SavedConnectionsList();
    void Refresh();
    void Pick(int index);
    void Rename(int index);
    void Forget(int index);
    void SaveName();

protected:
    void Configure(Fields& fields) override;
    void OnEnable() override;

private:
    ConnectPopup* connectPopup_ = nullptr;
    Element* rows_ = nullptr;
    Element* empty_ = nullptr;
    Element* nameEditor_ = nullptr;
    InputField* nameField_ = nullptr;
    std::optional<size_t> renaming_;
};

}  // namespace tally
