// Structure-aware mutation of NIfTI-1 and NIfTI-2 headers: one field of the header (its sizes,
// type, spacing, offsets, scaling, orientation codes and matrices) set to an interesting value,
// else libFuzzer's own mutation of the bytes.
#include "fuzz/structure_mutation.h"

namespace {

struct Field {
    size_t offset;
    size_t width;
    bool isFloat;
};

// NIfTI-1: sizeof_hdr, dim[8], intent, datatype, bitpix, slice_start, pixdim[8], vox_offset,
// scl_slope/inter, slice_end, slice_code, xyzt_units, qform/sform codes, quaternions, srows.
const Field nifti1[] = {{0, 4, false}, {40, 2, false}, {42, 2, false}, {44, 2, false}, {46, 2, false},
    {48, 2, false}, {50, 2, false}, {52, 2, false}, {54, 2, false}, {68, 2, false}, {70, 2, false}, {72, 2, false},
    {74, 2, false}, {76, 4, true}, {80, 4, true}, {84, 4, true}, {88, 4, true}, {108, 4, true}, {112, 4, true},
    {116, 4, true}, {120, 2, false}, {252, 2, false}, {254, 2, false}, {256, 4, true}, {260, 4, true},
    {264, 4, true}, {280, 4, true}, {284, 4, true}, {288, 4, true}, {296, 4, true}, {300, 4, true},
    {304, 4, true}, {312, 4, true}, {316, 4, true}, {320, 4, true}};

// NIfTI-2: sizeof_hdr, datatype, bitpix, dim[8], pixdim[0..3], vox_offset, scl_slope/inter,
// slice_start/end, qform/sform codes, quaternions, srows, intent.
const Field nifti2[] = {{0, 4, false}, {12, 2, false}, {14, 2, false}, {16, 8, false}, {24, 8, false},
    {32, 8, false}, {40, 8, false}, {48, 8, false}, {56, 8, false}, {104, 8, true}, {112, 8, true},
    {120, 8, true}, {128, 8, true}, {168, 8, false}, {176, 8, true}, {184, 8, true}, {224, 8, false},
    {232, 8, false}, {344, 4, false}, {348, 4, false}, {352, 8, true}, {360, 8, true}, {400, 8, true},
    {408, 8, true}, {432, 8, true}, {440, 8, true}, {464, 8, true}, {472, 8, true}, {504, 4, false}};

uint32_t headerSize(const uint8_t* data, bool& swapped)
{
    uint32_t size;
    std::memcpy(&size, data, 4);
    swapped = size != 348 && size != 540;
    return swapped ? __builtin_bswap32(size) : size;
}

}   // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed)
{
    Mutation mutation(seed);
    bool swapped = false;
    const uint32_t header = size >= 4 ? headerSize(data, swapped) : 0;
    if ((header != 348 && header != 540) || size < header || mutation.chance(4))
        return LLVMFuzzerMutate(data, size, maxSize);
    const bool second = header == 540;
    const Field& field = second ? nifti2[mutation.below(std::size(nifti2))] : nifti1[mutation.below(std::size(nifti1))];
    for (int more = 0; more < 1 + int(mutation.below(3)); ++more) {
        const Field& f = more == 0 ? field : (second ? nifti2[mutation.below(std::size(nifti2))] : nifti1[mutation.below(std::size(nifti1))]);
        mutation.writeNumber(data + f.offset, f.width, f.isFloat, swapped);
    }
    return size;
}
