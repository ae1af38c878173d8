#pragma once
// ConnectionFailure: why a connection attempt failed, as far as the user can act on it. The
// error dialog tells a password OBS refused or asked for apart from everything else (which it
// answers with "is OBS running, is its server enabled, do address and port match").

namespace tally {

enum class ConnectionFailure {
    Other,            // not reached, refused, lost, or no answer in time
    PasswordRefused,  // OBS did not accept the password given
    PasswordNeeded,   // OBS asks for a password and none was given
};

}  // namespace tally
