#!/usr/bin/env bash
# Builds the libraries the Windows program links (Qt, ICU, libjpeg-turbo, lcms2, SQLite, dlib, GoogleTest,
# and for photos of other kinds zlib, libtiff, libwebp, libexif, libde265, x265 and libheif) with MinGW-w64 from Debian's sources of the versions the Linux build uses, into a versioned
# folder outside the work tree. A folder that is complete is reused; a build that stopped goes on from
# the library it stopped at.
# Usage: tools/windows/build-sdk.sh            prints the SDK folder on its last line
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cache="${ZANFOLD_CACHE:-$HOME/.cache/zanfold}"
sources="$cache/windows-sources/src"
jobs="$(nproc)"

# Raised when the way the SDK is built changes, so an older folder is not taken for a current one.
recipe=2
upstream_of() {
    local version
    version="$(dpkg-query -W -f='${source:Version}' "$1")"
    version="${version#*:}"
    echo "${version%-*}"
}
qt="$(upstream_of qt6-base-dev)"
qt="${qt%+dfsg}"
icu="$(upstream_of libicu72)"
jpeg="$(upstream_of libjpeg62-turbo-dev)"
lcms="$(upstream_of liblcms2-dev)"
sqlite="$(upstream_of libsqlite3-0)"
dlib="$(upstream_of libdlib-dev)"
dlib="${dlib%+dfsg}"
gtest="$(upstream_of googletest)"
sdk="$cache/windows-sdk-qt$qt-icu$icu-jpeg$jpeg-lcms$lcms-sqlite$sqlite-dlib$dlib-gtest$gtest-r$recipe"
work="$cache/windows-build"

# Each part of the SDK, in the order it is built; a part that is there already is kept.
# Parts added later come last, so a folder built before them only gains them.
parts=(sqlite icu qt jpeg lcms dlib gtest translations zlib tiff webp exif de265 x265 heif)
whole=yes
for part in "${parts[@]}"; do
    [ -f "$sdk/.done-$part" ] || whole=no
done
if [ "$whole" = yes ]; then
    echo "$sdk"
    exit 0
fi

"$here/fetch-sources.sh" "$cache/windows-sources" >&2
mkdir -p "$sdk" "$work"
export ZANFOLD_WINDOWS_SDK="$sdk"
# Libraries that look for others through pkg-config find the SDK's, never the machine's.
export PKG_CONFIG_LIBDIR="$sdk/lib/pkgconfig"
toolchain="$here/mingw-w64.cmake"
host=x86_64-w64-mingw32
cross_env=(CC="$host-gcc-posix" CXX="$host-g++-posix" AR="$host-gcc-ar-posix" RANLIB="$host-gcc-ranlib-posix")

# Unpacks a source tarball into the work folder, unless a build that stopped left it there (its objects
# are then reused); prints the folder.
unpack() {
    local tarball="$1" folder
    folder="$(tar tf "$tarball" | head -1)"
    folder="${folder%%/*}"
    if [ ! -f "$work/$folder/.unpacked" ]; then
        rm -rf "${work:?}/$folder"
        tar xf "$tarball" -C "$work"
        touch "$work/$folder/.unpacked"
    fi
    echo "$work/$folder"
}

# The upstream tarball of a source package at the version installed here (never its signature).
tarball_of() {
    ls "$sources/$1_$(upstream_of "$2").orig.tar."* | grep -v '\.asc$' | head -1
}

# Runs one library's build unless it finished before, and times it.
step() {
    local name="$1"
    shift
    [ -f "$sdk/.done-$name" ] && return 0
    echo "== $name" >&2
    local start=$SECONDS
    "$@" >&2
    echo "$((SECONDS - start))" > "$sdk/.done-$name"
    echo "== $name: $((SECONDS - start)) s" >&2
}

build_sqlite() {
    local src
    src="$(unpack "$sources/sqlite3_$sqlite.orig.tar.xz")"
    # The amalgamation is generated on the host, then compiled for Windows.
    (cd "$src" && ./configure -q > /dev/null && make -s sqlite3.c)
    mkdir -p "$sdk/include" "$sdk/lib"
    "$host-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_OMIT_LOAD_EXTENSION \
        -c "$src/sqlite3.c" -o "$src/sqlite3.o"
    "$host-gcc-ar-posix" rcs "$sdk/lib/libsqlite3.a" "$src/sqlite3.o"
    cp "$src/sqlite3.h" "$src/sqlite3ext.h" "$sdk/include/"
}

build_icu() {
    local src
    src="$(unpack "$sources/icu_$icu.orig.tar.gz")/source"
    # ICU's data tools have to run on the host, so a host build comes first.
    mkdir -p "$src/build-host" "$src/build-windows"
    (cd "$src/build-host" && ../configure -q --disable-tests --disable-samples --disable-extras > /dev/null &&
        make -s -j"$jobs")
    (cd "$src/build-windows" &&
        env "${cross_env[@]}" ../configure -q --host="$host" --with-cross-build="$src/build-host" \
            --prefix="$sdk" --disable-tests --disable-samples --disable-extras --disable-tools > /dev/null &&
        make -s -j"$jobs" && make -s install)
}

