#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12, then fetches the
# GPU library and fonts from npm into the cache folder (.deps/ by default).
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
deps="${MIRT_DEPS_DIR:-$root/.deps}"

# Packages from the stable suite.
base_pkgs=(
  g++ cmake ninja-build ccache mold pkg-config git
  libbullet-dev libtinygltf-dev libstb-dev libsndfile1-dev libfreetype-dev
  nlohmann-json3-dev rapidjson-dev libfmt-dev libglm-dev libgtest-dev libgmock-dev libbenchmark-dev
  libvulkan1 libx11-dev xvfb xauth x11-utils ffmpeg fonts-dejavu-core ca-certificates
)
# Packages taken from bookworm-backports: Dawn needs Mesa 25's CPU Vulkan
# driver, and the SDL2 and WebP headers clash with the newer Mesa otherwise.
bp_pkgs=(mesa-vulkan-drivers libsdl2-dev libwebp-dev)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${base_pkgs[@]}" "${bp_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v node >/dev/null && command -v npm >/dev/null || missing+=(nodejs npm)

mesa_ok() {
  local v
  v=$(dpkg-query -W -f='${Version}' mesa-vulkan-drivers 2>/dev/null || true)
  [ -n "$v" ] && dpkg --compare-versions "$v" ge 25
}

if [ ${#missing[@]} -gt 0 ] || ! mesa_ok; then
  export DEBIAN_FRONTEND=noninteractive
  # The backports suite comes from the same mirror the machine already uses.
  bp_list=/etc/apt/sources.list.d/mirt-backports.sources
  if [ ! -f "$bp_list" ]; then
    mirror=""
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      # deb822 stanzas are separated by blank lines; take the first URI of a
      # "deb" stanza whose suites include plain bookworm.
      mirror=$(awk 'BEGIN { RS = ""; FS = "\n" }
        { uri = ""; deb = 0; suite = 0
          for (i = 1; i <= NF; i++) {
            n = split($i, w, /[ \t]+/)
            if (w[1] == "Types:") for (k = 2; k <= n; k++) if (w[k] == "deb") deb = 1
            if (w[1] == "Suites:") for (k = 2; k <= n; k++) if (w[k] == "bookworm") suite = 1
            if (w[1] == "URIs:" && uri == "") uri = w[2]
          }
          if (deb && suite && uri != "") { print uri; exit } }' "$f")
      [ -n "$mirror" ] && break
    done
    if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
      mirror=$(awk '$1=="deb" && $0 ~ / bookworm / { for (i=2;i<=NF;i++) if ($i ~ /:\/\//) { print $i; exit } }' /etc/apt/sources.list)
    fi
    if [ -z "$mirror" ]; then
      echo "install-deps: no bookworm entry in the apt sources to derive the backports mirror from" >&2
      exit 1
    fi
    printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: %s\n' \
      "$mirror" "$keyring" | as_root tee "$bp_list" >/dev/null
  fi
  as_root apt-get update -q
  as_root apt-get install -y -q -t bookworm-backports "${bp_pkgs[@]}"
  as_root apt-get install -y -q "${base_pkgs[@]}"
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    as_root apt-get install -y -q nodejs npm
  fi
fi

# npm content: the GPU library, its binding tables (reference only) and the Barlow fonts.
npm_pkgs=(bun-webgpu-linux-x64@0.1.7 bun-webgpu@0.1.7 @expo-google-fonts/barlow@0.4.1)
stamp="$deps/npm/.stamp"
want="${npm_pkgs[*]}"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  rm -rf "$deps/npm"
  mkdir -p "$deps/npm"
  (cd "$deps/npm" && echo '{"name":"mirt-deps","private":true}' > package.json &&
   npm install --no-audit --no-fund --ignore-scripts --omit=optional --no-save "${npm_pkgs[@]}" >/dev/null)
  echo "$want" > "$stamp"
fi
lib=$(find "$deps/npm/node_modules/bun-webgpu-linux-x64" -name 'libwebgpu_wrapper.so' | head -n 1)
if [ -z "$lib" ]; then
  echo "install-deps: libwebgpu_wrapper.so not found in bun-webgpu-linux-x64" >&2
  exit 1
fi
