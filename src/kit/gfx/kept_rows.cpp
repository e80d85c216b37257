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

// A turned draw's sampled rows; every other kind of entry is a plain draw's prepared source.
bool IsSampled(const KeptRowsKey& key) {
    return key.opacity == 0 && key.preparation == 0;
}

}  // namespace

KeptRowStore::Found KeptRowStore::Find(const KeptRowsKey& key,
                                       const std::shared_ptr<PixelStore>& store) {
    const uint64_t hash = HashOf(key, store.get());
    auto it = entries_.find(hash);
    KeptRows* occupant = it != entries_.end() ? it->second.get() : nullptr;
    if (occupant && occupant->key.store.lock() == store && SameDraw(occupant->key, key)) {
        MarkUsed(*occupant);
        return {occupant->pixels ? occupant : nullptr, true};
    }
    if (!RoomFor(sizeof(KeptRows), occupant)) {  // a note holds no rows
        // The rows a turned draw would keep lie in its box.
        Refuse(key, sizeof(KeptRows) + 4 * size_t(key.x2 - key.x1) * size_t(key.y2 - key.y1));
        return {};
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
    if (planned_->Bytes() > limit_) return nullptr;  // never fits: no room to ask for
    const uint64_t hash = HashOf(key, store.get());
    // The slot's occupant (the draw's note) goes when the entry takes its place, and stays
    // when it cannot. While turned draws wait for room, plain draws leave it to them.
    const auto it = entries_.find(hash);
    if ((previous_frame_wanted_sampled_ && !IsSampled(key)) ||
        !RoomFor(planned_->Bytes(), it != entries_.end() ? it->second.get() : nullptr)) {
        Refuse(key, planned_->Bytes());
        return nullptr;
    }
    planned_->pixels.reset(new uint32_t[pixels]);
    planned_->key = std::move(key);
    return Put(hash, std::move(planned_));
}

bool KeptRowStore::Recount(const KeptRows& entry, size_t before) {
    bytes_ = bytes_ - before + entry.Bytes();
    return bytes_ <= limit_;
}

void KeptRowStore::Drop(KeptRows& entry) {
    Remove(entry);
}

void KeptRowStore::EndFrame() {
    while (oldest_ && oldest_->frame != frame_) Remove(*oldest_);
    size_t freed = 0;
    for (KeptRows* entry = oldest_; entry && freed < sampled_bytes_refused_;) {
        KeptRows* newer = entry->newer;
        if (entry->pixels && !IsSampled(entry->key)) {
            freed += entry->Bytes();
            Remove(*entry);
        }
        entry = newer;
    }
    previous_frame_wanted_sampled_ = sampled_bytes_refused_ != 0;
    sampled_bytes_refused_ = 0;
    ++frame_;
}

void KeptRowStore::Clear() {
    entries_.clear();
    newest_ = oldest_ = nullptr;
    bytes_ = 0;
    sampled_bytes_refused_ = 0;
    previous_frame_wanted_sampled_ = false;
}

void KeptRowStore::SetLimit(size_t bytes) {
    limit_ = bytes;
    while (oldest_ && bytes_ > limit_) Remove(*oldest_);
}

bool KeptRowStore::RoomFor(size_t bytes, KeptRows* leaving) {
    if (bytes_ - (leaving ? leaving->Bytes() : 0) + bytes > limit_) return false;
    if (leaving) Remove(*leaving);
    return true;
}

void KeptRowStore::Refuse(const KeptRowsKey& key, size_t bytes) {
    if (IsSampled(key)) sampled_bytes_refused_ += bytes;
}

KeptRows* KeptRowStore::Put(uint64_t hash, std::unique_ptr<KeptRows> entry) {
    KeptRows* added = entry.get();
    added->hash = hash;
    added->frame = frame_;
    added->older = newest_;
    added->newer = nullptr;
    (newest_ ? newest_->newer : oldest_) = added;
    newest_ = added;
    bytes_ += added->Bytes();
    entries_.emplace(hash, std::move(entry));
    return added;
}

void KeptRowStore::Remove(KeptRows& entry) {
    bytes_ -= entry.Bytes();
    Unlink(entry);
    entries_.erase(entry.hash);
}

void KeptRowStore::MarkUsed(KeptRows& entry) {
    entry.frame = frame_;
    if (newest_ == &entry) return;
    Unlink(entry);
    entry.older = newest_;
    newest_->newer = &entry;
    newest_ = &entry;
}

void KeptRowStore::Unlink(KeptRows& entry) {
    (entry.newer ? entry.newer->older : newest_) = entry.older;
    (entry.older ? entry.older->newer : oldest_) = entry.newer;
    entry.newer = entry.older = nullptr;
}

}  // namespace kit