build_qt() {
    local src
    src="$(unpack "$sources/qt6-base_$qt+dfsg.orig.tar.xz")"
    # The windows platform plugin of this version asks for the DirectWrite font database whenever
    # DirectWrite 3 is there, but QtGui builds it only with Direct2D, which we leave out: the plugin then
    # keeps to its GDI font database, the default of this version anyway.
    sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
        "$src/src/plugins/platforms/windows/qwindowsintegration.cpp"
    # MinGW-w64's GCC 12 runs the destructors of thread_local objects after it has freed their storage,
    # so a thread that matched a regular expression with PCRE2's JIT (whose stack is such an object)
    # crashes as it ends. Without the JIT, the matcher never touches that object.
    sed -i 's/CONDITION QNX OR UIKIT$/CONDITION QNX OR UIKIT OR WIN32/' "$src/src/3rdparty/pcre2/CMakeLists.txt"
    grep -q 'CONDITION QNX OR UIKIT OR WIN32' "$src/src/3rdparty/pcre2/CMakeLists.txt"
    # Only what the program uses: no network, D-Bus, printing, Direct2D or tablets (Debian's tarball leaves
    # out the tablet library). OpenGL stays on: Windows always has opengl32, and the windows platform
    # plugin of this version does not compile without it.
    cmake -S "$src" -B "$src/build" -G Ninja -Wno-dev \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sdk" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_tabletevent=OFF \
        -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF \
        -DFEATURE_sql_mysql=OFF -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON \
        -DSQLite3_INCLUDE_DIR="$sdk/include" -DSQLite3_LIBRARY="$sdk/lib/libsqlite3.a" \
        -DFEATURE_icu=ON -DICU_ROOT="$sdk" \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
    cmake --build "$src/build" --parallel "$jobs"
    cmake --install "$src/build"
}

build_jpeg() {
    local src
    src="$(unpack "$sources/libjpeg-turbo_$jpeg.orig.tar.gz")"
    cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$sdk" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
        -DCMAKE_ASM_NASM_COMPILER=nasm -DREQUIRE_SIMD=ON
    cmake --build "$src/build" --parallel "$jobs"
    cmake --install "$src/build"
}

build_lcms() {
    local src
    src="$(unpack "$sources/lcms2_$lcms.orig.tar.gz")"
    (cd "$src" && env "${cross_env[@]}" ./configure -q --host="$host" --prefix="$sdk" --enable-static \
        --disable-shared --without-jpeg --without-tiff --without-zlib > /dev/null &&
        make -s -j"$jobs" && make -s install)
}

build_dlib() {
    local src
    src="$(unpack "$sources/dlib_$dlib+dfsg.orig.tar.bz2")"
    cmake -S "$src/dlib" -B "$src/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sdk" -DBUILD_SHARED_LIBS=OFF \
        -DDLIB_NO_GUI_SUPPORT=ON -DDLIB_USE_BLAS=OFF -DDLIB_USE_LAPACK=OFF -DDLIB_USE_CUDA=OFF \
        -DDLIB_JPEG_SUPPORT=OFF -DDLIB_PNG_SUPPORT=OFF -DDLIB_GIF_SUPPORT=OFF -DDLIB_WEBP_SUPPORT=OFF \
        -DDLIB_JXL_SUPPORT=OFF -DDLIB_LINK_WITH_SQLITE3=OFF -DDLIB_USE_FFTW=OFF -DDLIB_USE_MKL_FFT=OFF
    cmake --build "$src/build" --parallel "$jobs"
    cmake --install "$src/build"
}

build_gtest() {
    # Debian's googletest package carries its source.
    cmake -S /usr/src/googletest -B "$work/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sdk" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON
    cmake --build "$work/googletest" --parallel "$jobs"
    cmake --install "$work/googletest"
}

build_translations() {
    # Qt's own texts of the standard dialogs and buttons: the same files on every system.
    mkdir -p "$sdk/translations"
    cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$sdk/translations/"
}

# A static library for each: the program is then one executable beside Qt's DLLs.
static_cmake=(-G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
              -DCMAKE_INSTALL_PREFIX="$sdk" -DBUILD_SHARED_LIBS=OFF)

