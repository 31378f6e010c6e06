#!/usr/bin/env bash
# The maintainers' forged_user_files leaves a player's files alone: run with HOME a folder of its
# own and neither VESK_DATA_HOME nor XDG_DATA_HOME set, and a player's files in that home's user
# folder,
#   - --help prints how to use it on standard output and ends with status 0; no argument, an
#     argument it does not know (a bare folder name too) or an option without its folder print it on
#     standard error and end with another status; a folder that does not exist is refused; none of
#     these writes anything, anywhere under HOME or in the working folder;
#   - given a user folder and a seed folder, it writes the sealed player files and their seeds there
#     and nowhere else, keeps a file already in a place aside (".bad" added, or the first free
#     ".bad.N", no earlier copy replaced), names on standard output exactly what it wrote and
#     ends with status 0; run again, it finds the same bytes there and keeps nothing more aside;
#   - with every ".bad" name taken it leaves the file in place, says so and ends with status 1.
set -u
tool="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  for f in out err; do [ -s "$work/$f" ] && { echo "--- standard $f"; cat "$work/$f"; }; done
  exit 1
}
command -v python3 >/dev/null || { echo "python3 is missing (tools/setup.sh installs it)"; exit 77; }

product=VeskDiruzuri
home="$work/home"
player="$home/.local/share/Morvane studios/$product/1.47"
mkdir -p "$player" "$work/cwd/seeds" "$work/tmp"
printf "the player's own high scores" >"$player/$product.hst"
printf "the player's own profiles" >"$player/$product.pro"

# Everything under HOME, the working folder and the temporary folder, with each file's contents.
snapshot() {
  (cd "$work" && find home cwd tmp -printf '%p %y %s\n' | sort && find home cwd tmp -type f -exec md5sum {} + | sort)
}
# run ARGUMENT...: the tool with HOME of its own, standard output and error in out and err.
run() {
  (cd "$work/cwd" && env -u VESK_DATA_HOME -u XDG_DATA_HOME HOME="$home" TMPDIR="$work/tmp" "$tool" "$@" \
    >"$work/out" 2>"$work/err")
  status=$?
}

before=$(snapshot)
# case: arguments | status wanted (0, or any other) | where the usage goes
while IFS='|' read -r arguments wanted stream; do
  eval "set -- $arguments"
  run "$@"
  what="'$arguments'"
  if [ "$wanted" = 0 ]; then
    [ "$status" -eq 0 ] || fail "$what ended with status $status"
  else
    [ "$status" -ne 0 ] || fail "$what ended with status 0"
  fi
  case "$stream" in
    out) grep -q "^Usage: forged_user_files" "$work/out" || fail "$what printed no usage on standard output"
         [ ! -s "$work/err" ] || fail "$what wrote to standard error" ;;
    err) grep -q "^Usage: forged_user_files" "$work/err" || fail "$what printed no usage on standard error"
         [ ! -s "$work/out" ] || fail "$what wrote to standard output" ;;
    none) grep -q "$work/absent" "$work/err" || fail "$what did not name the missing folder"
          [ ! -s "$work/out" ] || fail "$what wrote to standard output" ;;
  esac
  [ "$(snapshot)" = "$before" ] || fail "$what wrote files: $(diff <(echo "$before") <(snapshot))"
done <<'CASES'
--help|0|out
|1|err
--frobnicate|1|err
seeds|1|err
--seeds|1|err
--user-folder|1|err
--help --user-folder seeds|0|out
--seeds seeds --user-folder|1|err
--user-folder "$work/absent"|1|none
--seeds seeds --user-folder "$work/absent"|1|none
CASES

# Given folders: the files written there, an older file kept aside beside an earlier copy.
user="$work/given/user"
seeds="$work/given/seeds"
mkdir -p "$user" "$seeds"
printf "scores of the run before" >"$user/$product.hst"
printf "an earlier copy" >"$user/$product.hst.bad"
run --user-folder "$user" --seeds "$seeds"
[ "$status" -eq 0 ] || fail "writing into given folders ended with status $status"
[ "$(cat "$user/$product.hst.bad")" = "an earlier copy" ] || fail "the earlier copy was replaced"
[ "$(cat "$user/$product.hst.bad.1")" = "scores of the run before" ] || fail "the old .hst was not kept aside as .hst.bad.1"
expected="kept $user/$product.hst as $user/$product.hst.bad.1
wrote $user/$product.hst
wrote $user/$product.pro
wrote $seeds/hst-forged.bin
wrote $seeds/pro-forged.bin"
[ "$(cat "$work/out")" = "$expected" ] || fail "standard output does not say what was written"
[ "$(cd "$work/given" && find . -type f | sort)" = "$(printf '%s\n' ./seeds/hst-forged.bin ./seeds/pro-forged.bin \
  ./user/$product.hst ./user/$product.hst.bad ./user/$product.hst.bad.1 ./user/$product.pro)" ] ||
  fail "other files than those said were written: $(cd "$work/given" && find . | sort)"
[ "$(snapshot)" = "$before" ] || fail "files were written outside the given folders"
# Each player file sealed as the game seals it (MD5 of the key, little-endian, and the body; the
# key h = h * 33 + c over the file name and the version), each seed its mode byte and the body.
python3 - "$user" "$seeds" "$product" <<'PY' || fail "the files written are not sealed player files and their seeds"
import hashlib, struct, sys, zlib
user, seeds, product = sys.argv[1:]
for extension, mode, seed, size in (("hst", 6, "hst-forged.bin", 3120), ("pro", 7, "pro-forged.bin", 18484)):
    name = f"{product}.{extension}"
    image = open(f"{user}/{name}", "rb").read()
    key = 0
    for c in name + "1.47":
        key = (key * 33 + ord(c)) & 0xFFFFFFFF
    body = image[64:]
    assert image[:32].split(b"\0")[0] == product.encode(), name
    assert image[48:64] == hashlib.md5(struct.pack("<I", key) + body).digest(), name
    assert struct.unpack_from("<I", body)[0] == size == len(zlib.decompress(body[4:])), name
    assert open(f"{seeds}/{seed}", "rb").read() == bytes([mode]) + body, seed
PY

# Run again: the same bytes are there, nothing more is kept aside.
run --user-folder "$user" --seeds "$seeds"
[ "$status" -eq 0 ] || fail "writing the same files again ended with status $status"
[ "$(cd "$work/given" && find . -type f | wc -l)" -eq 6 ] || fail "the same bytes were kept aside again"
grep -q "^unchanged $user/$product.hst$" "$work/out" || fail "the unchanged file is not said"

# Every ".bad" name taken: the file stays, and nothing claims it was written.
full="$work/given/full"
mkdir -p "$full"
printf "scores kept in place" >"$full/$product.hst"
for n in "" .1 .2 .3 .4 .5 .6 .7 .8 .9; do printf "copy%s" "$n" >"$full/$product.hst.bad$n"; done
run --user-folder "$full"
[ "$status" -eq 1 ] || fail "with every .bad name taken the status is $status"
[ "$(cat "$full/$product.hst")" = "scores kept in place" ] || fail "the file was replaced with every .bad name taken"
grep -q "$full/$product.hst.bad.9" "$work/err" || fail "standard error does not say that every .bad name is taken"
! grep -q "wrote $full/$product.hst$" "$work/out" || fail "standard output claims the file it did not write"
[ "$(snapshot)" = "$before" ] || fail "files were written outside the given folder"
echo "PASS"
