#include "kit/movie/movie.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "kit/audio/audio.h"
#include "kit/backend/backend.h"
#include "kit/backend/headless_backend.h"
#include "kit/files/file_layer.h"
#include "kit/gfx/bitmap.h"
#include "kit/gfx/graphics.h"
#include "kit/movie/movie_decoder.h"
#include "kit/movie/movie_module.h"
#include "kit/movie/movie_sound.h"
#include "kit/system/thread_start.h"

namespace kit {
namespace {

constexpr size_t kFramesAhead = 6;

bool DecodesOnTheGameThread() {
    return dynamic_cast<HeadlessBackend*>(&CurrentBackend()) != nullptr;
}

// The mixer's gain for a movie volume of 0..10000: hundredths of a decibel below full level
// (10000 is full level, 0 silence).
double MovieGain(int volume) {
    if (volume <= 0) return 0.0;
    return std::pow(10.0, double(std::min(volume, 10000) - 10000) / 2000.0);
}

}  // namespace

// A movie: its decoder, either driven by a worker thread that keeps a few frames (and the sound
// the voice will want) ahead, or (headless) by the game thread itself.
struct MoviePlayer::Movie {
    int image = -1;
    // The image's pixels when the movie opened: a renderer made anew since (tests) may hand the
    // same handle number to another image, which the movie must never write into.
    const uint32_t* pixels = nullptr;
    // The length the file states until the decoder reaches the end, then the end of the last
    // frame.
    int length_ms = 0;
    bool length_known = false;
    double position_ms = 0;
    double rate = 1.0;
    int volume = 10000;
    bool playing = false;
    bool at_end = false;
    int64_t shown_ms = -1;
    std::unique_ptr<MovieDecoder> decoder;
    std::unique_ptr<MovieSound> sound;  // null: no sound track

    // Shared with the worker.
    std::mutex lock;
    std::condition_variable wake;
    std::deque<DecodedFrame> queue;
    // Decoded sound waiting for the game thread: interleaved, from time-line frame
    // `sound_in_first` on.
    std::vector<float> sound_in;
    int64_t sound_in_first = 0;
    // How far the game thread wants the sound decoded (ms), and the want the worker last read
    // for (a read held back by its limits is tried again when the want moves on).
    int64_t sound_wanted_ms = INT64_MIN;
    int64_t sound_tried_ms = INT64_MIN;
    int64_t sound_decoded_ms = INT64_MIN;
    bool decoder_ended = false;
    int64_t end_ms = -1;
    bool stop = false;
    // The worker met memory that ran out and ended: the game thread meets it in its place.
    bool out_of_memory = false;
    std::optional<int> seek_to;
    uint64_t generation = 0;  // bumped by every seek: frames of an older one are dropped
    std::thread worker;
    bool threaded = false;

    ~Movie() {
        if (threaded) {
            {
                std::lock_guard<std::mutex> hold(lock);
                stop = true;
            }
            wake.notify_all();
            worker.join();
        }
    }

    bool SoundShort() const {
        return sound && sound_wanted_ms > sound_tried_ms && sound_decoded_ms < sound_wanted_ms;
    }

    // Moves the decoder's sound into `sound_in` (the lock held, or no worker).
    void TakeDecodedSound(std::vector<float>& decoded, int64_t first) {
        if (decoded.empty()) return;
        if (sound_in.empty()) sound_in_first = first;
        sound_in.insert(sound_in.end(), decoded.begin(), decoded.end());
        decoded.clear();
    }

    // The worker's body. Memory that runs out while it decodes ends the worker (an exception
    // leaving a thread's function would abort the process); the game thread then meets it as if
    // it had decoded the frame itself, which ends the game with its out-of-memory message.
    void Work() {
        try {
            Decode();
        } catch (const std::bad_alloc&) {
            std::lock_guard<std::mutex> hold(lock);
            out_of_memory = true;
        }
    }

    void Decode() {
        std::unique_lock<std::mutex> hold(lock);
        std::vector<float> decoded;
        for (;;) {
            wake.wait(hold, [&] {
                return stop || seek_to.has_value() ||
                       (!decoder_ended && queue.size() < kFramesAhead) || SoundShort();
            });
            if (stop) return;
            std::optional<int> seek = std::exchange(seek_to, std::nullopt);
            const uint64_t for_generation = generation;
            const bool want_frame = !decoder_ended && queue.size() < kFramesAhead;
            const int64_t wanted = sound_wanted_ms;
            sound_tried_ms = wanted;
            hold.unlock();
            if (seek) decoder->SeekTo(*seek);
            if (sound) decoder->ReadSoundUntil(wanted);
            std::optional<DecodedFrame> next;
            if (want_frame || seek) next = decoder->Next();
            int64_t first = 0;
            decoder->TakeSound(decoded, &first);
            const int64_t decoded_until = decoder->SoundDecodedUntilMs();
            const int64_t end = decoder->EndMs();
            hold.lock();
            if (generation != for_generation || seek_to) {
                decoded.clear();
                continue;
            }
            sound_decoded_ms = decoded_until;
            TakeDecodedSound(decoded, first);
            if (next) {
                queue.push_back(std::move(*next));
            } else if (want_frame || seek) {
                decoder_ended = true;
                end_ms = end;
            }
        }
    }

