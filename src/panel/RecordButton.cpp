/*
 * Configures OutputButton with the recording flag, timecode, start text and start and stop
 * commands.
 */
#include "panel/RecordButton.h"

namespace tally {

RecordButton::RecordButton()
    : OutputButton({&OBSStats::recording, &OBSStats::rec_timecode, "button.start.recording",
                    OBSServerCommands::StartRecording, OBSServerCommands::StopRecording}) {}

}  // namespace tally
