#!/usr/bin/env bash
# Live capture through a real sound server: a private PulseAudio server with a
# null sink "faxsink". The probe captures through the engine while it plays a
# synthetic fax and APT recording into that sink, either from the device
# "pulse" (PortAudio through ALSA's pulse plugin, the sink's monitor being the
# default source) or, given the monitor's description and name, from that
# source of the server itself while the default source is another sink's
# monitor, which hears nothing.
#   live_capture_test.sh <probe> [<source description> <source name>]
# Exit status 77 (skipped, reason printed) when the server cannot run here.
set -u
probe=$1
source_description=${2:-}
source_name=${3:-}
skip() { echo "SKIP: $*"; exit 77; }

command -v pulseaudio >/dev/null || skip "pulseaudio is not installed (scripts/setup installs it)"
command -v pactl >/dev/null && command -v paplay >/dev/null || skip "pulseaudio-utils is not installed"
[[ -e /usr/share/alsa/alsa.conf.d/50-pulseaudio.conf || -e /etc/alsa/conf.d/50-pulseaudio.conf ]] ||
  skip "the ALSA pulse plugin (libasound2-plugins) is not installed"

work=$(mktemp -d)
chmod 700 "$work"
unset PULSE_SERVER # a desktop session's server must not be used
export XDG_RUNTIME_DIR=$work
export PULSE_RUNTIME_PATH=$work/pulse
export HOME=$work # the server keeps its cookie and state under the home folder
cleanup() {
  pulseaudio --kill 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit -n \
  --load=module-native-protocol-unix --load="module-null-sink sink_name=faxsink sink_properties=device.description=FaxSink" \
  --load="module-null-sink sink_name=othersink sink_properties=device.description=OtherSink" --load=module-always-sink --log-target=file:"$work/pulse.log" 2>"$work/start.err" ||
  skip "the PulseAudio server does not start here: $(tail -n 3 "$work/start.err" "$work/pulse.log" 2>/dev/null | tr '\n' ' ')"
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || skip "the PulseAudio server does not answer"
if [[ -z $source_name ]]; then
  pactl set-default-sink faxsink && pactl set-default-source faxsink.monitor || exit 1
  "$probe" pulse faxsink "$work"
else
  pactl set-default-sink othersink && pactl set-default-source othersink.monitor || exit 1
  "$probe" "$source_description" faxsink "$work" "$source_name"
fi
