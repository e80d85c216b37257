#!/usr/bin/env bash
# Writes the seed files of fuzz/corpus/ that authors' tools make: images (ImageMagick), sounds
# (sox, oggenc, opusenc, flac, lame), movies (ffmpeg), zip files (Info-ZIP), and the game's data
# files, saves and archives (tools/gamebuild of the release build in build/). Each seed is a
# small valid input of one form its target reads; the targets that read a part of a file (a
# selector byte first, or a record without its file's head) get that part cut out here.
# The corpus in git is what the fuzz runs start from: run this only to remake the tool-made
# seeds (after a tool changed what it writes), then review and commit the difference.
#
#   fuzz/make_seeds.sh [output folder, default fuzz/corpus]
#
# Needs imagemagick, sox, ffmpeg, vorbis-tools, opus-tools, flac, id3v2, lame, zip, python3 and a
# release build with tools/gamebuild.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/fuzz/corpus"}
gamebuild=${GAMEBUILD:-"$root/build/tools/gamebuild/gamebuild"}
convert=/usr/bin/convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

corpus() { mkdir -p "$out/$1" && echo "$out/$1"; }

# --- Images: every colour form and compression the decoders take, 12x10 pixels so that rows
# are not a multiple of 4 bytes.
images=$(corpus fuzz_image_decode)
bmp=$(corpus fuzz_bmp)
$convert -size 12x10 gradient:red-blue "$work/rgb.png"
$convert -size 12x10 gradient:red-blue -alpha set -channel A -evaluate set 50% "$work/rgba.png"
im() { $convert "$work/$1" "${@:3}" "$2"; }
im rgb.png "$images/rgb8.png"
im rgb.png "PNG8:$images/palette.png"
im rgb.png "$images/grey.png" -colorspace Gray
im rgba.png "$images/grey_alpha.png" -colorspace Gray -define png:color-type=4
im rgba.png "$images/rgba.png"
im rgb.png "$images/interlaced.png" -interlace PNG
im rgb.png "$images/rgb16.png" -depth 16
im rgb.png "PNG8:$images/palette_trns.png" -transparent red
im rgb.png "$images/bilevel.png" -monochrome
im rgb.png "$images/baseline.jpg" -quality 60
im rgb.png "$images/progressive.jpg" -interlace JPEG -quality 60
im rgb.png "$images/grey.jpg" -colorspace Gray -quality 60
im rgb.png "$images/yuv444.jpg" -sampling-factor 1x1 -quality 60
im rgb.png "$images/cmyk.jpg" -colorspace CMYK -quality 60
im rgb.png "$images/plain.tif" -compress None
im rgb.png "$images/lzw.tif" -compress LZW
im rgb.png "$images/packbits.tif" -compress RLE
im rgb.png "$images/deflate.tif" -compress Zip
im rgb.png "$images/palette.tif" -type Palette -compress None
im rgba.png "$images/rgba.tif" -compress LZW
im rgb.png "$images/grey.tif" -colorspace Gray -compress None
for target in "$images" "$bmp"; do
    im rgb.png "BMP3:$target/rgb24.bmp"
    im rgb.png "BMP3:$target/palette8.bmp" -type Palette
    im rgb.png "BMP3:$target/rle8.bmp" -type Palette -compress RLE
    im rgb.png "BMP3:$target/palette4.bmp" -colors 16 -type Palette
    im rgb.png "BMP3:$target/bilevel.bmp" -monochrome
    im rgba.png "BMP:$target/rgba32_v5.bmp"
    im rgb.png "BMP:$target/rgb16.bmp" -define bmp:subtype=RGB565
    im rgb.png "BMP2:$target/os2.bmp" -type Palette
done

# --- Sounds: a twentieth of a second of a tone, in every form the decoders take.
sounds=$(corpus fuzz_sound_decoders)
wavs=$(corpus fuzz_wav_reader)
loops=$(corpus fuzz_loop_tags)
sox -n -r 8000 -c 1 -b 16 "$work/tone.wav" synth 0.05 sine 440
sox -n -r 8000 -c 2 -b 16 "$work/stereo.wav" synth 0.05 sine 440 sine 660
for target in "$sounds" "$wavs"; do
    p=$([[ $target == "$sounds" ]] && echo seed_ || true)
    sox "$work/tone.wav" -e unsigned -b 8 "$target/${p}u8.wav"
    sox "$work/stereo.wav" -e signed -b 16 "$target/${p}s16_stereo.wav"
    sox "$work/tone.wav" -e signed -b 24 "$target/${p}s24.wav"
    sox "$work/tone.wav" -e signed -b 32 "$target/${p}s32.wav"
    sox "$work/tone.wav" -e floating-point -b 32 "$target/${p}float32.wav"
    sox "$work/tone.wav" -e ima-adpcm "$target/${p}ima_adpcm.wav"
    sox "$work/stereo.wav" -e ms-adpcm "$target/${p}ms_adpcm_stereo.wav"
    sox "$work/tone.wav" -e a-law "$target/${p}alaw.wav"
    sox "$work/tone.wav" -b 16 "$target/${p}tone.aiff"
    sox "$work/tone.wav" -b 16 "$target/${p}tone.au"
    sox "$work/tone.wav" -b 16 "$target/${p}tone.flac"
