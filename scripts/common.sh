# Shared by the scripts: configure and build one variant of the tree.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${TV_JOBS:-$(nproc)}"

# configure_and_build BUILD_DIR [extra cmake args...]
configure_and_build() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}

# bench_environment BUILD_DIR: the Vulkan benchmarks run on lavapipe, whose ICD file configure found (as the
# GPU tests get it); the .NET host benchmarks on the SDK's runtime.
bench_environment() {
  local cache="$1/CMakeCache.txt" icd dotnet
  icd="$(sed -n "s/^TV_LAVAPIPE_ICD:[A-Z]*=//p" "$cache")"
  if [ -n "$icd" ] && [ "$icd" != "TV_LAVAPIPE_ICD-NOTFOUND" ]; then
    export VK_ICD_FILENAMES="$icd"
  fi
  dotnet="$(sed -n "s/^TV_DOTNET_ROOT:[A-Z]*=//p" "$cache")"
  if [ -n "$dotnet" ]; then
    export DOTNET_ROOT="$dotnet"
  fi
}

# install_packages PACKAGE...: installs those dpkg reports missing, with a single apt-get update before them.
# Waits for another install holding the package lock instead of failing at once.
install_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if ! dpkg -s "$pkg" >/dev/null 2>&1; then
      missing+=("$pkg")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
