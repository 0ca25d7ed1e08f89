#include "platform/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace pellamy::platform {

namespace {

// Progressive files can hold thousands of tiny scans that take minutes to decode;
// real pictures use a dozen.
constexpr int kMaxScans = 200;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void failAndEscape(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->escape, 1);
}

// libjpeg reports damaged data (a truncated file, a corrupt Huffman code) as a warning
// and goes on with made-up pixels; a damaged picture is an error here.
void treatWarningsAsErrors(j_common_ptr cinfo, int level) {
    if (level < 0)
        failAndEscape(cinfo);
}

void limitScans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->is_decompressor && d->input_scan_number > kMaxScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "Too many scans in JPEG file (over %d)",
                      kMaxScans);
        std::longjmp(err->escape, 1);
    }
}

// Runs libjpeg between setjmp and longjmp: nothing in this frame has a destructor, so
// the jump skips no clean-up. Returns false with the message in err on any failure.
bool decodeInto(const std::uint8_t* data, std::size_t size, DecodedJpeg& out, ErrorManager& err) {
    jpeg_decompress_struct cinfo;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = failAndEscape;
    err.base.emit_message = treatWarningsAsErrors;
    err.message[0] = '\0';
    if (setjmp(err.escape)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = limitScans;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const std::size_t pixels = std::size_t{cinfo.image_width} * cinfo.image_height;
    if (pixels == 0 || pixels > kMaxJpegPixels) {
        std::snprintf(err.message, sizeof err.message, "JPEG picture too large (%u by %u)",
                      cinfo.image_width, cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    const std::size_t stride = std::size_t{cinfo.output_width} * 3;
    out.rgb.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.rgb.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

DecodedJpeg decodeJpeg(std::span<const std::uint8_t> data) {
    if (data.empty())
        throw JpegError("Empty JPEG file");
    DecodedJpeg out;
    ErrorManager err;
    if (!decodeInto(data.data(), data.size(), out, err))
        throw JpegError(err.message[0] ? err.message : "Damaged JPEG file");
    return out;
}

} // namespace pellamy::platform
