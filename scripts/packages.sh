# Sourced by the set-up commands: installs the Debian packages that are
# missing, each named with a test that succeeds when what it gives is there.
#
#   need 'TEST COMMAND' PACKAGE...    notes the packages when the test fails
#   install_needed                    installs every package noted, if any
#
# apt-get is asked only when something is missing (it needs root, and the
# package lists are brought up to date once, first).

needed=()

need() {
  local test=$1
  shift
  if ! bash -c "$test" >/dev/null 2>&1; then
    needed+=("$@")
  fi
}

install_needed() {
  [ ${#needed[@]} -gt 0 ] || return 0
  echo "installing the missing packages: ${needed[*]}" >&2
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "apt-get not found: install ${needed[*]} (or what this system calls them) and run again" >&2
    return 1
  fi
  local sudo=
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${needed[@]}"
  needed=()
}

# The compiler, CMake and make, which every build needs, and libutf8proc
# (found with pkg-config), which gives the widths of UTF-8 text.
need_build_tools() {
  need 'command -v g++' g++
  need 'command -v cmake' cmake
  need 'command -v make' make
  need 'command -v pkg-config' pkg-config
  need 'pkg-config --exists libutf8proc' libutf8proc-dev
}

# What the PDF device is built with (HarfBuzz with its subsetter, zlib and
# fontconfig's headers, found by pkg-config; the DejaVu fonts it embeds)
# and, with tests, what checks its documents (qpdf, poppler's pdftotext,
# pdffonts, pdfinfo) and a font of CJK characters for the tests that draw
# them from a font other than the listing's.
need_pdf_build() {
  need 'command -v pkg-config' pkg-config
  need 'pkg-config --exists harfbuzz-subset' libharfbuzz-dev
  need 'pkg-config --exists zlib' zlib1g-dev
  need 'pkg-config --exists fontconfig' libfontconfig1-dev
  need 'test -f /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf' fonts-dejavu-core
}
need_pdf_tools() {
  need 'command -v qpdf' qpdf
  need 'command -v pdftotext' poppler-utils
  need 'test -f /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf' fonts-droid-fallback
}

# What the HTML listings are tested with: Debian's chromium, driven headless
# by puppeteer-core from npm (tests/browser, from its lock file; it never
# downloads a browser), node to run it, tidy to validate the documents, and
# poppler's tools for the pages the browser prints.
need_browser_tests() {
  need 'command -v chromium' chromium
  need 'command -v node' nodejs
  need 'command -v npm' npm
  need 'command -v tidy' tidy
  need 'command -v pdftotext' poppler-utils
}
