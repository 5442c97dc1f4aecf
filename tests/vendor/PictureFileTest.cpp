// Picture files as bitmaps: each format from its extension, scaled into the
// banner's box keeping proportions, with damaged and oversized files refused.
// The fixtures are written here: a bitmap and an icon byte by byte, the
// metafiles through GDI, the JPEG files through libjpeg's encoder.
#include "vendor/PictureFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/Exception.h"

extern "C" {
#include <jpeglib.h>
}

namespace orvo {
namespace {

// The name goes last, so its extension survives in the path, and the loader tells the formats
// apart by that extension. GetTempPathA ends its result with a backslash, so none is added here.
std::string TempName(const std::string& name) {
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  return std::string(tmp) + "orvo-picture-" + name;
}

// Binary mode keeps 0x0A bytes from turning into CR LF pairs, and trunc replaces a file left by an
// earlier run. The stream closes on return, so the loader can open the file straight afterwards.
void WriteFile(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends the value's bytes as they lie in memory, low byte first on Windows, so a uint16_t of 1
// becomes 01 00. The width of T is the width of the field in the file, hence the explicit casts at
// the calls.
template <class T>
void Put(std::vector<unsigned char>& out, const T& v) {
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

// A 24-bit bitmap file, every pixel `color` (0xRRGGBB).
std::vector<unsigned char> BmpFile(int w, int h, unsigned color) {
  // Bitmap rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16, while
  // 200 pixels need 600 and take no padding.
  const int stride = (w * 3 + 3) & ~3;
  BITMAPFILEHEADER fh{};
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof ih;
  ih.biWidth = w;
  ih.biHeight = h;
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  fh.bfType = 0x4D42;
  // A 24-bit bitmap has no palette, so the pixels follow the two headers at byte 14 + 40 = 54.
  fh.bfOffBits = sizeof fh + sizeof ih;
  fh.bfSize = fh.bfOffBits + stride * h;
  std::vector<unsigned char> out;
  Put(out, fh);
  Put(out, ih);
  // The shift writes blue first, then green, then red: 0xFF0000 becomes 00 00 FF. Rows are stored
  // bottom up, which does not show here because they are all alike.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < stride; ++x)
      out.push_back(x < w * 3 ? static_cast<unsigned char>(color >> (8 * (x % 3))) : 0);
  return out;
}

// A 32 x 32 icon file of one 32-bit image.
std::vector<unsigned char> IcoFile() {
  std::vector<unsigned char> img;
  BITMAPINFOHEADER ih{};
  ih.biSize = sizeof ih;
  ih.biWidth = 32;
  // The height in an icon's header counts the colour rows and the AND mask's rows together, so 32
  // rows are given as 64.
  ih.biHeight = 64;
  ih.biPlanes = 1;
  ih.biBitCount = 32;
  Put(img, ih);
  for (int i = 0; i < 32 * 32; ++i) Put(img, static_cast<uint32_t>(0xFF00FF00u));  // opaque green
  img.insert(img.end(), 32 * 4, 0);  // AND mask: all shown
  std::vector<unsigned char> out;
  // The six-byte directory holds a zero, the type 1 for icons and the image count. The 16-byte
  // entry after it ends with the image's size and its offset, 6 + 16 = 22.
  Put(out, static_cast<uint16_t>(0));
  Put(out, static_cast<uint16_t>(1));
  Put(out, static_cast<uint16_t>(1));
  out.push_back(32);
  out.push_back(32);
  out.push_back(0);
  out.push_back(0);
  Put(out, static_cast<uint16_t>(1));
  Put(out, static_cast<uint16_t>(32));
  Put(out, static_cast<uint32_t>(img.size()));
  Put(out, static_cast<uint32_t>(6 + 16));
  out.insert(out.end(), img.begin(), img.end());
  return out;
}

std::vector<unsigned char> JpegFile(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager has to be in place before jpeg_create_compress, which already reports its
  // errors through it.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the memory itself and enlarges it as needed. The pointer
  // and size are final only after jpeg_finish_compress, so the bytes are copied after that call
  // and the buffer is freed here.
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. The quality comes after them,
  // since they would reset its quantisation tables.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  for (int x = 0; x < w; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
  while (c.next_scanline < c.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<unsigned char> out(buf, buf + size);
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

// The structure starts zeroed, so a handle GetObjectW cannot read gives 0 x 0 and not stray
// values.
SIZE BitmapSize(HBITMAP b) {
  BITMAP bm{};
  GetObjectW(b, sizeof bm, &bm);
  return {bm.bmWidth, bm.bmHeight};
}

COLORREF CentrePixel(HBITMAP b) {
  const SIZE s = BitmapSize(b);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  const COLORREF c = GetPixel(dc, s.cx / 2, s.cy / 2);
  // The bitmap is taken out of the DC before the DC goes, because the callers delete the bitmap
  // afterwards and GDI does not delete one that is still selected.
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

// JPEG coding and scaling shift colours slightly, so each channel may be off by up to 23. The
// macros give bytes that widen to int, so the differences can go negative before abs.
bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) < 24 && std::abs(GetGValue(a) - GetGValue(b)) < 24 &&
         std::abs(GetBValue(a) - GetBValue(b)) < 24;
}

TEST(PictureFile, ProportionalSizeFitsTheBox) {
  // The smaller of the two ratios wins: for 200 x 20 the width allows 2.005 and the height 3.25,
  // giving 401 x 40. For 100 x 50 the height's 1.3 gives 130 x 65. A side that would shrink to
  // nothing is kept at 1, as with 1 x 1000, and an empty source gives 1 x 1.
  const struct { int w, h, bw, bh, cx, cy; } cases[] = {
      {200, 20, 401, 65, 401, 40}, {100, 50, 401, 65, 130, 65}, {401, 65, 401, 65, 401, 65},
      {10, 1, 401, 65, 401, 40},   {1, 1000, 401, 65, 1, 65},   {5000, 1, 401, 65, 401, 1},
      {0, 10, 401, 65, 1, 1},
  };
  for (const auto& c : cases) {
    const SIZE s = ProportionalSize(c.w, c.h, c.bw, c.bh);
    EXPECT_EQ(s.cx, c.cx) << c.w << "x" << c.h;
    EXPECT_EQ(s.cy, c.cy) << c.w << "x" << c.h;
  }
}

TEST(PictureFile, EachFormatLoadsScaledIntoTheBox) {
  // The upper-case JPG also checks that the extension is matched without regard to case.
  const std::string bmp = TempName("banner.bmp"), jpg = TempName("banner.JPG"), ico = TempName("banner.ico");
  WriteFile(bmp, BmpFile(200, 20, 0xFF0000));
  WriteFile(jpg, JpegFile(100, 50, 0, 0, 255));
  WriteFile(ico, IcoFile());
  const struct { std::string path; SIZE size; COLORREF centre; } cases[] = {
      {bmp, {401, 40}, RGB(255, 0, 0)},
      {jpg, {130, 65}, RGB(0, 0, 255)},
      {ico, {32, 32}, RGB(0, 255, 0)},  // an icon keeps its own size inside the box
  };
  for (const auto& c : cases) {
    HBITMAP b = nullptr;
    ASSERT_NO_THROW(b = LoadPictureFile(c.path, 401, 65)) << c.path;
    ASSERT_NE(b, nullptr) << c.path;
    const SIZE s = BitmapSize(b);
    EXPECT_EQ(s.cx, c.size.cx) << c.path;
    EXPECT_EQ(s.cy, c.size.cy) << c.path;
    EXPECT_TRUE(Near(CentrePixel(b), c.centre)) << c.path << " centre " << std::hex << CentrePixel(b);
    DeleteObject(b);
    DeleteFileA(c.path.c_str());
  }
}

TEST(PictureFile, MetafilesPlayIntoTheBox) {
  // An enhanced metafile and the same drawing as a placeable Windows
  // metafile of 300 x 100 pixels (at 96 per inch), filled with red.
  const std::string emf = TempName("banner.emf"), wmf = TempName("banner.wmf");
  {
    // An inch is 2540 of these units, so 300 x 100 pixels become 7937 x 2645 after integer
    // division, still very nearly 3 : 1.
    RECT frame{0, 0, 300 * 2540 / 96, 100 * 2540 / 96};  // hundredths of a millimetre
    HDC dc = CreateEnhMetaFileA(nullptr, emf.c_str(), &frame, nullptr);
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{0, 0, 300, 100};
    FillRect(dc, &r, red);
    DeleteObject(red);
    // Closing completes the file on disk. Deleting the returned handle frees only the handle and
    // leaves the file for the loader.
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  }
  {
    HDC dc = CreateMetaFileA(nullptr);
    ASSERT_NE(dc, nullptr);
    SetWindowExtEx(dc, 300, 100, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(dc, red);
    PatBlt(dc, 0, 0, 300, 100, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(red);
    HMETAFILE mf = CloseMetaFile(dc);
    // The first call, without a buffer, only returns the size needed; the second fills the vector.
    std::vector<unsigned char> bits(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, static_cast<UINT>(bits.size()), bits.data());
    DeleteMetaFile(mf);
    std::vector<unsigned char> file;
    Put(file, static_cast<uint32_t>(0x9AC6CDD7u));
    Put(file, static_cast<uint16_t>(0));
    for (int16_t v : {int16_t(0), int16_t(0), int16_t(300), int16_t(100)}) Put(file, v);
    Put(file, static_cast<uint16_t>(96));
    Put(file, static_cast<uint32_t>(0));
    uint16_t sum = 0;
    // The checksum is the XOR of the ten 16-bit words before it, 20 bytes in all, so it is
    // computed before it is appended itself.
    for (size_t i = 0; i + 1 < file.size(); i += 2) sum ^= static_cast<uint16_t>(file[i] | (file[i + 1] << 8));
    Put(file, sum);
    file.insert(file.end(), bits.begin(), bits.end());
    WriteFile(wmf, file);
  }
  for (const std::string& path : {emf, wmf}) {
    HBITMAP b = nullptr;
    ASSERT_NO_THROW(b = LoadPictureFile(path, 401, 65)) << path;
    const SIZE s = BitmapSize(b);
    // 3 : 1 into 401 x 65: the height is the full box, the width about three times it.
    EXPECT_EQ(s.cy, 65) << path;
    // 65 x 3 is 195; the margin of 4 absorbs the rounding in the metafiles' units.
    EXPECT_NEAR(s.cx, 195, 4) << path;
    EXPECT_TRUE(Near(CentrePixel(b), RGB(255, 0, 0))) << path << " centre " << std::hex << CentrePixel(b);
    DeleteObject(b);
    DeleteFileA(path.c_str());
  }
}

TEST(PictureFile, DamagedUnknownAndOversizedFilesAreRefused) {
  std::vector<unsigned char> huge = JpegFile(8, 8, 1, 2, 3);
  // The frame header (SOF0) gives height and width after its length and precision.
  for (size_t i = 0; i + 9 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      // libjpeg takes sides up to 65500, so this is still a legal header to it, though the scan
      // data belongs to an 8 x 8 picture.
      huge[i + 5] = 0xEA, huge[i + 6] = 0x60;  // 60000 rows
      huge[i + 7] = 0xEA, huge[i + 8] = 0x60;  // 60000 columns
      break;
    }
  // Forty bytes end inside the first quantisation table, before any frame header.
  std::vector<unsigned char> truncated = JpegFile(64, 64, 9, 9, 9);
  truncated.resize(40);
  // 300 bytes are enough for the header of each format tried, so it is the content that gets
  // refused and not the length.
  const std::vector<unsigned char> garbage(300, 0x5A);
  // The last two bitmaps are well formed: their names alone get them refused, which shows that the
  // content is not probed.
  const struct { const char* name; std::vector<unsigned char> bytes; const char* why; } cases[] = {
      {"huge.jpg", huge, "its size is out of range"},
      {"truncated.jpeg", truncated, ""},
      {"garbage.jpg", garbage, ""},
      {"garbage.bmp", garbage, "it is not a bitmap"},
      {"garbage.ico", garbage, "it is not an icon"},
      {"garbage.emf", garbage, "it is not an enhanced metafile"},
      {"garbage.wmf", garbage, "it is not a metafile"},
      {"banner.png", BmpFile(4, 4, 0), "its format is not known"},
      {"banner", BmpFile(4, 4, 0), "its format is not known"},
      {"empty.jpg", {}, "its size is out of range"},
  };
  for (const auto& c : cases) {
    const std::string path = TempName(c.name);
    WriteFile(path, c.bytes);
    try {
      HBITMAP b = LoadPictureFile(path, 401, 65);
      DeleteObject(b);
      ADD_FAILURE() << c.name << " loaded";
    } catch (const Exception& e) {
      // The message must contain the full path and the reason, but other text may stand around
      // them.
      EXPECT_NE(e.Message().find("Cannot load the picture \"" + path + "\": " + c.why), std::string::npos)
          << c.name << ": " << e.Message();
    }
    DeleteFileA(path.c_str());
  }
}

}  // namespace
}  // namespace orvo
