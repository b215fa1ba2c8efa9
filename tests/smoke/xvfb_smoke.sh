#!/bin/bash
# Smoke test of the interactive program in a real X server: starts Xvfb, runs dorv in it on the
# t02 samples, drives it with real X input (xdotool), takes screenshots of the screen (xwd),
# checks that the desktop shows in the window, clicks TRAIN and RECOGNIZE in the Explorer panel
# and reads their results on the screen, reads the manual (Help > Dorv, UP, DOWN, EXIT), drops
# into the DOS shell (DOS > DOS shell), types a command there and `exit`, switches to the Tester
# with Operating > Tester, raises 'Num. of tests' with 20 quick plain clicks, runs the series with
# TEST and checks that the logbook counts every click and that the best net is on disk, and leaves
# the program through its menu, DOS > Exit, which must end it with exit code 0. Every click is a
# plain `xdotool click` (press and release together, as a touchpad's tap).
#
# Usage: xvfb_smoke.sh <path-to-dorv> <out-dir>
# Needs the Debian packages xvfb, xdotool and x11-apps (xwd).
# Writes into <out-dir>: screen.xwd (the screenshot), dorv.log, xvfb.log, DEFAULT.LOG, DEFAULT.NET.
set -u

DORV=${1:?usage: xvfb_smoke.sh <path-to-dorv> <out-dir>}
OUT=${2:?usage: xvfb_smoke.sh <path-to-dorv> <out-dir>}
DATA=$(cd "$(dirname "$0")/../../data" && pwd)

# Where the pointer goes and clicks: the desktop, away from the windows.
CLICK_X=5
CLICK_Y=200
# Pixels of the window checked in the screenshot: "x y R G B" (6-bit hardware levels 21 and 63
# are presented as 21 * 255 / 63 = 85 and 255).
EXPECTED_PIXELS=(
    "5 100 85 85 85"      # the desktop, palette index 8 (dark grey), left of the network window
    "450 12 85 85 255"    # the menu bar's face, index 9 (light blue), between DOS and Help
    "6 201 255 255 255"   # inside the arrow cursor whose tip is at the click (white)
)

xvfb_pid=""
dorv_pid=""

fail() {
    echo "xvfb_smoke: $*" >&2
    exit 1
}

cleanup() {
    if [ -n "$dorv_pid" ] && kill -0 "$dorv_pid" 2>/dev/null; then kill -KILL "$dorv_pid"; fi
    if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then kill "$xvfb_pid"; fi
}
trap cleanup EXIT

check_tools() {
    [ -x "$DORV" ] || fail "no program at $DORV"
    for tool in Xvfb xdotool xwd od; do
        command -v "$tool" >/dev/null || fail "$tool is missing"
    done
}

# Xvfb picks a free display number itself and writes it to file descriptor 3.
start_xvfb() {
    local display_file="$OUT/display"
    rm -f "$display_file"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" \
        2>"$OUT/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$display_file" ] && break
        sleep 0.1
    done
    [ -s "$display_file" ] || fail "Xvfb did not start (see $OUT/xvfb.log)"
    export DISPLAY=":$(head -n1 "$display_file")"
}

start_dorv() {
    rm -f "$OUT/$SHELL_PROOF"
    (cd "$OUT" && DORV_SCALE=1 DORV_SEED=7 SHELL=/bin/sh exec "$DORV" "$DATA/t02.ndf" \
        "$DATA/t02.ptt" "$DATA/t02i.ptt") >"$OUT/dorv.log" 2>&1 &
    dorv_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Dorv Explorer$' | head -n1)
    [ -n "$window" ] || fail "no window titled 'Dorv Explorer' appeared (see $OUT/dorv.log)"
}

# Sets X and Y to the window's top-left corner on the screen. The window found first may still
# be replaced while the program sets up its screen: it is looked up again until its geometry
# can be read.
window_origin() {
    local geometry=""
    for _ in $(seq 50); do
        window=$(xdotool search --onlyvisible --name '^Dorv Explorer$' 2>/dev/null | head -n1)
        if [ -n "$window" ] && geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null); then
            break
        fi
        geometry=""
        sleep 0.1
    done
    [ -n "$geometry" ] || fail "cannot read the window's geometry"
    eval "$geometry"
    [ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "window is ${WIDTH}x$HEIGHT, not 640x480"
}

take_screenshot() {
    xwd -root -silent -out "$OUT/screen.xwd" || fail "xwd could not take a screenshot"
}

