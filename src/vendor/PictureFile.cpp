/*
 * Turns a picture file into a bitmap that fits a given box. Each loader finds the picture's own
 * size, works out the target size and draws into a TCanvasBitmap, whose Release hands the finished
 * bitmap to the caller, who must delete it. Failures travel as the Exception thrown by Fail, so a
 * handle that is live across a possible throw has an owner object or is freed first. libjpeg
 * errors arrive by longjmp instead and become that Exception only after DecodeJpeg has returned.
 */
#include "vendor/PictureFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/Exception.h"
#include "base/StringFunc.h"
#include "win/GdiObjects.h"
#include "win/HandleTypes.h"

extern "C" {
#include <jpeglib.h>
}

namespace orvo {

namespace {

// This is 16777216, so a 4096 x 4096 picture is exactly at the limit and still passes.
constexpr long long kMaxPixels = 16LL * 1024 * 1024;

[[noreturn]] void Fail(const std::string& path, const char* why) {
  throw Exception("Cannot load the picture \"" + path + "\": " + why + ".");
}

// The last dot counts only after the last separator, so "C:\pics.old\photo" has no extension.
// Lowering is plain ASCII and does not depend on the locale: "A.JPG" gives ".jpg".
std::string Extension(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string e = path.substr(dot);
  for (char& c : e) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
  return e;
}

// A top-down 32-bit section of `w` x `h` filled with the button face.
struct TCanvasBitmap {
  HBITMAP Bitmap = nullptr;
  HDC Dc = nullptr;
  HGDIOBJ Old = nullptr;
  TCanvasBitmap(int w, int h) {
    HDC screen = ::GetDC(nullptr);
    Dc = ::CreateCompatibleDC(screen);
    Bitmap = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    // Old stays null here, and the destructor frees whichever of the two was made.
    if (!Dc || !Bitmap) return;
    Old = ::SelectObject(Dc, Bitmap);
    // The fill shows wherever the picture leaves pixels uncovered, such as the transparent parts
    // of an icon. HALFTONE averages source pixels when shrinking, and GDI wants the brush origin
    // set again after that mode is chosen.
    RECT r{0, 0, w, h};
    ::FillRect(Dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SetStretchBltMode(Dc, HALFTONE);
    ::SetBrushOrgEx(Dc, 0, 0, nullptr);
  }
  // A bitmap still selected into a device context cannot be deleted, so the old object goes back
  // first.
  ~TCanvasBitmap() {
    if (Dc && Old) ::SelectObject(Dc, Old);
    if (Dc) ::DeleteDC(Dc);
    if (Bitmap) ::DeleteObject(Bitmap);
  }
  // Gives up ownership. The bitmap is deselected so that the caller can select it elsewhere, and
  // clearing both members keeps the destructor away from it.
  HBITMAP Release() {
    if (Dc && Old) ::SelectObject(Dc, Old);
    Old = nullptr;
    HBITMAP b = Bitmap;
    Bitmap = nullptr;
    return b;
  }
};

// The sides are long long so that the product of two 32-bit values cannot overflow.
void CheckPixels(const std::string& path, long long w, long long h) {
  if (w <= 0 || h <= 0 || w * h > kMaxPixels) Fail(path, "its size is out of range");
}

// The source stays the caller's and must not be selected into another device context during the
// call.
HBITMAP StretchBitmap(HBITMAP source, int w, int h, int boxW, int boxH, const std::string& path) {
  const SIZE s = ProportionalSize(w, h, boxW, boxH);
  TCanvasBitmap out(s.cx, s.cy);
  if (!out.Bitmap) Fail(path, "no bitmap could be created");
  HDC src = ::CreateCompatibleDC(out.Dc);
  HGDIOBJ old = ::SelectObject(src, source);
  ::StretchBlt(out.Dc, 0, 0, s.cx, s.cy, src, 0, 0, w, h, SRCCOPY);
  ::SelectObject(src, old);
  ::DeleteDC(src);
  return out.Release();
}

HBITMAP LoadBmp(const std::string& path, int boxW, int boxH) {
  THBitmap b(static_cast<HBITMAP>(
      ::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
  BITMAP bm{};
  if (!b || !::GetObjectW(b.Get(), sizeof bm, &bm)) Fail(path, "it is not a bitmap");
  CheckPixels(path, bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight);
  return StretchBitmap(b.Get(), bm.bmWidth, bm.bmHeight, boxW, boxH, path);
}

HBITMAP LoadIco(const std::string& path, int boxW, int boxH) {
  HICON icon = static_cast<HICON>(::LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  if (!icon) Fail(path, "it is not an icon");
  // The owner frees the icon on the normal return as well as when Fail throws below.
  struct TIconOwner {
    HICON h;
    ~TIconOwner() { ::DestroyIcon(h); }
  } owner{icon};
  ICONINFO info{};
  // These sizes stand when the icon's bitmaps cannot be queried.
  int w = 32, h = 32;
  if (::GetIconInfo(icon, &info)) {
    BITMAP bm{};
    // An icon without a colour bitmap stacks its two masks in one bitmap, so a 32 x 64 mask means
    // a 32 x 32 icon.
    if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof bm, &bm)) w = bm.bmWidth, h = bm.bmHeight;
    else if (info.hbmMask && ::GetObjectW(info.hbmMask, sizeof bm, &bm)) w = bm.bmWidth, h = bm.bmHeight / 2;
    // GetIconInfo creates both bitmaps for its caller, who has to delete them.
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    if (info.hbmMask) ::DeleteObject(info.hbmMask);
  }
  // An icon is shown at its own size, like a picture control shows it, unless
  // the box is smaller.
  const SIZE s = (w <= boxW && h <= boxH) ? SIZE{w, h} : ProportionalSize(w, h, boxW, boxH);
  TCanvasBitmap out(s.cx, s.cy);
  if (!out.Bitmap) Fail(path, "no bitmap could be created");
  ::DrawIconEx(out.Dc, 0, 0, icon, s.cx, s.cy, 0, nullptr, DI_NORMAL);
  return out.Release();
}

// Placeable metafiles start with this key and carry their bounds.
#pragma pack(push, 2)
struct TPlaceableHeader {
  // The two-byte packing makes the struct 22 bytes. Default alignment would pad it to 24, and
  // skipping sizeof would then land two bytes into the metafile itself.
  uint32_t Key;
  uint16_t Handle;
  int16_t Left, Top, Right, Bottom;
  uint16_t Inch;
  uint32_t Reserved;
  uint16_t Checksum;
};
#pragma pack(pop)

// Reads the file in a single call; an empty file, one above `limit` or a short read throws. The
// size is passed on as a DWORD, so `limit` must stay below 4 GB.
std::vector<unsigned char> ReadWhole(const std::string& path, size_t limit) {
  TFileHandle f(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!f) Fail(path, "it cannot be opened");
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(f.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > static_cast<LONGLONG>(limit))
    Fail(path, "its size is out of range");
  std::vector<unsigned char> data(static_cast<size_t>(size.QuadPart));
  DWORD got = 0;
  if (!::ReadFile(f.Get(), data.data(), static_cast<DWORD>(data.size()), &got, nullptr) || got != data.size())
    Fail(path, "it cannot be read");
  return data;
}

HBITMAP LoadMetafile(const std::string& path, bool enhanced, int boxW, int boxH) {
  HENHMETAFILE emf = nullptr;
  int w = 0, h = 0;
  if (enhanced) {
    emf = ::GetEnhMetaFileA(path.c_str());
    ENHMETAHEADER eh{};
    if (!emf || !::GetEnhMetaFileHeader(emf, sizeof eh, &eh)) {
      if (emf) ::DeleteEnhMetaFile(emf);
      Fail(path, "it is not an enhanced metafile");
    }
    // The bounds include both edges, hence the + 1: 0 to 99 is 100 pixels.
    w = eh.rclBounds.right - eh.rclBounds.left + 1;
    h = eh.rclBounds.bottom - eh.rclBounds.top + 1;
  } else {
    const std::vector<unsigned char> data = ReadWhole(path, 64u << 20);
    TPlaceableHeader ph{};
    size_t skip = 0;
    // A file shorter than the header leaves ph zeroed, so the key does not match and all the data
    // is tried as a plain metafile.
    if (data.size() >= sizeof ph) std::memcpy(&ph, data.data(), sizeof ph);
    METAFILEPICT pict{MM_ANISOTROPIC, 0, 0, nullptr};
    if (ph.Key == 0x9AC6CDD7u) {
      skip = sizeof ph;
      w = ph.Right - ph.Left, h = ph.Bottom - ph.Top;
      // Units per inch, with a fallback that keeps the divisions below from dividing by zero.
      // Bounds 2880 wide at 1440 per inch give 192 pixels at 96 per inch, and an xExt of 5080
      // hundredths of a millimetre.
      const int inch = ph.Inch ? ph.Inch : 1440;
      w = w * 96 / inch, h = h * 96 / inch;
      pict.xExt = (ph.Right - ph.Left) * 2540 / inch;
      pict.yExt = (ph.Bottom - ph.Top) * 2540 / inch;
    }
    if (data.size() <= skip) Fail(path, "it is not a metafile");
    emf = ::SetWinMetaFileBits(static_cast<UINT>(data.size() - skip), data.data() + skip, nullptr, &pict);
    if (!emf) Fail(path, "it is not a metafile");
    // Reached without a placeable header, or when its bounds come to nothing; the converted
    // metafile's own bounds serve instead.
    if (w <= 0 || h <= 0) {
      ENHMETAHEADER eh{};
      ::GetEnhMetaFileHeader(emf, sizeof eh, &eh);
      w = eh.rclBounds.right - eh.rclBounds.left + 1;
      h = eh.rclBounds.bottom - eh.rclBounds.top + 1;
    }
  }
  // The throws above happen while emf is null or already deleted, so ownership can start here.
  struct TEmfOwner {
    HENHMETAFILE h;
    ~TEmfOwner() { ::DeleteEnhMetaFile(h); }
  } owner{emf};
  if (w <= 0 || h <= 0) Fail(path, "its size is out of range");
  const SIZE s = ProportionalSize(w, h, boxW, boxH);
  TCanvasBitmap out(s.cx, s.cy);
  if (!out.Bitmap) Fail(path, "no bitmap could be created");
  RECT r{0, 0, s.cx, s.cy};
  ::PlayEnhMetaFile(out.Dc, emf, &r);
  return out.Release();
}

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the decoder, whose frame holds no C++ objects to unwind.
struct TJpegError {
  // Must stay the first member: JpegErrorExit casts libjpeg's pointer to it back to the whole
  // TJpegError.
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
  char Text[JMSG_LENGTH_MAX];
};

// The text is formatted before the jump, because DecodeJpeg destroys the decoder state right after
// it.
void JpegErrorExit(j_common_ptr info) {
  auto* e = reinterpret_cast<TJpegError*>(info->err);
  (*info->err->format_message)(info, e->Text);
  std::longjmp(e->Jump, 1);
}

// Drops warnings, so data that libjpeg can patch up still loads and nothing is printed.
void JpegSilent(j_common_ptr, int) {}

// Decodes into `rgb` (top-down RGB rows); false with the error text set.
bool DecodeJpeg(const unsigned char* data, size_t size, std::vector<unsigned char>* rgb, int* w, int* h,
                TJpegError* err) {
  jpeg_decompress_struct cinfo;
  cinfo.err = jpeg_std_error(&err->Mgr);
  err->Mgr.error_exit = JpegErrorExit;
  err->Mgr.emit_message = JpegSilent;
  // Set before the first decoder call that can fail; a later jump returns here with 1 and takes
  // this branch.
  if (setjmp(err->Jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  // Checked before the buffer is sized, which caps it at 16777216 x 3 bytes, or 48 MiB.
  if (static_cast<long long>(cinfo.image_width) * cinfo.image_height > kMaxPixels || cinfo.image_width == 0 ||
      cinfo.image_height == 0) {
    std::strcpy(err->Text, "its size is out of range");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  *w = static_cast<int>(cinfo.output_width);
  *h = static_cast<int>(cinfo.output_height);
  rgb->resize(static_cast<size_t>(*w) * *h * 3);
  // Each read advances output_scanline, which both places the next row and ends the loop.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb->data() + static_cast<size_t>(cinfo.output_scanline) * *w * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

HBITMAP LoadJpeg(const std::string& path, int boxW, int boxH) {
  const std::vector<unsigned char> data = ReadWhole(path, 64u << 20);
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  TJpegError err{};
  if (!DecodeJpeg(data.data(), data.size(), &rgb, &w, &h, &err)) Fail(path, err.Text);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  // The negative height makes the section top-down, matching the row order of rgb.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  THBitmap full(::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!full || !bits) Fail(path, "no bitmap could be created");
  auto* px = static_cast<unsigned char*>(bits);
  // Swaps R, G, B into the section's B, G, R order. Four-byte pixels leave no padding at the row
  // ends, so one running index covers the whole picture.
  for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
    px[i * 4 + 0] = rgb[i * 3 + 2];
    px[i * 4 + 1] = rgb[i * 3 + 1];
    px[i * 4 + 2] = rgb[i * 3 + 0];
    px[i * 4 + 3] = 0;
  }
  return StretchBitmap(full.Get(), w, h, boxW, boxH, path);
}

}  // namespace

SIZE ProportionalSize(int w, int h, int boxW, int boxH) {
  if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0) return {1, 1};
  // Scale by the tighter side: w/boxW against h/boxH, compared without division.
  SIZE s;
  // For 200 x 100 in a 50 x 50 box, 10000 >= 5000 picks the width: cx is 50 and cy is 100 * 50 /
  // 200 = 25.
  if (static_cast<long long>(w) * boxH >= static_cast<long long>(h) * boxW) {
    s.cx = boxW;
    s.cy = static_cast<LONG>(static_cast<long long>(h) * boxW / w);
  } else {
    s.cy = boxH;
    s.cx = static_cast<LONG>(static_cast<long long>(w) * boxH / h);
  }
  // Integer division can reach 0: 1000 x 1 in a 50 x 50 box gives a height of 50 / 1000.
  if (s.cx < 1) s.cx = 1;
  if (s.cy < 1) s.cy = 1;
  return s;
}

// The extension alone decides; a file whose content does not match it is not tried with another
// decoder.
HBITMAP LoadPictureFile(const std::string& path, int boxW, int boxH) {
  const std::string ext = Extension(path);
  if (ext == ".bmp") return LoadBmp(path, boxW, boxH);
  if (ext == ".ico") return LoadIco(path, boxW, boxH);
  if (ext == ".emf") return LoadMetafile(path, true, boxW, boxH);
  if (ext == ".wmf") return LoadMetafile(path, false, boxW, boxH);
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe") return LoadJpeg(path, boxW, boxH);
  Fail(path, "its format is not known");
}

}  // namespace orvo
