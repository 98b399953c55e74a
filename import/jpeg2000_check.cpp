/*
 * Decodes a JPEG 2000 stream held in memory with OpenJPEG and compares the image that comes out
 * with the size and depth the caller expects. OpenJPEG pulls the bytes through three callbacks
 * that share one Memory and its position. The codec, the stream and the image belong to a Decoder,
 * so each early return with a reason frees what was made by then.
 */
#include "import/jpeg2000_check.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>

namespace {

struct Memory {
    const unsigned char* data;
    size_t size;
    size_t position = 0;
};

OPJ_SIZE_T readMemory(void* buffer, OPJ_SIZE_T count, void* user)
{
    Memory& m = *static_cast<Memory*>(user);
    // The position never passes size, as the skip and the seek hold it there too, so the
    // subtraction cannot wrap. A request past the end gets what is left: 100 bytes asked with 30
    // left copies 30, and the next call returns -1, OpenJPEG's mark for the end.
    const size_t n = std::min<size_t>(count, m.size - m.position);
    if (n == 0)
        return OPJ_SIZE_T(-1);
    std::memcpy(buffer, m.data + m.position, n);
    m.position += n;
    return n;
}

OPJ_OFF_T skipMemory(OPJ_OFF_T count, void* user)
{
    Memory& m = *static_cast<Memory*>(user);
    const OPJ_OFF_T step = std::clamp<OPJ_OFF_T>(count, -OPJ_OFF_T(m.position), OPJ_OFF_T(m.size - m.position));
    m.position = size_t(OPJ_OFF_T(m.position) + step);
    return step;
}

OPJ_BOOL seekMemory(OPJ_OFF_T to, void* user)
{
    Memory& m = *static_cast<Memory*>(user);
    if (to < 0 || size_t(to) > m.size)
        return OPJ_FALSE;
    m.position = size_t(to);
    return OPJ_TRUE;
}

void quiet(const char*, void*) { }

struct Decoder {
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    ~Decoder()
    {
        if (image != nullptr)
            opj_image_destroy(image);
        if (stream != nullptr)
            opj_stream_destroy(stream);
        if (codec != nullptr)
            opj_destroy_codec(codec);
    }
};

bool isJp2(const unsigned char* data, size_t size)
{
    static const unsigned char signature[] = {0, 0, 0, 0x0c, 'j', 'P', ' ', ' '};
    return size >= sizeof signature && std::memcmp(data, signature, sizeof signature) == 0;
}

}   // namespace

std::string jpeg2000Fault(const unsigned char* data, size_t size, int rows, int columns, int bitsAllocated)
{
    Memory memory{data, size};
    // Declared after memory, so it is destroyed first and the stream never outlives the bytes its
    // callbacks point to.
    Decoder d;
    d.codec = opj_create_decompress(isJp2(data, size) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    d.stream = opj_stream_default_create(OPJ_TRUE);
    if (d.codec == nullptr || d.stream == nullptr)
        return "cannot be examined";
    opj_stream_set_user_data(d.stream, &memory, nullptr);
    opj_stream_set_user_data_length(d.stream, size);
    opj_stream_set_read_function(d.stream, readMemory);
    opj_stream_set_skip_function(d.stream, skipMemory);
    opj_stream_set_seek_function(d.stream, seekMemory);
    opj_set_info_handler(d.codec, quiet, nullptr);
    opj_set_warning_handler(d.codec, quiet, nullptr);
    opj_set_error_handler(d.codec, quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(d.codec, &parameters) || !opj_read_header(d.stream, d.codec, &d.image) || d.image == nullptr)
        return "has a header that does not decode";
    if (!opj_decode(d.codec, d.stream, d.image) || !opj_end_decompress(d.codec, d.stream))
        return "does not decode";
    const opj_image_comp_t* c = d.image->numcomps == 1 ? &d.image->comps[0] : nullptr;
    // A component can be there without its samples, so data is tested as well as the size. With
    // bitsAllocated 16, a precision of 12 passes and one of 17 does not.
    if (c == nullptr || c->data == nullptr || int(c->w) != columns || int(c->h) != rows || c->prec < 1 ||
        int(c->prec) > bitsAllocated || c->dx != 1 || c->dy != 1)
        return "decodes to something else than the image's samples";
    return "";
}