    void RequestSeek(int ms) {
        // The sound queued for the old position goes with the voice that held it.
        if (sound) sound->Clear();
        if (!threaded) {
            decoder->SeekTo(ms);
            queue.clear();
            sound_in.clear();
            decoder_ended = false;
            return;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            seek_to = ms;
            ++generation;
            queue.clear();
            sound_in.clear();
            // The worker reads the sound for the new position at once.
            sound_wanted_ms = ms + MovieSound::WantedAheadMs(rate);
            sound_decoded_ms = INT64_MIN;
            sound_tried_ms = INT64_MIN;
            decoder_ended = false;
        }
        wake.notify_all();
    }

    // The newest frame due at the position, taken off the queue; frames before it are
    // skipped. Headless, the decoder runs here until it is due (and the sound as far as
    // `sound_until_ms`).
    std::optional<DecodedFrame> TakeDue(int64_t sound_until_ms) {
        std::optional<DecodedFrame> due;
        if (!threaded) {
            // As the worker does: up to the due frame, and a few frames ahead.
            if (sound) decoder->ReadSoundUntil(sound_until_ms);
            for (;;) {
                while (!queue.empty() && queue.front().ms <= position_ms) {
                    due = std::move(queue.front());
                    queue.pop_front();
                }
                if (decoder_ended || queue.size() >= kFramesAhead) break;
                std::optional<DecodedFrame> next = decoder->Next();
                if (next) {
                    queue.push_back(std::move(*next));
                } else {
                    decoder_ended = true;
                    end_ms = decoder->EndMs();
                }
            }
            std::vector<float> decoded;
            int64_t first = 0;
            decoder->TakeSound(decoded, &first);
            TakeDecodedSound(decoded, first);
            NoteEnd();
            return due;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            if (out_of_memory) throw std::bad_alloc();
            sound_wanted_ms = sound_until_ms;
            while (!queue.empty() && queue.front().ms <= position_ms) {
                due = std::move(queue.front());
                queue.pop_front();
            }
            NoteEnd();
        }
        wake.notify_all();
        return due;
    }

    // Once the decoder reached the end, the movie ends after its last frame.
    void NoteEnd() {
        if (!decoder_ended) return;
        if (!length_known && end_ms >= 0) {
            length_ms = int(std::min<int64_t>(end_ms, INT32_MAX));
            length_known = true;
            position_ms = std::min<double>(position_ms, length_ms);
        }
        if (queue.empty() && position_ms >= length_ms) at_end = true;
    }

    // Hands decoded sound to the voice, in step with the position; a paused or ended movie's
    // voice stops where it is.
    void PumpSound() {
        if (!sound) return;
        {
            std::lock_guard<std::mutex> hold(lock);
            sound->Add(sound_in, sound_in_first);
        }
        if (!playing || rate <= 0) {
            sound->Pause();
            return;
        }
        sound->Play(position_ms, rate, MovieGain(volume));
    }
};

// The audio system must outlive the movies, whose sound voices it holds: it is made first.
MoviePlayer::MoviePlayer() : MoviePlayer(TheMovieModule) {}

MoviePlayer::MoviePlayer(ModuleSource module) : module_(module) {
    CountSounds();
}
MoviePlayer::~MoviePlayer() {
    CloseAll();
}

MoviePlayer::Movie* MoviePlayer::Find(int image) const {
    for (const auto& movie : movies_)
        if (movie->image == image && image >= 0) return movie.get();
    return nullptr;
}

int MoviePlayer::Open(const std::string& path) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return -1;
    // The module is loaded only now, at the first movie opened.
    auto decoder = std::make_unique<MovieDecoder>(module_());
    if (!decoder->Open(std::move(*bytes))) return -1;
    std::optional<DecodedFrame> first = decoder->Next();
    if (!first) return -1;
    Bitmap bitmap;
    bitmap.width = decoder->width();
    bitmap.height = decoder->height();
    bitmap.pixels.assign(first->pixels.begin(), first->pixels.end());
    const int image = Gfx().AddBitmap(std::move(bitmap));
    if (image < 0) return -1;
    auto movie = std::make_unique<Movie>();
    movie->image = image;
    movie->pixels = Gfx().Pixels(image).pixels;
    movie->length_ms = decoder->LengthMs();
    movie->shown_ms = first->ms;
    if (decoder->sound_rate() > 0)
        movie->sound =
            std::make_unique<MovieSound>(decoder->sound_rate(), decoder->sound_channels());
    if (movie->sound) {
        // The sound the first frames want is ready before the movie plays (a container that
        // carries its sound in long stretches has it only well after the first frames).
        const int64_t wanted = MovieSound::WantedAheadMs(1.0);
        decoder->ReadSoundUntil(wanted);
        int64_t sound_first = 0;
        decoder->TakeSound(movie->sound_in, &sound_first);
        movie->sound_in_first = sound_first;
        movie->sound_wanted_ms = movie->sound_tried_ms = wanted;
        movie->sound_decoded_ms = decoder->SoundDecodedUntilMs();
    }
    movie->decoder = std::move(decoder);
    movie->threaded = !DecodesOnTheGameThread();
    if (movie->threaded) {
        Movie* raw = movie.get();
        if (!StartThread(movie->worker, [raw] { raw->Work(); })) {
            // Decoded as on the headless backend, frame by frame as they are wanted.
            movie->threaded = false;
            ReportNoThread(WithoutThread::kMovieDecodedOnTheGameThread);
        }
    }
    movies_.push_back(std::move(movie));
    return image;
}