# Sets RGB to "R G B" of the screenshot's pixel (x, y), read from the XWD file: a big-endian
# header of 25 words (size, version, format, depth, width, height, x offset, byte order, bitmap
# unit, bit order, pad, bits per pixel, bytes per line, visual class, red, green and blue masks,
# bits per RGB, colour map entries, colours, ...), 12-byte colour entries, then the pixels.
read_screenshot_pixel() {
    local file="$OUT/screen.xwd" x=$1 y=$2
    local -a h
    read -r -a h <<<"$(od -An -v -tu4 --endian=big -N 100 "$file" | tr -s ' \n' ' ')"
    local header_size=${h[0]} byte_order=${h[7]} bits=${h[11]} line=${h[12]}
    local red_mask=${h[14]} green_mask=${h[15]} blue_mask=${h[16]} colours=${h[19]}
    local size=$((bits / 8))
    [ "$size" = 4 ] || [ "$size" = 3 ] || fail "screenshot has $bits bits per pixel"
    local offset=$((header_size + colours * 12 + y * line + x * size))
    local -a b
    read -r -a b <<<"$(od -An -v -tu1 -j "$offset" -N "$size" "$file")"
    local value=0 i
    if [ "$byte_order" = 0 ]; then
        for ((i = size - 1; i >= 0; i--)); do value=$((value << 8 | b[i])); done
    else
        for ((i = 0; i < size; i++)); do value=$((value << 8 | b[i])); done
    fi
    RGB="$(channel "$value" "$red_mask") $(channel "$value" "$green_mask")"
    RGB="$RGB $(channel "$value" "$blue_mask")"
}

channel() {
    local value=$1 mask=$2
    while [ $((mask & 1)) = 0 ]; do
        value=$((value >> 1))
        mask=$((mask >> 1))
    done
    echo $((value & mask))
}

# Sets MISMATCH to the first expected pixel the screenshot does not show, or to nothing.
compare_pixels() {
    local entry x y rgb
    MISMATCH=""
    for entry in "${EXPECTED_PIXELS[@]}"; do
        read -r x y rgb <<<"$entry"
        read_screenshot_pixel $((X + x)) $((Y + y))
        if [ "$RGB" != "$rgb" ]; then
            MISMATCH="pixel ($x, $y) is RGB $RGB, expected $rgb"
            return
        fi
    done
}

# The frame may come a little after the window is mapped and the pointer moved; the program
# places the pointer once at start-up, so the pointer is put back at the click on every try.
check_screen() {
    for _ in $(seq 50); do
        xdotool mousemove --sync $((X + CLICK_X)) $((Y + CLICK_Y)) || fail "cannot move the pointer"
        take_screenshot
        compare_pixels
        [ -z "$MISMATCH" ] && return 0
        sleep 0.1
    done
    fail "$MISMATCH (screenshot $OUT/screen.xwd)"
}

click_desktop() {
    xdotool mousemove --sync $((X + CLICK_X)) $((Y + CLICK_Y)) || fail "cannot move the pointer"
    xdotool click 1 || fail "cannot click"
}

# ---- training and recognising
# The panel's buttons, and pixels that show their results: the "2" of 'Current module' once the
# whole net is trained (light red), then the "1" of "100%" under Last + (white) and a cell of the
# cross the 'Identify as' window shows for the first input pattern (yellow).
TRAIN_X=313
TRAIN_Y=412
RECOGNIZE_X=277
RECOGNIZE_Y=437
TRAINED="335 382 255 85 85"
ALL_CORRECT="100 437 255 255 255"
IDENTIFIED="530 328 255 255 85"

# Moves to the window's (x, y) and clicks the left button as a touchpad's tap does: the press and
# the release together, with no hold; the program must see every such click.
click_at() {
    xdotool mousemove --sync $((X + $1)) $((Y + $2)) || fail "cannot move the pointer"
    xdotool click 1 || fail "cannot click"
}

train_and_recognize() {
    click_at "$TRAIN_X" "$TRAIN_Y"
    wait_for_pixel "$TRAINED" "TRAIN did not train the net up to module 2"
    click_at "$RECOGNIZE_X" "$RECOGNIZE_Y"
    wait_for_pixel "$ALL_CORRECT" "RECOGNIZE did not show Last + 100%"
    wait_for_pixel "$IDENTIFIED" "RECOGNIZE did not identify the first input pattern"
}

