# Third-party code, all from Debian: zlib and bzip2 (system libraries natively,
# mingw builds for Win32), the LZMA SDK C sources of lzma-dev compiled here,
# and libjpeg (cross-built by scripts/bootstrap.sh for Win32).
set(ORVO_LZMA_SDK /usr/include/lzma)
add_library(orvo_lzma_sdk STATIC
  ${ORVO_LZMA_SDK}/LzmaDec.c ${ORVO_LZMA_SDK}/LzmaEnc.c ${ORVO_LZMA_SDK}/LzFind.c)
target_include_directories(orvo_lzma_sdk SYSTEM PUBLIC ${ORVO_LZMA_SDK})
target_compile_definitions(orvo_lzma_sdk PUBLIC _7ZIP_ST)
target_compile_options(orvo_lzma_sdk PRIVATE -w)
add_library(orvo::lzma ALIAS orvo_lzma_sdk)

if(WIN32)
  set(ORVO_MINGW_DEPS ${ORVO_DEPS_CACHE}/mingw)
  add_library(orvo::zlib STATIC IMPORTED GLOBAL)
  set_target_properties(orvo::zlib PROPERTIES IMPORTED_LOCATION /usr/i686-w64-mingw32/lib/libz.a)
  add_library(orvo::bzip2 STATIC IMPORTED GLOBAL)
  set_target_properties(orvo::bzip2 PROPERTIES IMPORTED_LOCATION ${ORVO_MINGW_DEPS}/lib/libbz2.a
    INTERFACE_INCLUDE_DIRECTORIES ${ORVO_MINGW_DEPS}/include)
  add_library(orvo::jpeg STATIC IMPORTED GLOBAL)
  set_target_properties(orvo::jpeg PROPERTIES IMPORTED_LOCATION ${ORVO_MINGW_DEPS}/lib/libjpeg.a
    INTERFACE_INCLUDE_DIRECTORIES ${ORVO_MINGW_DEPS}/include)
else()
  find_package(ZLIB REQUIRED)
  find_package(BZip2 REQUIRED)
  add_library(orvo::zlib ALIAS ZLIB::ZLIB)
  add_library(orvo::bzip2 ALIAS BZip2::BZip2)
endif()
