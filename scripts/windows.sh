#!/usr/bin/env bash
# The viewer for Windows: builds Qt for Windows once per machine from Debian's source (kept in
# ${XDG_CACHE_HOME:-~/.cache}/tavisto/), cross-builds the viewer and csvtable into build-windows/,
# gathers what they need beside them, and makes the NSIS installer and a portable .zip.
#
#   scripts/windows.sh            build all that is missing
#   scripts/windows.sh --qt       only Qt for Windows
#   scripts/windows.sh --smoke    install it under Wine, try it on the sample log, uninstall it
set -euo pipefail
cd "$(dirname "$0")/.."

cache="${XDG_CACHE_HOME:-$HOME/.cache}/tavisto"
cross=x86_64-w64-mingw32
qt_version=6.4.2
# What Qt needs switched off to build for mingw from Debian's tarball, and what the viewer does
# not use. The tarball lacks wintab.h (tablet events); with OpenGL off alone the Windows platform
# plugin does not compile, so its dynamic variants go too, and configure is told that no OpenGL
# is wanted rather than none found.
qt_features=(sql network dbus printsupport concurrent xml icu testlib tabletevent
             opengl opengl_dynamic dynamicgl)
# The viewer draws its window icon and its .ico is made at build time, so it needs no Qt Svg (whose
# source the registry does not serve here).
qt_modules=(qt6-base)

log() { echo "windows.sh: $*" >&2; }

# apt's download methods run as a user of their own, which must be able to write its temporary
# files; /var/tmp is open to all where /tmp may not be.
apt_packages() { TMPDIR=/var/tmp scripts/deps.sh "$@"; }

# A deb-src entry for the machine's own suites and mirror, so that apt-get source finds Qt.
ensure_source_entries() {
    local list=/etc/apt/sources.list.d/tavisto-source.sources
    [ -f "$list" ] && return
    local sources=/etc/apt/sources.list.d/debian.sources
    [ -f "$sources" ] || { log "no $sources to take the mirror from"; exit 1; }
    sed -n '/^Types:/,/^$/p' "$sources" | sed 's/^Types: deb$/Types: deb-src/' >"$list.tmp"
    mv "$list.tmp" "$list"
    TMPDIR=/var/tmp apt-get update -qq
}

qt_toolchain_text() {
    cat <<EOF
# Qt for Windows and every program built with it: mingw-w64 with POSIX threads.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $cross-gcc-posix)
set(CMAKE_CXX_COMPILER $cross-g++-posix)
set(CMAKE_RC_COMPILER $cross-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$cross)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
}

qt_configure_options() {
    echo -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
    echo -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    local feature
    for feature in "${qt_features[@]}"; do echo "-DFEATURE_$feature=OFF"; done
    echo -DINPUT_opengl=no
}

# One folder per Qt version, options, modules and compiler: a change of any builds a new Qt.
qt_prefix() {
    local key
    key=$( {
        qt_toolchain_text
        qt_configure_options
        echo "${qt_modules[@]}"
        "$cross-g++-posix" --version | head -n 1
    } | sha256sum | cut -c1-12)
    echo "$cache/qt-$qt_version-$key"
}

# Unpacks a Debian source package (with Debian's patches) into $1 and prints its folder.
unpack_source() {
    local work=$1 package=$2
    mkdir -p "$work"
    (cd "$work" && TMPDIR=/var/tmp apt-get source -qq "$package" >/dev/null)
    find "$work" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1
}

host_qt_options=(-DQT_HOST_PATH=/usr
                 -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
                 -DQt6HostInfo_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo)

build_qt() {
    local prefix=$1 work="$1.work" source
    rm -rf "$work" "$prefix"
    mkdir -p "$prefix" "$work"
    # Qt's own toolchain file records this path: it stays beside the Qt built with it.
    qt_toolchain_text >"$prefix/mingw-w64.cmake"
    local started=$SECONDS
    source=$(unpack_source "$work/src" qt6-base)
    [ -n "$source" ] || exit 1
    log "configuring Qt base from $source"
    # shellcheck disable=SC2046
    nice -n 10 cmake -S "$source" -B "$work/base" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
        "${host_qt_options[@]}" $(qt_configure_options) >"$work/base.log"
    log "building Qt base (about half an hour on two cores)"
    nice -n 10 cmake --build "$work/base" -j2 >>"$work/base.log"
    cmake --install "$work/base" >>"$work/base.log"
    rm -rf "$work"
    touch "$prefix/.complete"
    log "Qt for Windows built in $((SECONDS - started)) s: $prefix"
}

ensure_qt() {
    apt_packages dpkg-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    qt=$(qt_prefix)
    [ -f "$qt/.complete" ] && return
    ensure_source_entries
    # Two runs at once build Qt once.
    mkdir -p "$cache"
    exec 8>"$qt.lock"
    flock 8
    if [ ! -f "$qt/.complete" ]; then
        build_qt "$qt"
    fi
    flock -u 8
}