done
oggenc -Q -q 0 -c LOOPSTART=100 -c LOOPLENGTH=200 -o "$work/tone.ogg" "$work/tone.wav"
oggenc -Q -q 0 -o "$work/stereo.ogg" "$work/stereo.wav"
opusenc --quiet --bitrate 16 --comment LOOPSTART=48 --comment LOOPLENGTH=960 \
    "$work/tone.wav" "$work/tone.opus"
opusenc --quiet --bitrate 16 "$work/stereo.wav" "$work/stereo.opus"
lame --quiet -b 32 "$work/tone.wav" "$work/tone.mp3"
lame --quiet -b 32 --id3v2-only --tc "LOOPSTART=10" "$work/stereo.wav" "$work/stereo_id3.mp3"
cp "$work/tone.ogg" "$sounds/seed_vorbis_mono.ogg"
cp "$work/stereo.ogg" "$sounds/seed_vorbis_stereo.ogg"
cat "$work/tone.ogg" "$work/stereo.ogg" >"$sounds/seed_vorbis_chained.ogg"
cp "$work/tone.opus" "$sounds/seed_opus_mono.opus"
cp "$work/stereo.opus" "$sounds/seed_opus_stereo.opus"
cat "$work/tone.opus" "$work/stereo.opus" >"$sounds/seed_opus_chained.opus"
cp "$work/tone.mp3" "$sounds/seed_tone.mp3"
cp "$work/stereo_id3.mp3" "$sounds/seed_stereo_id3.mp3"
# Links of other rates and layouts, a Vorbis and an Opus file joined, a FLAC file behind the
# id3v2 tool's tag.
sox -n -r 16000 -c 2 -b 16 "$work/stereo16k.wav" synth 0.05 sine 500 sine 700
oggenc -Q -q 0 -o "$work/stereo16k.ogg" "$work/stereo16k.wav"
cat "$work/tone.ogg" "$work/stereo16k.ogg" >"$sounds/seed_vorbis_chained_rate_layout.ogg"
cat "$work/tone.ogg" "$work/tone.opus" >"$sounds/seed_vorbis_then_opus.ogg"
cp "$sounds/seed_tone.flac" "$work/tagged.flac"
id3v2 -t "Tone" -a "Seeds" "$work/tagged.flac" >/dev/null
cp "$work/tagged.flac" "$sounds/seed_flac_id3.flac"
# Pages the decoders are not shown: a header group of many streams no codec plays (after the
# first page), and a page of another stream after the last link.
python3 - "$work/tone.opus" "$work/tone.ogg" "$sounds" <<'EOF'
import struct, sys
def crc(data):
    value = 0
    for byte in data:
        value ^= byte << 24
        for _ in range(8):
            value = ((value << 1) ^ 0x04C11DB7 if value & 0x80000000 else value << 1) & 0xFFFFFFFF
    return value
def page(flags, serial, sequence, body):
    raw = b"OggS" + struct.pack("<BBqIII", 0, flags, 0, serial, sequence, 0)
    raw += bytes([1, len(body)]) + body
    return raw[:22] + struct.pack("<I", crc(raw)) + raw[26:]
def first_page_end(data):
    segments = data[26]
    return 27 + segments + sum(data[27:27 + segments])
opus, vorbis, out = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(), sys.argv[3]
cut = first_page_end(opus)
junk = b"".join(page(2, 0x40000000 + i, 0, b"B") for i in range(40))
open(out + "/seed_opus_junk_streams.opus", "wb").write(opus[:cut] + junk + opus[cut:])
open(out + "/seed_vorbis_stray_page.ogg", "wb").write(vorbis + vorbis + page(0, 424242, 3, b"S"))
EOF
sox -n -r 8000 -c 6 -b 16 "$work/six.wav" synth 0.02 sine 440
cp "$work/six.wav" "$sounds/seed_six_channels.wav"
# A MIDI file of each form: one track (form 0) and two tracks (form 1) with a tempo change.
python3 - "$sounds" <<'EOF'
import struct, sys
def track(events):
    return b"MTrk" + struct.pack(">I", len(events)) + events
