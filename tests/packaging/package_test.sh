#!/usr/bin/env bash
# package_test.sh BUILD_DIR VERSION BUILD_DATA_DIR: makes the Debian package
# from the built tree with cpack and checks its name, its control fields and
# that it holds every file a user needs.
set -u
build=$1 version=$2 data=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
failures=0

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
    cat "$out/cpack.log"
    echo "FAIL: cpack failed"
    exit 1
}
deb="$out/quillon_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || { ls "$out"; echo "FAIL: no $deb"; exit 1; }

[[ $(dpkg-deb -f "$deb" Package) == quillon ]] || fail "Package is not quillon"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "Version is not $version"
info=$(dpkg-deb --info "$deb")
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libqt6printsupport6 libpng16-16 libtiff6 zlib1g fonts-dejavu-core iso-codes; do
    grep -q "\(^\|, \)$library\( (\|,\|$\)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
grep -q "^ Depends: " <<<"$info" || fail "dpkg-deb --info names no dependencies"
recommends=$(dpkg-deb -f "$deb" Recommends)
for package in hamradio-files qt6-translations-l10n; do
    [[ $recommends == *$package* ]] || fail "Recommends lacks $package"
done

listing=$(dpkg-deb -c "$deb")
files=$(awk '{print $6}' <<<"$listing" | sed -e 's|^\./|/|')
expect=(
    /usr/bin/quillon /usr/bin/quillon-render /usr/bin/quillon-grid /usr/bin/quillon-path
    /usr/share/applications/quillon.desktop
    /usr/share/metainfo/invalid.quillon.quillon.metainfo.xml
    /usr/share/man/man1/quillon.1.gz /usr/share/man/man1/quillon-render.1.gz
    /usr/share/man/man1/quillon-grid.1.gz /usr/share/man/man1/quillon-path.1.gz
    /usr/share/bash-completion/completions/quillon
    /usr/share/bash-completion/completions/quillon-render
    /usr/share/bash-completion/completions/quillon-grid
    /usr/share/bash-completion/completions/quillon-path
    /usr/share/zsh/vendor-completions/_quillon
    /usr/share/doc/quillon/copyright
    /usr/share/icons/hicolor/scalable/apps/quillon.svg
)
for size in 16 32 48 64 128 256; do
    expect+=("/usr/share/icons/hicolor/${size}x${size}/apps/quillon.png")
done
# Every file of the build tree's data folder (the maps and their notes).
while IFS= read -r file; do
    expect+=("/usr/share/quillon/${file#"$data"/}")
done < <(find "$data" -type f | sort)
for file in "${expect[@]}"; do
    grep -qxF "$file" <<<"$files" || fail "the package lacks $file"
done
# Nothing outside /usr, and the programs are executable.
grep -v '^/usr/' <<<"$files" | grep -v '^/$' | grep -q . && fail "files outside /usr: $(grep -v '^/usr/' <<<"$files")"
for program in quillon quillon-render quillon-grid quillon-path; do
    grep -q "^-rwxr-xr-x .* \./usr/bin/$program\$" <<<"$listing" || fail "$program is not executable"
done

if ((failures > 0)); then
    echo "$failures check(s) failed; the package holds:"
    echo "$files"
    exit 1
fi
echo "ok: $deb"
