/*
 * Encodes float samples to an Ogg Vorbis file with libvorbis and libogg. Encoder owns the codec
 * state, and PageWriter appends pages to the file and remembers the first failed write.
 * WriteOggVorbis starts the encoder and writes the header pages. It then feeds the samples in
 * chunks, draining finished packets into pages after each chunk, and finally signals the end and
 * flushes the remaining pages.
 */
#include "encoders/ogg_vorbis_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace encoders {

namespace {

// std::unique_ptr calls this deleter only for a non-null handle, so a failed fopen is never
// closed.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The encoder's state for one stream, released together.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // dsp, block and stream exist only after a successful Start, so the destructor clears them
    // only then.
    bool started = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        if (started) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // If the VBR setup fails, started stays false and only info and comment are released.
    bool Start(int channels, int rate, int serial, float quality) {
        if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) return false;
        vorbis_analysis_init(&dsp, &info);
        vorbis_block_init(&dsp, &block);
        ogg_stream_init(&stream, serial);
        started = true;
        return true;
    }
};

class PageWriter {
public:
    explicit PageWriter(std::FILE* file) : file_(file) {}
    void Write(const ogg_page& page) {
        // Once one write fails, the && stops any later page from being written, and ok() reports
        // false.
        ok_ = ok_ && std::fwrite(page.header, 1, page.header_len, file_) == static_cast<size_t>(page.header_len);
        ok_ = ok_ && std::fwrite(page.body, 1, page.body_len, file_) == static_cast<size_t>(page.body_len);
    }
    bool ok() const { return ok_; }

private:
    std::FILE* file_;
    bool ok_ = true;
};

void WriteHeaders(Encoder& e, PageWriter& out) {
    ogg_packet header, comment, code;
    // The three header packets are flushed onto their own pages before any audio page.
    vorbis_analysis_headerout(&e.dsp, &e.comment, &header, &comment, &code);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &comment);
    ogg_stream_packetin(&e.stream, &code);
    ogg_page page;
    while (ogg_stream_flush(&e.stream, &page) != 0) out.Write(page);
}

// Encodes every block the analysis holds and writes the pages it fills.
void Drain(Encoder& e, PageWriter& out) {
    ogg_packet packet;
    ogg_page page;
    // Returns 1 while a full block is ready. After the final wrote(0), this also yields the last
    // partial block.
    while (vorbis_analysis_blockout(&e.dsp, &e.block) == 1) {
        vorbis_analysis(&e.block, nullptr);
        vorbis_bitrate_addblock(&e.block);
        while (vorbis_bitrate_flushpacket(&e.dsp, &packet)) {
            ogg_stream_packetin(&e.stream, &packet);
            while (ogg_stream_pageout(&e.stream, &page) != 0) out.Write(page);
        }
    }
}

}  // namespace

bool WriteOggVorbis(const std::string& path, int channels, int rate, const std::vector<float>& interleaved,
                    int serial, float quality) {
    File file(std::fopen(path.c_str(), "wb"));
    // The file is opened, and so created or truncated, before the channel check, so even a false
    // return can leave an empty file behind.
    if (!file || channels <= 0) return false;
    Encoder e;
    if (!e.Start(channels, rate, serial, quality)) return false;
    PageWriter out(file.get());
    WriteHeaders(e, out);

    constexpr std::size_t kChunkFrames = 4096;
    // A trailing partial frame is dropped: 10 samples with 3 channels give 3 frames.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    for (std::size_t at = 0; at < frames; at += kChunkFrames) {
        // For example, 10000 frames are fed as chunks of 4096, 4096 and 1808.
        const std::size_t n = std::min(kChunkFrames, frames - at);
        float** buffer = vorbis_analysis_buffer(&e.dsp, static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) buffer[c][i] = interleaved[(at + i) * channels + c];
        vorbis_analysis_wrote(&e.dsp, static_cast<int>(n));
        Drain(e, out);
    }
    // A zero-length write marks the end of the stream, so the encoder can finish the last block
    // and the final packet.
    vorbis_analysis_wrote(&e.dsp, 0);
    Drain(e, out);
    ogg_page page;
    while (ogg_stream_flush(&e.stream, &page) != 0) out.Write(page);
    // The return value reflects write failures only, not the encoder's own results after Start.
    return out.ok();
}

}  // namespace encoders