build_zlib() {
    local src version objects=() file
    version="$(upstream_of zlib1g-dev)"
    src="$(unpack "$(tarball_of zlib zlib1g-dev)")"
    # Debian's tarball leaves out the Windows makefiles; the library is its top-level C files.
    mkdir -p "$src/build" "$sdk/include" "$sdk/lib/pkgconfig"
    for file in "$src"/*.c; do
        objects+=("$src/build/$(basename "${file%.c}").o")
        "$host-gcc-posix" -O2 -c "$file" -o "${objects[-1]}"
    done
    "$host-gcc-ar-posix" rcs "$sdk/lib/libz.a" "${objects[@]}"
    cp "$src/zlib.h" "$src/zconf.h" "$sdk/include/"
    printf 'prefix=%s\nName: zlib\nDescription: zlib\nVersion: %s\nLibs: -L${prefix}/lib -lz\nCflags: -I${prefix}/include\n' \
        "$sdk" "$version" > "$sdk/lib/pkgconfig/zlib.pc"
}

build_tiff() {
    local src
    src="$(unpack "$(tarball_of tiff libtiff-dev)")"
    # Deflate and JPEG inside TIFF, as scanners and cameras write them; no tools, tests or documents.
    cmake -S "$src" -B "$src/build" "${static_cmake[@]}" -Dzlib=ON -Djpeg=ON -Dold-jpeg=ON -Dwebp=OFF \
        -Dlzma=OFF -Dzstd=OFF -Dlerc=OFF -Djbig=OFF -Dlibdeflate=OFF -Dcxx=OFF -Dtiff-tools=OFF \
        -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dtiff-opengl=OFF
    cmake --build "$src/build" --parallel "$jobs"
    cmake --install "$src/build"
}

build_webp() {
    local src
    src="$(unpack "$(tarball_of libwebp libwebp-dev)")"
    cmake -S "$src" -B "$src/build" "${static_cmake[@]}" -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF \
        -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
        -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
    cmake --build "$src/build" --parallel "$jobs"
    cmake --install "$src/build"
}

build_exif() {
    local src version
    version="$(upstream_of libexif-dev)"
    src="$(unpack "$(tarball_of libexif libexif-dev)")"
    # The release tarball is a bare source tree (no configure): its C files need only a small config.h.
    mkdir -p "$src/build" "$sdk/include/libexif" "$sdk/lib/pkgconfig"
    echo '#define GETTEXT_PACKAGE "libexif-12"' > "$src/build/config.h"
    # What configure would generate: the compiler's own <stdint.h> serves.
    echo '#include <stdint.h>' > "$src/libexif/_stdint.h"
    local objects=() file
    for file in "$src"/libexif/*.c "$src"/libexif/*/*.c; do
        objects+=("$src/build/$(basename "${file%.c}").o")
        "$host-gcc-posix" -O2 -I"$src/build" -I"$src" -c "$file" -o "${objects[-1]}"
    done
    "$host-gcc-ar-posix" rcs "$sdk/lib/libexif.a" "${objects[@]}"
    cp "$src"/libexif/*.h "$sdk/include/libexif/"
    printf 'prefix=%s\nName: libexif\nDescription: libexif\nVersion: %s\nLibs: -L${prefix}/lib -lexif\nCflags: -I${prefix}/include\n' \
        "$sdk" "$version" > "$sdk/lib/pkgconfig/libexif.pc"
}

build_de265() {
    local src
    src="$(unpack "$(tarball_of libde265 libde265-dev)")"
    cmake -S "$src" -B "$src/build" "${static_cmake[@]}" -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF
    cmake --build "$src/build" --parallel "$jobs"
    cmake --install "$src/build"
}

build_x265() {
    local src
    src="$(unpack "$(tarball_of x265 libx265-dev)")"
    # Only the tests encode HEIC pictures (the program never writes one).
    cmake -S "$src/source" -B "$src/build" "${static_cmake[@]}" -DENABLE_SHARED=OFF -DENABLE_CLI=OFF \
        -DENABLE_ASSEMBLY=OFF -DENABLE_HDR10_PLUS=OFF
    cmake --build "$src/build" --parallel "$jobs"
    cmake --install "$src/build"
}

build_heif() {
    local src
    src="$(unpack "$(tarball_of libheif libheif-dev)")"
    cmake -S "$src" -B "$src/build" "${static_cmake[@]}" -DENABLE_PLUGIN_LOADING=OFF -DWITH_EXAMPLES=OFF \
        -DWITH_LIBDE265=ON -DWITH_LIBDE265_PLUGIN=OFF -DWITH_X265=ON -DWITH_X265_PLUGIN=OFF \
        -DWITH_DAV1D=OFF -DWITH_AOM_DECODER=OFF -DWITH_AOM_ENCODER=OFF -DWITH_SvtEnc=OFF -DWITH_RAV1E=OFF \
        -DWITH_JPEG_DECODER=OFF -DWITH_JPEG_ENCODER=OFF -DWITH_OpenJPEG_DECODER=OFF \
        -DWITH_OpenJPEG_ENCODER=OFF -DWITH_GDK_PIXBUF=OFF -DBUILD_TESTING=OFF
    cmake --build "$src/build" --parallel "$jobs"
    cmake --install "$src/build"
}

for part in "${parts[@]}"; do
    step "$part" "build_$part"
done

total=0
for stamp in "$sdk"/.done-*; do total=$((total + $(cat "$stamp"))); done
rm -rf "$work"
echo "Windows SDK built in $total s" >&2
echo "$sdk"