# ---- leaving the program
# The menu bar's layout in the window: the "DOS" item spans x 279..344 of the bar (y 0..21); its
# pull-down menu is (279, 22)-(408, 72) with "Exit" as its second item (rows 46..61).
DOS_ITEM_X=300
DOS_ITEM_Y=10
DOS_MENU_MARGIN="283 40 85 85 255"   # inside the open pull-down's left margin (light blue)
EXIT_ITEM_X=340
EXIT_ITEM_Y=54

# Waits until the window's pixel "x y R G B" shows.
wait_for_pixel() {
    local x y rgb
    read -r x y rgb <<<"$1"
    for _ in $(seq 50); do
        take_screenshot
        read_screenshot_pixel $((X + x)) $((Y + y))
        [ "$RGB" = "$rgb" ] && return 0
        sleep 0.1
    done
    fail "pixel ($x, $y) is RGB $RGB, expected $rgb: $2 (screenshot $OUT/screen.xwd)"
}

# Rests the pointer on "DOS" (the menu opens without a click), moves down onto "Exit" and clicks
# it with a plain click.
leave_through_dos_exit() {
    xdotool mousemove --sync $((X + DOS_ITEM_X)) $((Y + DOS_ITEM_Y)) || fail "cannot move the pointer"
    wait_for_pixel "$DOS_MENU_MARGIN" "the DOS menu did not open"
    xdotool mousemove --sync $((X + DOS_ITEM_X)) $((Y + EXIT_ITEM_Y)) || fail "cannot move the pointer"
    xdotool mousemove --sync $((X + EXIT_ITEM_X)) $((Y + EXIT_ITEM_Y)) || fail "cannot move the pointer"
    xdotool click 1 || fail "cannot click"
}

# ---- the manual
# The "Help" item spans x 568..635 of the bar; its pull-down is (530, 22)-(627, 72) with "Dorv"
# as its first item (rows 32..46). The viewer's window is (100, 100)-(520, 381) with the buttons
# UP, DOWN and EXIT at (186, 349), (279, 349) and (372, 349).
HELP_ITEM_X=600
DORV_ITEM_X=580
FIRST_ITEM_Y=40
HELP_MARGIN="533 40 85 85 255"       # inside the open Help pull-down's left margin (light blue)
HELP_FACE="460 375 85 85 255"        # the viewer's face right of its EXIT button (light blue)
UNDER_HELP="480 375 0 0 170"        # the viewer's face when open; without it, the Net Input window
                                    # beside its pattern
BUTTON_Y=357

# Opens the pull-down of the bar item at x and chooses its first item.
choose_first_item() {
    local item_x=$1 margin=$2 choice_x=$3
    xdotool mousemove --sync $((X + item_x)) $((Y + DOS_ITEM_Y)) || fail "cannot move the pointer"
    wait_for_pixel "$margin" "the menu did not open"
    xdotool mousemove --sync $((X + item_x)) $((Y + FIRST_ITEM_Y)) || fail "cannot move the pointer"
    click_at "$choice_x" "$FIRST_ITEM_Y"
}

read_the_manual() {
    wait_for_pixel "$UNDER_HELP" "the Explorer panel is not there"
    choose_first_item "$HELP_ITEM_X" "$HELP_MARGIN" "$DORV_ITEM_X"
    wait_for_pixel "$HELP_FACE" "the help viewer did not open"
    click_at 196 "$BUTTON_Y"   # UP: the next page
    click_at 289 "$BUTTON_Y"   # DOWN: back to the first
    click_at 382 "$BUTTON_Y"   # EXIT
    wait_for_pixel "$UNDER_HELP" "the help viewer did not give the screen back"
}

# ---- the DOS shell
# "DOS shell" is the first item of the DOS pull-down (279, 22)-(408, 72). The text screen shows
# black where the desktop was dark grey; the typed command leaves a file as proof that the
# keystrokes reached the shell.
DOS_MARGIN_FIRST="283 40 85 85 255"
SHELL_ITEM_X=340
TEXT_SCREEN="5 100 0 0 0"
DESKTOP="5 100 85 85 85"
SHELL_PROOF=shell_proof.txt

