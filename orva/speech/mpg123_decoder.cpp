// MP3 decoding with libmpg123: a forward-only reader or a file, forced to the voice format.
#include <mpg123.h>
#include <sys/types.h>

#include <exception>
#include <optional>
#include <string>

#include "orva/speech/audio_decoder.hpp"
#include "orva/text/path.hpp"

namespace orva {
namespace {

// Turns MP3 bytes into mono 16-bit samples at the voice rate, pulled block by block through
// `read`. The two open functions at the end each build a decoder and attach its input, a caller's
// byte reader or a file, before handing it out, since `read` needs an opened handle. Errors from
// either input come out as AudioError through `fail`. A failed open throws while the unique_ptr
// still owns the decoder, so the handle is released.
class Mpg123Decoder final : public AudioDecoder {
  public:
    explicit Mpg123Decoder(ByteReader reader = {}) : reader_(std::move(reader)) {
        int error = MPG123_OK;
        handle_ = mpg123_new(nullptr, &error);
        if (!handle_)
            throw AudioError(std::string("MP3 decoder: ") + mpg123_plain_strerror(error));
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_MONO, 0);
        mpg123_param(handle_, MPG123_FORCE_RATE, VOICE_SAMPLE_RATE, 0);
        // Clearing the accepted formats first leaves the next line's as the sole one, which `read`
        // relies on when it treats the output as int16 samples.
        mpg123_format_none(handle_);
        mpg123_format(handle_, VOICE_SAMPLE_RATE, MPG123_MONO, MPG123_ENC_SIGNED_16);
    }
    ~Mpg123Decoder() override {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }
    Mpg123Decoder(const Mpg123Decoder &) = delete;
    Mpg123Decoder &operator=(const Mpg123Decoder &) = delete;

    void open_stream() {
        // The reader must be replaced before the handle is opened. `this` comes back as `self` in
        // `read_bytes`, so the decoder must stay at one address while the handle lives.
        mpg123_replace_reader_handle(handle_, &Mpg123Decoder::read_bytes, &Mpg123Decoder::refuse_seek, nullptr);
        check(mpg123_open_handle(handle_, this));
    }

    void open_file(const std::filesystem::path &file) {
        check(mpg123_open(handle_, text::utf8(file).c_str()));
        // Reading the first frame here makes a file that is no MP3 fail now, not at playback.
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        check(mpg123_getformat(handle_, &rate, &channels, &encoding));
    }

    std::size_t read(std::int16_t *out, std::size_t frames) override {
        if (ended_)
            return 0;
        std::size_t filled = 0;
        // A call may report a new format without giving samples; returning 0 then would look like
        // the end, so it asks again. With 480 frames it requests 960 bytes, and 400 bytes done
        // returns 200.
        while (filled == 0) {
            std::size_t done = 0;
            const int result =
                mpg123_read(handle_, reinterpret_cast<unsigned char *>(out), frames * sizeof(std::int16_t), &done);
            filled = done / sizeof(std::int16_t);
            if (result == MPG123_DONE) {
                ended_ = true;
                break;
            }
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT)
                fail();
        }
        return filled;
    }

  private:
    static ssize_t read_bytes(void *self, void *buffer, size_t size) {
        auto &decoder = *static_cast<Mpg123Decoder *>(self);
        try {
            return static_cast<ssize_t>(decoder.reader_(static_cast<char *>(buffer), size));
        } catch (const std::exception &e) {
            // An exception must not unwind through the C library, so its text is kept here for
            // `fail` to throw.
            decoder.reader_error_ = e.what();
            return -1;
        }
    }
    static off_t refuse_seek(void *, off_t, int) { return -1; }

    void check(int result) {
        if (result != MPG123_OK)
            fail();
    }
    [[noreturn]] void fail() {
        if (reader_error_)
            throw AudioError(*reader_error_);
        throw AudioError(std::string("MP3 decoder: ") + mpg123_strerror(handle_));
    }

    ByteReader reader_;
    mpg123_handle *handle_ = nullptr;
    std::optional<std::string> reader_error_;
    bool ended_ = false;
};

} // namespace

std::unique_ptr<AudioDecoder> open_mp3_stream(ByteReader reader) {
    auto decoder = std::make_unique<Mpg123Decoder>(std::move(reader));
    decoder->open_stream();
    return decoder;
}

std::unique_ptr<AudioDecoder> open_mp3_file(const std::filesystem::path &file) {
    auto decoder = std::make_unique<Mpg123Decoder>();
    decoder->open_file(file);
    return decoder;
}

} // namespace orva
