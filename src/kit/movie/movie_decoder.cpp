/*
 * Wraps the movie module's decoder for one file: Open keeps the bytes and opens a decoder over
 * them, and every other method calls straight through the module's table with that decoder until
 * the destructor closes it.
 */
#include "kit/movie/movie_decoder.h"

#include <utility>

#include "kit/gfx/bitmap.h"

namespace kit {

MovieDecoder::~MovieDecoder() {
    if (decoder_ != nullptr) module_->close(decoder_);
}

bool MovieDecoder::Open(std::string bytes) {
    // Refuses both a missing module and a second Open on the same object.
    if (module_ == nullptr || decoder_ != nullptr) return false;
    // The bytes move into the member first, because the module reads them in place for as long as
    // the decoder lives.
    bytes_ = std::move(bytes);
    decoder_ = module_->open(reinterpret_cast<const uint8_t*>(bytes_.data()), bytes_.size());
    if (decoder_ == nullptr) return false;
    module_->describe(decoder_, &info_);
    // A movie of unacceptable size still keeps its decoder, which the destructor closes.
    return IsAcceptableImageSize(info_.width, info_.height);
}

int64_t MovieDecoder::EndMs() const {
    return module_->end_ms(decoder_);
}

void MovieDecoder::TakeSound(std::vector<float>& to, int64_t* first) {
    const size_t waiting = module_->sound_waiting(decoder_);
    if (waiting == 0) return;
    const size_t at = to.size();
    // Grows `to` by the waiting floats, then shrinks it to what was moved: 100 held plus 50
    // waiting gives 150, or back to 100 when take_sound moves nothing.
    to.resize(at + waiting);
    to.resize(at + module_->take_sound(decoder_, to.data() + at, waiting, first));
}

void MovieDecoder::ReadSoundUntil(int64_t ms) {
    module_->read_sound_until(decoder_, ms);
}

int64_t MovieDecoder::SoundDecodedUntilMs() const {
    return module_->sound_decoded_until_ms(decoder_);
}

std::optional<DecodedFrame> MovieDecoder::Next() {
    DecodedFrame frame;
    // Sized before the call because next_frame writes a whole width x height frame.
    frame.pixels.resize(size_t(info_.width) * size_t(info_.height));
    if (module_->next_frame(decoder_, frame.pixels.data(), &frame.ms) == 0) return std::nullopt;
    return frame;
}

void MovieDecoder::SeekTo(int milliseconds) {
    module_->seek(decoder_, milliseconds);
}

}  // namespace kit
