/*
 * Configures OutputButton with the streaming flag, timecode, start text and start and stop
 * commands.
 */
#include "panel/StreamButton.h"

namespace tally {

StreamButton::StreamButton()
    : OutputButton({&OBSStats::streaming, &OBSStats::stream_timecode, "button.start.streaming",
                    OBSServerCommands::StartStreaming, OBSServerCommands::StopStreaming}) {}

}  // namespace tally
