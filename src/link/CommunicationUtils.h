#pragma once
// CommunicationUtils: turns a received byte stream into text.
#include <cstddef>
#include <string>

namespace tally {

enum class TextEncoding { UTF8, Latin1 };

// A growable byte stream with a read position, the receive path's message buffer.
struct ByteStream {
    std::string bytes;
    std::size_t position = 0;
};

class CommunicationUtils {
public:
    // The bytes from the stream's position to its end as UTF-8 text, when `encoding` is UTF-8;
    // the empty text for any other encoding. Either way the stream is consumed (left empty).
    static std::string StreamToString(ByteStream& stream, TextEncoding encoding);
};

}  // namespace tally
