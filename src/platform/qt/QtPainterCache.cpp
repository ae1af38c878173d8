/*
 * Pairs a list in order of use with an index of iterators into it, so finding, refreshing and
 * evicting a picture need no walk through the list.
 */
#include "platform/qt/QtPainterCache.h"

namespace tally {

const QImage* QtPainterCache::Find(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) {
        ++misses_;
        return nullptr;
    }
    ++hits_;
    // Splicing relinks the node, so the iterator held in the index stays valid.
    if (it->second != entries_.begin()) entries_.splice(entries_.begin(), entries_, it->second);
    return &it->second->image;
}

const QImage& QtPainterCache::Insert(const std::string& key, QImage image) {
    if (auto it = index_.find(key); it != index_.end()) {
        bytes_ -= BytesOf(it->second->image);
        entries_.erase(it->second);
        index_.erase(it);
    }
    const std::size_t size = BytesOf(image);
    if (size > budget_) {
        oversized_ = std::move(image);
        return oversized_;
    }
    // With a budget of 100 bytes, 90 kept and 20 coming, entries go from the back until at most 80
    // remain.
    while (!entries_.empty() && bytes_ + size > budget_) {
        bytes_ -= BytesOf(entries_.back().image);
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
    entries_.push_front(Entry{key, std::move(image)});
    index_.emplace(key, entries_.begin());
    bytes_ += size;
    return entries_.front().image;
}

void QtPainterCache::Clear() {
    entries_.clear();
    index_.clear();
    oversized_ = QImage();
    bytes_ = 0;
}

}  // namespace tally
