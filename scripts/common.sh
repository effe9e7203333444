# Shared by the scripts: configure and build one variant of the tree.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${TV_JOBS:-$(nproc)}"

# The tree scripts/run and scripts/test share: tests and the engine's asserts on, optimised with line tables only
# (a failure or a crash still names files and lines, and the tree compiles about a fifth faster than with full
# debug information). Both commands configure it with exactly these arguments, so neither rebuilds what the
# other built. The benchmark, fuzz and sanitizer trees are siblings of it under build/.
DEV_BUILD="$ROOT/build/dev"
DEV_BUILD_ARGS=(-DTV_BUILD_TESTS=ON -DTV_ASSERTS=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
                "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

# configure_dev_build [extra cmake args...]: configures the shared tree.
configure_dev_build() {
  cmake -S "$ROOT" -B "$DEV_BUILD" -G Ninja "${DEV_BUILD_ARGS[@]}" "$@" >/dev/null
}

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

# bench_launcher PROGRAM: the words that start a benchmark program, in the array LAUNCHER: the window
# benchmarks (TovinWindowBench) run on a virtual X server of their own. Returns 1, saying so, when the program
# cannot run here (no Xvfb).
bench_launcher() {
  LAUNCHER=()
  if [ "$1" != TovinWindowBench ]; then
    return 0
  fi
  if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "$(basename "$0"): $1 skipped: its window benchmarks need Xvfb (xvfb-run), which is not installed" >&2
    return 1
  fi
  LAUNCHER=(xvfb-run -a)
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
