// Disk slices: the files that hold a package's file data when it is not inside
// the setup program, their names, the disk folders they are looked for in, and
// the signatures of slices and chunks.
#pragma once
#include <cstdint>
#include <string>

namespace orvo {

// A slice file starts with this signature and the 32-bit size of the whole file.
constexpr char kSliceSignature[8] = {'o', 'd', 's', 'k', 'a', '3', '2', 0x1A};
constexpr uint32_t kSliceHeaderSize = 12;
// Every chunk starts with this signature, followed by the 8-byte salt when encrypted.
constexpr char kChunkSignature[4] = {'z', 'l', 'b', 0x1A};
constexpr uint32_t kChunkSaltSize = 8;

// The 1-based disk on which slice `sliceIndex` lies.
int32_t SliceDiskNumber(int32_t sliceIndex, int32_t sliceCountPerDisk);
// The file name of a slice: "%s-%d.bin" with one slice per disk, else
// "%s-%d%s.bin" with the slice's letter on its disk ('a' + index mod count).
std::string SliceFileName(const std::string& baseName, int32_t sliceIndex, int32_t sliceCountPerDisk);
// The folder a disk's slices may be found in, relative to the setup folder: "..\DISK%d\".
std::string DiskFolderName(int32_t diskNumber);
// The setup file's name without folder and extension (both '\' and '/' end a folder).
std::string SliceBaseName(const std::string& setupFilename);

}  // namespace orvo
