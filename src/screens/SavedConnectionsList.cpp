/*
 * Shows the saved connections in row elements that already exist and carries out the actions on
 * them. The list is not held here: each action reads it from the preferences again, and an index
 * past its end changes nothing there. The state kept between calls is renaming_, the position
 * chosen by Rename and used by SaveName. Changes to the list end in Refresh, which fills the rows
 * anew.
 */
#include "screens/SavedConnectionsList.h"

#include "engine/Element.h"
#include "engine/Fields.h"
#include "platform/Platform.h"
#include "screens/ConnectPopup.h"
#include "screens/SavedConnections.h"
#include "ui/InputField.h"
#include "ui/Text.h"

namespace tally {

namespace {

// Wraps a row action so that an argument that is not an int, or is negative, is ignored before the
// cast to size_t could turn it into a huge index.
template <typename F>
Action WithIndex(F f) {
    return [f](const ActionArg& arg) {
        if (const int* i = std::get_if<int>(&arg); i && *i >= 0) f(static_cast<size_t>(*i));
    };
}

}  // namespace

SavedConnectionsList::SavedConnectionsList() {
    RegisterAction("Pick", WithIndex([this](size_t i) { Pick(static_cast<int>(i)); }));
    RegisterAction("Rename", WithIndex([this](size_t i) { Rename(static_cast<int>(i)); }));
    RegisterAction("Forget", WithIndex([this](size_t i) { Forget(static_cast<int>(i)); }));
    RegisterAction("SaveName", [this] { SaveName(); });
}

void SavedConnectionsList::Configure(Fields& fields) {
    connectPopup_ = fields.Ref<ConnectPopup>("connectPopup");
    rows_ = fields.ElementRef("rows");
    empty_ = fields.ElementRef("empty");
    nameEditor_ = fields.ElementRef("nameEditor");
    nameField_ = fields.Ref<InputField>("nameField");
}

void SavedConnectionsList::OnEnable() {
    // Showing the list again drops a rename that was left unfinished.
    renaming_.reset();
    if (nameEditor_) nameEditor_->SetActive(false);
    Refresh();
}

void SavedConnectionsList::Refresh() {
    auto list = SavedConnections::Load(GetPlatform().preferences);
    if (empty_) empty_->SetActive(list.empty());
    if (!rows_) return;
    // Runs over the rows, not the entries: with eight rows and three connections, rows 0 to 2 are
    // filled and 3 to 7 hidden.
    for (size_t i = 0; i < rows_->ChildCount(); ++i) {
        Element* row = rows_->Child(i);
        bool shown = i < list.size();
        row->SetActive(shown);
        if (!shown) continue;
        auto set = [row](const char* name, const std::string& text) {
            if (Element* e = row->Find(name))
                if (auto* t = e->GetComponent<Text>()) t->SetText(text);
        };
        set("Name", list[i].name);
        set("Address", list[i].ip + ":" + list[i].port);
    }
}

void SavedConnectionsList::Pick(int index) {
    auto list = SavedConnections::Load(GetPlatform().preferences);
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
    if (connectPopup_) connectPopup_->Fill(list[index].ip, list[index].port);
    GetElement().SetActive(false);
}

void SavedConnectionsList::Rename(int index) {
    auto list = SavedConnections::Load(GetPlatform().preferences);
    // Without the name field SaveName would have no text to read, so no rename is started.
    if (index < 0 || static_cast<size_t>(index) >= list.size() || !nameField_) return;
    renaming_ = static_cast<size_t>(index);
    if (nameEditor_) nameEditor_->SetActive(true);
    nameField_->SetText(list[index].name);
    nameField_->Focus();
}

void SavedConnectionsList::SaveName() {
    if (renaming_ && nameField_)
        SavedConnections::Rename(GetPlatform().preferences, *renaming_, nameField_->GetText());
    // Cleared even when nothing was renamed, so a repeated SaveName only refreshes.
    renaming_.reset();
    if (nameEditor_) nameEditor_->SetActive(false);
    Refresh();
}

void SavedConnectionsList::Forget(int index) {
    if (index < 0) return;
    // The loop runs at most once, and not at all for an index past the end. The connection's
    // password goes with it where the platform has a secret store; the outcome is ignored.
    for (const auto& gone : SavedConnections::Forget(GetPlatform().preferences, index))
        if (ISecretStore* secrets = GetPlatform().secrets)
            secrets->Remove(ConnectPopup::SecretKey(gone.ip, gone.port),
                            [](const SecretResult&) {});
    // Entries after the removed one move up, so a remembered position could now mean another
    // connection.
    renaming_.reset();
    if (nameEditor_) nameEditor_->SetActive(false);
    Refresh();
}

}  // namespace tally
