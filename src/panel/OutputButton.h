#pragma once
// OutputButton: the common ground of StreamButton and RecordButton. It shows whether one of
// OBS's outputs runs (the running timecode in the warning color, or the translated start text
// in the disabled color) and starts or stops it when tapped. The two buttons differ only in the
// values of Output.
// Screen fields: those of CommandButton, "title" (Text), "icon" (Image).
#include <optional>
#include <string>

#include "link/OBSServerCommands.h"
#include "link/OBSStats.h"
#include "panel/CommandButton.h"

namespace tally {

class Image;
class Text;

class OutputButton : public CommandButton {
public:
    struct Output {
        bool OBSStats::*running;                         // whether the output runs
        std::optional<std::string> OBSStats::*timecode;  // shown while it runs
        const char* startTextKey;                        // shown while it does not
        OBSServerCommands start;
        OBSServerCommands stop;
    };

    explicit OutputButton(Output output) : output_(output) {}
    void UpdateAppearance() override;
    void OnClick() override;
    // Live or recording, for a screen reader.
    std::optional<bool> AccessibleOn() const override { return stats.*output_.running; }

    Text* title = nullptr;
    Image* icon = nullptr;
    OBSStats stats;

protected:
    void Configure(Fields& fields) override;
    void LateUpdate() override;

private:
    Output output_;
};

}  // namespace tally
