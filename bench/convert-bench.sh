#!/usr/bin/env bash
# Times jorvane-convert against the reference command-line tools on the same files,
# side by side in one run:
#   encoding a 10-minute 44.1 kHz stereo WAV at 128 kbps against `lame -b 128`
#   (the same library at its default quality, which jorvane-convert also uses), and
#   decoding the 10-minute 128 kbps MP3 to WAV against `mpg123 -w`, and
#   encoding four such WAVs in one batch (`jorvane-convert --output-dir DIR A B C D`,
#   one job per core) against `lame -b 128` on them one after another.
# All outputs are compared byte for byte with the reference's (the whole MP3; the
# WAV's PCM data). Prints a table of median wall and CPU times and exits non-zero when
# a goal is missed or an output differs.
#
# Usage: bench/convert-bench.sh [RUNS]   (default 5 runs of each command)
# The reference tools are installed here, for the benchmark only.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-5}"
goal=1.05
# Decoding runs in two halves on the two cores, and writes through a thread of its own:
# a little more than half the time of libmpg123 alone, which is about 0.73 of `mpg123 -w`.
decode_goal=0.80
# Four files on two cores: at most a little more than half the time of one core.
batch_goal=0.55

source bench/install-missing.sh
install_missing lame mpg123 sox

cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target jorvane-convert >/dev/null
convert="$PWD/build/jorvane-convert"

work="$(mktemp -d "${TMPDIR:-/tmp}/jorvane-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "Making the test files (10 minutes, 44.1 kHz, stereo, 16-bit)..." >&2
# Two sweeping tones over pink noise, different in each channel: a signal the encoder
# has real work with, not silence.
sox -n -r 44100 -c 2 -b 16 input.wav synth 600 sine 100-3000 pinknoise \
    synth 600 sine mix 440-880 sine mix 660 vol 0.5
lame --quiet -b 128 input.wav input.mp3
# The batch: the same signal made different in each file.
cp input.wav batch1.wav
sox input.wav batch2.wav vol 0.8
sox input.wav batch3.wav reverse
sox input.wav batch4.wav remix 2 1
batch=(batch1.wav batch2.wav batch3.wav batch4.wav)
mkdir -p lame4 ours4
lame_one_by_one() {
    local wav
    for wav in "${batch[@]}"; do
        lame --quiet -b 128 "$wav" "lame4/${wav%.wav}.mp3" || return 1
    done
}

# Prints "wall cpu" in seconds for one run of the command.
timed() {
    local TIMEFORMAT='%R %U %S'
    local times
    times="$({ time "$@" >/dev/null 2>&1; } 2>&1)" || {
        echo "failed: $*" >&2
        return 1
    }
    awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$times"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

declare -A wall cpu
record() { # name wall cpu
    wall[$1]+="$2"$'\n'
    cpu[$1]+="$3"$'\n'
}

run_pair() { # round refName ourName -- ref command -- our command
    local round="$1" ref="$2" ours="$3"
    shift 4
    local refCmd=() ourCmd=()
    while [ "$1" != "--" ]; do refCmd+=("$1"); shift; done
    shift
    ourCmd=("$@")
    local first=("${refCmd[@]}") second=("${ourCmd[@]}") firstName="$ref" secondName="$ours"
    # Alternate the order so that neither side always runs on a warmer machine.
    if (( round % 2 )); then
        first=("${ourCmd[@]}"); second=("${refCmd[@]}"); firstName="$ours"; secondName="$ref"
    fi
    local t1 t2
    t1="$(timed "${first[@]}")" || return 1
    t2="$(timed "${second[@]}")" || return 1
    if [ "$round" -gt 0 ]; then
        record "$firstName" $t1
        record "$secondName" $t2
    fi
}

echo "Timing $runs runs of each command, after one warm-up run..." >&2
decode_ok=1
for round in $(seq 0 "$runs"); do
    run_pair "$round" lame_enc our_enc \
        -- lame --quiet -b 128 input.wav lame.mp3 \
        -- "$convert" input.wav ours.mp3 --bitrate 128
    if [ "$decode_ok" -eq 1 ]; then
        run_pair "$round" mpg123_dec our_dec \
            -- mpg123 -q -w mpg123.wav input.mp3 \
            -- "$convert" input.mp3 ours.wav || decode_ok=0
    fi
    run_pair "$round" lame_batch our_batch \
        -- lame_one_by_one \
        -- "$convert" --bitrate 128 --output-dir ours4 "${batch[@]}"
done

same_mp3="differs"
cmp -s lame.mp3 ours.mp3 && same_mp3="identical"
same_pcm="differs"
if [ "$decode_ok" -eq 1 ] && [ "$(soxi -r mpg123.wav)/$(soxi -c mpg123.wav)/$(soxi -b mpg123.wav)" = \
    "$(soxi -r ours.wav)/$(soxi -c ours.wav)/$(soxi -b ours.wav)" ]; then
    sox mpg123.wav -t raw mpg123.raw
    sox ours.wav -t raw ours.raw
    cmp -s mpg123.raw ours.raw && same_pcm="identical"
fi

same_batch="identical"
for wav in "${batch[@]}"; do
    cmp -s "lame4/${wav%.wav}.mp3" "ours4/${wav%.wav}.mp3" || same_batch="differs"
done

failed=0
row() { # label reference refName ourName outputVerdict [goal]
    local goal="${6:-$goal}"
    local rw ow rc oc ratio verdict
    if [ -z "${wall[$4]:-}" ]; then
        printf '| %s | %s | - | - | - | - | - | not run | - |\n' "$1" "$2"
        failed=1
        return
    fi
    rw="$(printf '%s' "${wall[$3]}" | median)"
    ow="$(printf '%s' "${wall[$4]}" | median)"
    rc="$(printf '%s' "${cpu[$3]}" | median)"
    oc="$(printf '%s' "${cpu[$4]}" | median)"
    ratio="$(awk -v a="$ow" -v b="$rw" 'BEGIN { printf "%.3f", a / b }')"
    verdict="met"
    if awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r > g) }'; then
        verdict="MISSED"
        failed=1
    fi
    [[ "$5" == *identical ]] || failed=1
    printf '| %s | %s | %s | %s | %s | %s | %s | %s (<= %s) | %s |\n' \
        "$1" "$2" "$rw" "$ow" "$rc" "$oc" "$ratio" "$verdict" "$goal" "$5"
}

echo
echo "Medians of $runs runs, seconds ($(nproc) cores, $(uname -m))"
echo
echo '| Work | Reference | Ref. wall | Jorvane wall | Ref. CPU | Jorvane CPU | Wall ratio | Goal | Output vs reference |'
echo '|---|---|---|---|---|---|---|---|---|'
row "Encode 10-min WAV at 128 kbps" "lame -b 128" lame_enc our_enc "MP3 $same_mp3"
row "Decode 10-min 128 kbps MP3 to WAV" "mpg123 -w" mpg123_dec our_dec "PCM $same_pcm" "$decode_goal"
row "Encode four 10-min WAVs in one batch" "lame -b 128, one after another" lame_batch our_batch \
    "4 MP3s $same_batch" "$batch_goal"
exit "$failed"