# The viewer and csvtable, built with the Qt for Windows, into build-windows/.
build_programs() {
    apt_packages librsvg2-bin imagemagick
    # A tree configured with another Qt for Windows starts afresh.
    grep -qF "$qt/" build-windows/CMakeCache.txt 2>/dev/null || rm -rf build-windows
    [ -f build-windows/build.ninja ] ||
        "$qt/bin/qt-cmake" -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DTAVISTO_BUILD_TESTS=OFF -DTAVISTO_BUILD_BENCH=OFF >/dev/null
    cmake --build build-windows -j2 --target TavistoLogFileViewer csvtable
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
}

# The Windows libraries a program or library names (objdump -p), found among Qt's and the
# compiler's; the system's own are not shipped.
runtime_folders() {
    echo "$qt/bin"
    dirname "$("$cross-g++-posix" -print-file-name=libstdc++-6.dll)"
    echo "/usr/$cross/lib"
}
dependencies_of() {
    "$cross-objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p' | while read -r dll; do
        local folder
        for folder in $(runtime_folders); do
            [ -f "$folder/$dll" ] && { echo "$folder/$dll"; break; }
        done
    done
}

# Copies file into folder/subfolder, then every library it needs beside the programs.
deploy_with_dependencies() {
    local file=$1 target=$2
    [ -f "$target/$(basename "$file")" ] && return
    mkdir -p "$target"
    cp "$file" "$target/"
    local dll
    for dll in $(dependencies_of "$file"); do deploy_with_dependencies "$dll" "$folder"; done
}

# The programs with Qt's libraries, its Windows platform plugin and Windows style, and the
# compiler's run-time libraries beside them: a folder that runs as it is.
deploy() {
    folder="build-windows/TavistoLogFileViewer-$version-win64"
    rm -rf "$folder"
    deploy_with_dependencies build-windows/app/TavistoLogFileViewer.exe "$folder"
    deploy_with_dependencies build-windows/tools/csvtable.exe "$folder"
    deploy_with_dependencies "$qt/plugins/platforms/qwindows.dll" "$folder/platforms"
    deploy_with_dependencies "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles"
    find "$folder" \( -name '*.exe' -o -name '*.dll' \) -exec "$cross-strip" --strip-unneeded {} +
    log "deployed $(cd "$folder" && find . -type f | sort | sed 's|^\./||' | tr '\n' ' ')"
}

# The installer's lists of files: NSIS names each file it installs, and the uninstaller removes
# exactly those.
nsis_file_lists() {
    local files=$1 file subfolder
    {
        echo "!define SIZE_KB $(du -sk "$folder" | cut -f1)"
        echo '!macro InstallFiles'
        for subfolder in "" $(find "$folder" -mindepth 1 -type d -printf '%P\n' | sort); do
            echo "    SetOutPath \"\$INSTDIR${subfolder:+\\$subfolder}\""
            for file in $(find "$folder/$subfolder" -maxdepth 1 -type f | sort); do
                echo "    File \"$(realpath "$file")\""
            done
        done
        echo "    SetOutPath \"\$INSTDIR\""
        echo '!macroend'
        echo '!macro UninstallFiles'
        for file in $(find "$folder" -type f -printf '%P\n' | sort); do
            echo "    Delete \"\$INSTDIR\\${file//\//\\}\""
        done
        for subfolder in $(find "$folder" -mindepth 1 -type d -printf '%P\n' | sort -r); do
            echo "    RMDir \"\$INSTDIR\\$subfolder\""
        done
        echo '!macroend'
    } >"$files"
}

package() {
    apt_packages nsis zip
    local files=build-windows/installer-files.nsh
    nsis_file_lists "$files"
    setup="build-windows/TavistoLogFileViewer-$version-win64-setup.exe"
    makensis -V2 -DVERSION="$version" -DFILES="$PWD/$files" -DOUTFILE="$PWD/$setup" \
        -DICON="$PWD/build-windows/packaging/windows/TavistoLogFileViewer.ico" \
        packaging/windows/Installer.nsi
    local zip="$PWD/$folder.zip"
    rm -f "$zip"
    (cd "$(dirname "$folder")" && zip -qr "$zip" "$(basename "$folder")")
    log "$setup: $(stat -c %s "$setup") bytes; $folder.zip: $(stat -c %s "$zip") bytes"
}

case "${1:-}" in
    --qt) ensure_qt ;;
    --smoke) exec scripts/windows-smoke.sh ;;
    "")
        started=$SECONDS
        ensure_qt
        build_programs
        deploy
        package
        log "done in $((SECONDS - started)) s"
        ;;
    *) echo "usage: $0 [--qt | --smoke]" >&2; exit 2 ;;
esac