notes = bytes([0, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0, 0xFF, 0x2F, 0])
tempo = bytes([0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0x60, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90,
               0, 0xFF, 0x2F, 0])
running = bytes([0, 0xC0, 5, 0, 0x90, 64, 90, 0x30, 64, 0, 0x81, 0x00, 0xB0, 7, 100,
                 0, 0xE0, 0, 0x40, 0, 0xF0, 2, 0x7E, 0xF7, 0, 0xFF, 0x2F, 0])
out = sys.argv[1]
open(out + "/seed_form0.mid", "wb").write(
    b"MThd" + struct.pack(">IHHH", 6, 0, 1, 96) + track(notes))
open(out + "/seed_form1.mid", "wb").write(
    b"MThd" + struct.pack(">IHHH", 6, 1, 2, 480) + track(tempo) + track(running))
EOF
# Loop tags are looked for in any container's first bytes.
cp "$work/tone.ogg" "$loops/vorbis_tags.ogg"
head -c 1000 "$work/tone.opus" >"$loops/opus_tags.opus"
head -c 600 "$work/stereo_id3.mp3" >"$loops/id3_tag.mp3"
printf 'LOOPSTART=44100\0LOOPLENGTH=88200\0' >"$loops/plain_tags.bin"
printf 'xxLOOPLENGTH=99999999999999LOOPSTART=7' >"$loops/large_value.bin"

# --- Movies: three frames with a tone, in each container and codec the player meets.
movies=$(corpus fuzz_movie)
mv_in=(-v error -f lavfi -i testsrc=size=32x24:rate=10 -f lavfi -i sine=frequency=440:sample_rate=8000
    -t 0.3 -shortest)
ffmpeg "${mv_in[@]}" -c:v libtheora -q:v 2 -c:a libvorbis -ac 1 "$movies/theora_vorbis.ogv"
ffmpeg "${mv_in[@]}" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -b:a 16k \
    "$movies/h264_aac.mp4"
ffmpeg "${mv_in[@]}" -c:v mpeg4 -q:v 10 -c:a pcm_s16le "$movies/mpeg4_pcm.avi"
ffmpeg "${mv_in[@]}" -c:v mjpeg -q:v 20 -an "$movies/mjpeg.avi"
ffmpeg "${mv_in[@]}" -c:v mpeg1video -r 25 -q:v 10 -c:a mp2 -b:a 32k -ar 32000 "$movies/mpeg1.mpg"
ffmpeg "${mv_in[@]}" -c:v libvpx -b:v 50k -c:a libopus -b:a 16k -ar 48000 "$movies/vp8_opus.webm"

# --- Zip files: stored and deflated entries, folders, and names the unpacking check must hold
# inside the folder.
zips=$(corpus fuzz_zip_names)
mkdir -p "$work/zip/folder/inner"
printf 'hello\n' >"$work/zip/a.txt"
head -c 3000 /dev/zero | tr '\0' 'x' >"$work/zip/folder/inner/b.dat"
(cd "$work/zip" && zip -q -X -r "$zips/deflated.zip" . && zip -q -X -0 -r "$zips/stored.zip" .)
python3 - "$zips" <<'EOF'
import sys, zipfile
out = sys.argv[1]
with zipfile.ZipFile(out + "/hostile_names.zip", "w", zipfile.ZIP_DEFLATED) as z:
    for name in ["../up.txt", "/abs.txt", "C:\\win.txt", "a/./b/../../c.txt", "dir/", "ok.txt"]:
        z.writestr(name, "x")
names = ["a/b/../c.txt", "..\\..\\x", "C:/x", "./a//b/", "\u00e9t\u00e9/\u65e5\u672c.txt"]
for index, name in enumerate(names):
    open(out + "/name_%d.txt" % index, "wb").write(name.encode())
EOF

# --- Game data files, saves and archives, written by tools/gamebuild from small descriptions.
# Each is made in UTF-8 and in the code page, and in each container form where the file has one.
python3 "$root/fuzz/make_data_seeds.py" "$gamebuild" "$out" "$work/games"

echo "Seeds written under $out"
