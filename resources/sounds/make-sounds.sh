#!/bin/sh
# Makes the spoken built-in sounds: raw signed 16-bit little-endian mono
# PCM at 44100 Hz, each exactly as long as the resource table says.  Run
# by hand after changing a text (needs espeak-ng and sox, which neither
# the build nor the tests need); the .pcm files are committed, and the
# resource generator takes them in place of its tones.  The chimes,
# beeps, the drip and the logger sounds stay the generator's own tones.
set -eu
cd "$(dirname "$0")"

voice=${VOICE:-en-gb}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# speak NAME BYTES TEXT
speak() {
  name=$1 bytes=$2 text=$3
  samples=$((bytes / 2))
  # the fade-out ends the sound; the speech itself must end before it
  target=$(awk "BEGIN { printf \"%.4f\", $samples / 44100 * 0.92 }")

  espeak-ng -v "$voice" -s 165 -a 180 -w "$tmp/raw.wav" "$text"
  # mono, 44100 Hz, without the silence before and after the words
  sox -V1 "$tmp/raw.wav" "$tmp/words.wav" channels 1 rate 44100 \
    silence 1 0.005 0.3% reverse silence 1 0.005 0.3% reverse norm -1

  length=$(soxi -D "$tmp/words.wav")
  tempo=$(awk "BEGIN { t = $length / $target; printf \"%.4f\", (t > 1 ? t : 1) }")

  # a short fade at both ends; padded with silence to the exact length
  sox -V1 "$tmp/words.wav" -b 16 -e signed-integer -L -t raw "$name.pcm" \
    tempo -s "$tempo" pad 0 5 trim 0 "${samples}s" \
    fade t 0.004 "${samples}s" 0.02
  actual=$(stat -c %s "$name.pcm")
  if [ "$actual" -ne "$bytes" ]; then
    echo "$name: $actual bytes, not $bytes" >&2
    exit 1
  fi
}

speak IDR_WAV_OCLOCK_1 58804 "one o'clock"
speak IDR_WAV_OCLOCK_2 54048 "two o'clock"
speak IDR_WAV_OCLOCK_3 63360 "three o'clock"
speak IDR_WAV_OCLOCK_4 70832 "four o'clock"
speak IDR_WAV_OCLOCK_5 62640 "five o'clock"
speak IDR_WAV_OCLOCK_6 68180 "six o'clock"
speak IDR_WAV_OCLOCK_7 63920 "seven o'clock"
speak IDR_WAV_OCLOCK_8 60176 "eight o'clock"
speak IDR_WAV_OCLOCK_9 63688 "nine o'clock"
speak IDR_WAV_OCLOCK_10 60792 "ten o'clock"
speak IDR_WAV_OCLOCK_11 67008 "eleven o'clock"
speak IDR_WAV_OCLOCK_12 71252 "twelve o'clock"
speak IDR_WAV_ABOVE 43212 "above"
speak IDR_WAV_BELOW 46088 "below"
speak IDR_WAV_LEVEL 37128 "level"
speak IDR_WAV_AIRSPACE_NEAR 121304 "airspace near"
speak IDR_WAV_AIRSPACE_ABOVE 129364 "airspace above"
speak IDR_WAV_AIRSPACE_INSIDE 91388 "inside airspace"
