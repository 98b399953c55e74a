// A JPEG 2000 code stream decoded once before GDCM decodes it: GDCM takes OpenJPEG's image as
// its header promised and reads past it (or through its missing samples) when a damaged stream
// decodes to less. The same stream that decodes here to one component of the image's size,
// with its samples there, decodes so for GDCM too.
#pragma once

#include <cstddef>
#include <string>

// "" when the stream (a raw code stream or a JP2 file) decodes to rows x columns samples of
// one component of at most bitsAllocated bits; else what is wrong with it.
std::string jpeg2000Fault(const unsigned char* data, size_t size, int rows, int columns, int bitsAllocated);