use_the_shell() {
    choose_first_item "$DOS_ITEM_X" "$DOS_MARGIN_FIRST" "$SHELL_ITEM_X"
    wait_for_pixel "$TEXT_SCREEN" "the DOS shell's text screen did not show"
    sleep 0.5
    xdotool type --delay 20 "echo dorv-\$((6*7)) > $SHELL_PROOF" || fail "cannot type"
    xdotool key Return || fail "cannot type"
    for _ in $(seq 50); do
        [ -s "$OUT/$SHELL_PROOF" ] && break
        sleep 0.1
    done
    [ "$(cat "$OUT/$SHELL_PROOF" 2>/dev/null)" = "dorv-42" ] ||
        fail "the command typed in the DOS shell did not run (see $OUT/dorv.log)"
    xdotool type --delay 20 "exit" && xdotool key Return || fail "cannot type"
    wait_for_pixel "$DESKTOP" "the screen was not rebuilt after the DOS shell"
    wait_for_pixel "$UNDER_HELP" "the Explorer panel was not rebuilt after the DOS shell"
}

# ---- the Tester
# "Operating" spans x 169..279 of the bar; its pull-down is (169, 22)-(287, 72) with "Tester" as
# its second item (rows 47..61). In the Tester panel the recognition box's face (light blue) is
# where the Explorer panel has the shadow of its display box (black). TEST is at (255, 430)-(300,
# 445).
OPERATING_ITEM_X=200
OPERATING_MENU_MARGIN="173 40 85 85 255"
TESTER_ITEM_Y=54
TESTER_PANEL_PIXEL="100 408 85 85 255"
TEST_X=277
TEST_Y=437

enter_tester() {
    xdotool mousemove --sync $((X + OPERATING_ITEM_X)) $((Y + DOS_ITEM_Y)) || fail "cannot move the pointer"
    wait_for_pixel "$OPERATING_MENU_MARGIN" "the Operating menu did not open"
    xdotool mousemove --sync $((X + OPERATING_ITEM_X)) $((Y + TESTER_ITEM_Y)) || fail "cannot move the pointer"
    click_at "$OPERATING_ITEM_X" "$TESTER_ITEM_Y"
    wait_for_pixel "$TESTER_PANEL_PIXEL" "the Tester panel did not appear"
}

# 'Num. of tests' raised by plain clicks, each one step: 3 + EXTRA_TESTS tests.
NUM_TESTS_X=277
NUM_TESTS_Y=388
EXTRA_TESTS=20

# Plain clicks on 'Num. of tests' in quick succession, then TEST: the series must run one test
# more for every click, so its logbook holds the header, 3 + EXTRA_TESTS test lines and the
# summary, and the best net must be on disk.
run_test_series() {
    rm -f "$OUT/DEFAULT.LOG" "$OUT/DEFAULT.NET"
    xdotool mousemove --sync $((X + NUM_TESTS_X)) $((Y + NUM_TESTS_Y)) || fail "cannot move the pointer"
    xdotool click --repeat "$EXTRA_TESTS" --delay 40 1 || fail "cannot click"
    sleep 1
    click_at "$TEST_X" "$TEST_Y"
    for _ in $(seq 1200); do
        grep -q "Best recognition" "$OUT/DEFAULT.LOG" 2>/dev/null && break
        sleep 0.1
    done
    grep -q "Best recognition" "$OUT/DEFAULT.LOG" 2>/dev/null ||
        fail "the series wrote no summary to $OUT/DEFAULT.LOG"
    grep -q "^Network name :  DEFAULT.NET" "$OUT/DEFAULT.LOG" || fail "the logbook has no header"
    local tests
    tests=$(grep -c -E '^ +[0-9]+\. .* = .*%' "$OUT/DEFAULT.LOG")
    [ "$tests" = $((3 + EXTRA_TESTS)) ] ||
        fail "the logbook holds $tests test lines, not $((3 + EXTRA_TESTS)): a click was lost"
    [ -s "$OUT/DEFAULT.NET" ] || fail "no best net in $OUT/DEFAULT.NET"
}

wait_for_exit_code_zero() {
    for _ in $(seq 100); do
        kill -0 "$dorv_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$dorv_pid" 2>/dev/null && fail "the program did not end after the exit request"
    wait "$dorv_pid"
    local code=$?
    dorv_pid=""
    [ "$code" = 0 ] || fail "the program ended with exit code $code (see $OUT/dorv.log)"
}

mkdir -p "$OUT" || fail "cannot create $OUT"
check_tools
start_xvfb
start_dorv
window_origin
click_desktop
check_screen
train_and_recognize
read_the_manual
use_the_shell
enter_tester
run_test_series
leave_through_dos_exit
wait_for_exit_code_zero
echo "xvfb_smoke: ok"
