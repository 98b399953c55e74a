// Signatures of scans and images that are not volumes: each is recognised from the first bytes
// of a file, short or partial starts are not, and the volume reader refuses such files with a
// reason that names the format and the converter.
#include "tests/support/temp_folder.h"
#include "volume/foreign_format.h"
#include "volume/volume.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string zeros(size_t count) { return std::string(count, '\0'); }

// A NIfTI-1 header: sizeof_hdr 348 in the given byte order, the magic at 344.
std::string nifti1(bool bigEndian, const char* magic)
{
    std::string head = zeros(352);
    // 348 is 0x15c. Low byte first it puts 0x5c and 0x01 in bytes 0 and 1, high byte first it puts
    // 0x01 and 0x5c in bytes 2 and 3.
    head[bigEndian ? 2 : 1] = 0x01;
    head[bigEndian ? 3 : 0] = 0x5c;
    // The length is given because the zero that ends the magic belongs to it, and a plain
    // conversion would stop there.
    head.replace(344, 4, std::string(magic, 4));
    return head;
}

std::string nifti2(const char* magic)
{
    std::string head = zeros(544);
    head[0] = 0x1c;   // 540
    head[1] = 0x02;
    // The 8-byte magic follows the 4-byte header size directly, unlike NIfTI-1, where it stands
    // near the end of the header.
    head.replace(4, 8, std::string(magic, 8));
    return head;
}

std::string dicom()
{
    // DICOM puts its four-letter mark after a 128-byte preamble, so the first 128 bytes alone say
    // nothing about the format.
    std::string head = zeros(128) + "DICM" + std::string("\x02\x00\x00\x00", 4);
    return head;
}

struct Signature {
    const char* name;
    std::string bytes;
    ForeignFormat format;
};

// Tests below pick rows 0 and 7 by index, so new rows belong at the end. The names become parts of
// test names and must be unique and made of letters, digits and underscores.
const Signature signatures[] = {
    {"nifti1", nifti1(false, "n+1\0"), ForeignFormat::Nifti1},
    {"nifti1_big_endian", nifti1(true, "n+1\0"), ForeignFormat::Nifti1},
    {"nifti1_pair_header", nifti1(false, "ni1\0"), ForeignFormat::Nifti1},
    {"nifti2", nifti2("n+2\0\r\n\032\n"), ForeignFormat::Nifti2},
    {"nrrd", "NRRD0004\n# written by a scanner tool\n", ForeignFormat::Nrrd},
    {"dicom", dicom(), ForeignFormat::Dicom},
    {"gzip", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8), ForeignFormat::Gzip},
    {"png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), ForeignFormat::Png},
    // Not foreign: a volume, the NIfTI size without its magic, truncated signatures.
    {"volume", std::string("\x10\x00\x10\x00\x10\x00\x00\x08", 8), ForeignFormat::None},
    {"analyze_header", nifti1(false, "\0\0\0\0"), ForeignFormat::None},
    {"nifti1_cut_before_magic", nifti1(false, "n+1\0").substr(0, 346), ForeignFormat::None},
    {"dicom_cut", dicom().substr(0, 130), ForeignFormat::None},
    {"gzip_other_method", std::string("\x1f\x8b\x07\x00", 4), ForeignFormat::None},
    {"nrrd_word", "NRRD is a format", ForeignFormat::None},
    {"empty", "", ForeignFormat::None},
};

class ForeignSignature : public ::testing::TestWithParam<Signature> { };

TEST_P(ForeignSignature, IsRecognisedFromTheFirstBytes)
{
    const Signature& s = GetParam();
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.bytes.data());
    // The length goes along with the pointer, because most rows contain zero bytes and the cut
    // ones must not be read past their end.
    EXPECT_EQ(foreignFormatOf(bytes, s.bytes.size()), s.format);
    // The reason must be empty exactly when no format is recognised, since an empty reason is how
    // a caller learns that it may go on.
    EXPECT_EQ(foreignFormatReason(bytes, s.bytes.size(), "x.dat").empty(), s.format == ForeignFormat::None);
}

INSTANTIATE_TEST_SUITE_P(Table, ForeignSignature, ::testing::ValuesIn(signatures),
    [](const ::testing::TestParamInfo<Signature>& info) { return std::string(info.param.name); });

TEST(ForeignFormatReason, NamesTheFileTheFormatAndTheConverter)
{
    // Row 7 is the PNG. An image gets a different sentence from a scan, as the converter takes
    // scans only.
    const std::string png = signatures[7].bytes;
    EXPECT_EQ(foreignFormatReason(reinterpret_cast<const unsigned char*>(png.data()), png.size(), "shot.dat"),
        "The file 'shot.dat' is a PNG image; kestrane-import converts scans.");
}

class ForeignFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& bytes)
    {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    TempFolder dir{"kestrane_foreign"};
};

TEST_F(ForeignFileTest, LookingAtAnOpenFileRewindsIt)
{
    std::string path = write("head.nrrd", "NRRD0004\ntype: short\n");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // This overload reads the signature from the open file itself. A caller goes on with the same
    // handle, so the position must be back at the start.
    EXPECT_FALSE(foreignFormatReason(file, path).empty());
    // Five zeroed characters for four read ones keep the text terminated for the string
    // comparison.
    char first[5] = {};
    EXPECT_EQ(std::fread(first, 1, 4, file), 4u);
    EXPECT_STREQ(first, "NRRD");
    std::fclose(file);
}

TEST_F(ForeignFileTest, TheVolumeReaderRefusesAScanAndKeepsItsVolume)
{
    // The padding makes the file longer than its 352-byte header, so the refusal cannot be due to
    // a short file.
    std::string path = write("scan.dat", signatures[0].bytes + zeros(64));
    Volume volume;
    // A mark, not a real size: it does not match the samples and only has to survive the refused
    // read.
    volume.sizeX = 7;
    std::string error;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(readVolumeFile(path, volume, &error));
    ::testing::internal::GetCapturedStdout();
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, "The file '" + path + "' is a NIfTI-1 file: convert it with kestrane-import.");
    EXPECT_EQ(errors, "+ Error loading file.\n+ " + error + "\n\n");
    EXPECT_EQ(volume.sizeX, 7);
}

}   // namespace
