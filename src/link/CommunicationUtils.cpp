/*
 * Empties a byte stream into a string.
 */
#include "link/CommunicationUtils.h"

#include <utility>

namespace tally {

std::string CommunicationUtils::StreamToString(ByteStream& stream, TextEncoding encoding) {
    std::string out;
    if (encoding == TextEncoding::UTF8) {
        if (stream.position == 0)
            out = std::move(stream.bytes);
        else if (stream.position < stream.bytes.size())
            out = stream.bytes.substr(stream.position);
    }
    // A moved-from string has unspecified contents, so the clear is needed even after the move
    // above.
    stream.bytes.clear();
    stream.position = 0;
    return out;
}

}  // namespace tally