bool MoviePlayer::IsMovie(int image) const {
    return Find(image) != nullptr;
}

void MoviePlayer::Play(int image) {
    if (Movie* m = Find(image)) {
        m->playing = true;
        m->at_end = false;
    }
}

void MoviePlayer::Pause(int image) {
    if (Movie* m = Find(image)) {
        m->playing = false;
        if (m->sound) m->sound->Pause();
    }
}

void MoviePlayer::Seek(int image, int milliseconds) {
    Movie* m = Find(image);
    if (!m) return;
    m->position_ms = std::clamp(milliseconds, 0, std::max(m->length_ms, 0));
    m->at_end = false;
    m->shown_ms = -1;
    m->RequestSeek(int(m->position_ms));
}

void MoviePlayer::SetRate(int image, double rate) {
    Movie* m = Find(image);
    if (!m) return;
    m->rate = std::max(0.0, rate);
    // The sound plays faster or slower with the picture (and higher or lower with it).
    if (m->sound) m->sound->SetSpeed(m->rate);
}

void MoviePlayer::SetVolume(int image, int volume) {
    Movie* m = Find(image);
    if (!m) return;
    m->volume = std::clamp(volume, 0, 10000);
    if (m->sound) m->sound->SetGain(MovieGain(m->volume));
}

int MoviePlayer::Position(int image) const {
    const Movie* m = Find(image);
    return m ? int(m->position_ms) : -1;
}

int MoviePlayer::Length(int image) const {
    const Movie* m = Find(image);
    return m ? m->length_ms : -1;
}

bool MoviePlayer::Playing(int image) const {
    const Movie* m = Find(image);
    return m && m->playing;
}

void MoviePlayer::Advance(double milliseconds) {
    // Movies whose image was deleted go.
    std::erase_if(movies_, [](const std::unique_ptr<Movie>& m) {
        return Gfx().Pixels(m->image).pixels != m->pixels;
    });
    for (const auto& movie : movies_) {
        Movie& m = *movie;
        if (m.playing) {
            // Until the decoder found the end, the stated length may fall short of it.
            m.position_ms = std::min(m.position_ms + milliseconds * m.rate,
                                     m.length_known ? double(m.length_ms) : double(INT32_MAX));
        }
        // A paused movie keeps its sound decoded ahead too, so that it plays on at once.
        const int64_t sound_until = int64_t(m.position_ms) + MovieSound::WantedAheadMs(m.rate);
        std::optional<DecodedFrame> due = m.TakeDue(sound_until);
        if (due && due->ms != m.shown_ms) {
            const WritablePixelRows rows = Gfx().EditPixels(m.image);
            if (rows.pixels && rows.width * rows.height == int(due->pixels.size())) {
                for (int y = 0; y < rows.height; ++y)
                    std::memcpy(rows.pixels + size_t(y) * (rows.stride_bytes / 4),
                                due->pixels.data() + size_t(y) * rows.width,
                                size_t(rows.width) * 4);
            }
            m.shown_ms = due->ms;
        }
        if (m.at_end) m.playing = false;
        m.PumpSound();
    }
}

void MoviePlayer::CloseAll() {
    movies_.clear();
}

MoviePlayer& Movies() {
    static MoviePlayer player;
    return player;
}

}  // namespace kit
