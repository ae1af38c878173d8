#pragma once
// QtPainterCache: pictures the painter has rasterized once (rounded corners, icon glyphs, lines
// of text), in device pixels, kept by a key that names everything that decides their pixels
// (shape, colour, font, text, pixel ratio, sub-pixel position), so a key never finds a stale
// picture: a new theme, language or size only asks for new keys. Bounded by bytes: what was
// least recently used goes first; a picture bigger than the whole budget is never kept. UI
// thread only.
#include <QImage>
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace tally {

class QtPainterCache {
public:
    explicit QtPainterCache(std::size_t byteBudget) : budget_(byteBudget) {}

    // The picture kept for `key` (now the most recently used), or null.
    const QImage* Find(const std::string& key);
    // Keeps `image` for `key` and returns it; it may push out what was used least recently. A
    // picture bigger than the budget is returned but not kept (the pointer lives until the
    // next Insert or Clear).
    const QImage& Insert(const std::string& key, QImage image);
    void Clear();

    std::size_t Bytes() const { return bytes_; }
    std::size_t Count() const { return entries_.size(); }
    std::size_t Budget() const { return budget_; }
    long Hits() const { return hits_; }
    long Misses() const { return misses_; }

private:
    struct Entry {
        std::string key;
        QImage image;
    };
    static std::size_t BytesOf(const QImage& image) {
        return static_cast<std::size_t>(image.sizeInBytes());
    }

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    QImage oversized_;
    long hits_ = 0;
    long misses_ = 0;
};

}  // namespace tally
