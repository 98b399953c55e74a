// The panel's pure rules: slice clamping and position, the paired clipping limits, the
// file-kind test of the file browser and the texts the panel shows. No GL, no controls:
// control_actions.cpp applies them to the RenderState and the widgets.
#pragma once

#include <string>

// Direction 0 is x, 1 is y, anything else z (the slicing view draws unknown values as z).
int sliceCountFor(int direction, int countX, int countY, int countZ);

// 1 for n < 1, count for n > count. Without slices (count < 1) the only sensible number is 1.
int clampSliceNumber(int n, int count);

// (n - 1) / (count - 1) in single precision. A direction with one slice gives 0.5, the centre
// of its only texel, so either filter samples that slice.
float slicePositionFor(int n, int count);

// The largest value one clip spinner of an axis may take while the other holds otherFraction:
// 0.999f - other, subtracted in double precision and rounded to single, so that a slab of at
// least 0.001 of the axis remains. Never below 0.
float clipUpperLimit(float otherFraction);

enum class FileKind { Volume, Options, Scan, Other };

// By the last four characters: ".dat"/".DAT" a volume, ".xml"/".XML" options; a scan by its
// extension (NIfTI, NRRD, in any case) or a folder chosen as a DICOM series ("name/");
// anything else (a mixed-case ".Dat", a name of three characters or fewer) none of them.
FileKind fileKindOf(const std::string& name);

// "Choose X-Slice [1...256]" for axis 'X' and 256 slices.
std::string sliceCaptionText(char axis, int count);

extern const char* const noOptionsWithoutDataText;
extern const char* const wrongFileTypeText;
extern const char* const nothingSavedText;

// The status text after a volume could not be loaded.
std::string loadFailureText(const std::string& reason);
// The status text after the options operation could not be done.
std::string optionsFailureText(const char* operation, const std::string& reason);
