#include "kit/gfx/kept_rows.h"

#include <bit>

#include "kit/gfx/image_table.h"

namespace kit {
namespace {

uint64_t Mix(uint64_t hash, uint64_t value) {
    hash = (hash ^ value) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}

uint64_t Bits(double value) {
    return std::bit_cast<uint64_t>(value);
}

uint64_t HashOf(const KeptRowsKey& k, const PixelStore* store) {
    uint64_t h = Mix(0, uint64_t(reinterpret_cast<uintptr_t>(store)));
    for (uint64_t v : {Bits(k.m00), Bits(k.m01), Bits(k.m10), Bits(k.m11), Bits(k.tx), Bits(k.ty)})
        h = Mix(h, v);
    for (int v : {k.src_x, k.src_y, k.src_w, k.src_h, k.x1, k.y1, k.x2, k.y2})
        h = Mix(h, uint32_t(v));
    // The opacity is hashed, unlike the version: one image drawn at two opacities in a frame
    // keeps both, and a fade's notes go at the end of each frame.
    h = Mix(h, uint64_t(k.bilinear) | uint64_t(k.force_opaque) << 1 | uint64_t(k.opacity) << 2);
    return Mix(h, k.preparation);
}

// The placement is compared bit for bit: the same doubles give the same rows.
bool SameDraw(const KeptRowsKey& a, const KeptRowsKey& b) {
    return a.version == b.version && a.src_x == b.src_x && a.src_y == b.src_y &&
           a.src_w == b.src_w && a.src_h == b.src_h && Bits(a.m00) == Bits(b.m00) &&
           Bits(a.m01) == Bits(b.m01) && Bits(a.m10) == Bits(b.m10) && Bits(a.m11) == Bits(b.m11) &&
           Bits(a.tx) == Bits(b.tx) && Bits(a.ty) == Bits(b.ty) && a.x1 == b.x1 && a.y1 == b.y1 &&
           a.x2 == b.x2 && a.y2 == b.y2 && a.bilinear == b.bilinear &&
           a.force_opaque == b.force_opaque && a.opacity == b.opacity &&
           a.preparation == b.preparation;
}

}  // namespace

KeptRowStore::Found KeptRowStore::Find(const KeptRowsKey& key,
                                       const std::shared_ptr<PixelStore>& store) {
    const uint64_t hash = HashOf(key, store.get());
    auto it = entries_.find(hash);
    if (it != entries_.end() && it->second->key.store.lock() == store &&
        SameDraw(it->second->key, key)) {
        KeptRows& entry = *it->second;
        entry.last_used = ++tick_;
        entry.frame = frame_;
        return {entry.pixels ? &entry : nullptr, true};
    }
    auto note = std::make_unique<KeptRows>();
    note->key = key;
    Put(hash, std::move(note));
    return {};
}

KeptRows& KeptRowStore::Planned() {
    if (!planned_) planned_ = std::make_unique<KeptRows>();
    planned_->rows.clear();
    return *planned_;
}

KeptRows* KeptRowStore::Keep(KeptRowsKey key) {
    const std::shared_ptr<PixelStore> store = key.store.lock();
    if (!planned_ || !store) return nullptr;
    size_t pixels = 0;
    for (const KeptRow& row : planned_->rows) pixels += size_t(row.count);
    planned_->pixel_count = pixels;
    if (planned_->Bytes() > limit_) return nullptr;
    planned_->pixels.reset(new uint32_t[pixels]);
    planned_->key = std::move(key);
    KeptRows* kept = planned_.get();
    Put(HashOf(kept->key, store.get()), std::move(planned_));
    return kept;
}

void KeptRowStore::Put(uint64_t hash, std::unique_ptr<KeptRows> entry) {
    if (auto it = entries_.find(hash); it != entries_.end()) {
        bytes_ -= it->second->Bytes();
        entries_.erase(it);
    }
    MakeRoom(entry->Bytes());
    entry->last_used = ++tick_;
    entry->frame = frame_;
    bytes_ += entry->Bytes();
    entries_.emplace(hash, std::move(entry));
}

void KeptRowStore::EndFrame() {
    std::erase_if(entries_, [this](const auto& item) {
        if (item.second->frame == frame_) return false;
        bytes_ -= item.second->Bytes();
        return true;
    });
    ++frame_;
}

void KeptRowStore::Clear() {
    entries_.clear();
    bytes_ = 0;
}

void KeptRowStore::SetLimit(size_t bytes) {
    limit_ = bytes;
    MakeRoom(0);
}

// The least recently used entries go first.
void KeptRowStore::MakeRoom(size_t bytes) {
    while (!entries_.empty() && bytes_ + bytes > limit_) {
        auto oldest = entries_.begin();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->second->last_used < oldest->second->last_used) oldest = it;
        bytes_ -= oldest->second->Bytes();
        entries_.erase(oldest);
    }
}

}  // namespace kit
