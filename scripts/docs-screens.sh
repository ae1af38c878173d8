#!/usr/bin/env bash
# Draws every screen of the app into docs/screens: English, German, Japanese and Arabic, upright
# (390 x 844) and on its side (844 x 390), light and dark, against obs-sim on loopback; and the
# main screen of a tablet on its side with the health card beside the grid; and the 2x pictures
# of special states (studio controls, a password refused, saved connections, a reconnect
# countdown, the mixer on 5.x, ...; docs/screens/README.md lists them), plus the compositor's
# picture of the window under weston when weston is installed.
#   bash scripts/docs-screens.sh [BUILD_DIR] [OUT_DIR] [all|locales|special]
# Files are named <locale>-<portrait|landscape>-<light|dark>-<screen>.png; the special ones by
# what they show. Every connection goes to 127.0.0.1.
set -euo pipefail
build=${1:-build/debug}
out=${2:-docs/screens}
set_=${3:-all}
export TALLY_LOOPBACK_ONLY=1
shot="$build/tools/screenshot/screenshot"
sim="$build/tools/obs-sim/obs-sim"
[ -x "$shot" ] && [ -x "$sim" ] || { echo "build $build first (targets screenshot, obs-sim)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
port=$(free_port)
closed=$(free_port)  # nothing listens there: the connection is refused
"$sim" --port "$port" --quiet >/dev/null 2>&1 &
simpid=$!
trap 'kill $simpid 2>/dev/null; rm -rf "$work"' EXIT
sleep 0.3

# settled_prefs DIR LOCALE THEME PORT: a preference file past the first runs, night mode as the
# theme says, the connect dialog filled in for 127.0.0.1:PORT.
settled_prefs() {
  local night=0; [ "$3" = dark ] && night=1
  printf '{"locale":"%s","theme":"%s","night_mode":%d,"info_shown":1,"rated":1,"SessionsCount":2,"server.ip":"127.0.0.1","server.port":"%s"}\n' \
    "$2" "$3" "$night" "$4" > "$1/preferences.json"
}

grid=/Main/Safe/Grid/ButtonsPanel
declare -A steps=(
  [connect]=""
  [live]="--call '/Connect/Dialog ConnectPopup.OnConnectClick' --wait 1500 --tapon $grid/StreamButton --tapon $grid/RecordButton --tapon $grid/MicButton --wait 2300"
  [error]="--call '/Connect/Dialog ConnectPopup.OnConnectClick' --wait 700 --frames 20"
  [howto]="--hide /Connect --show /HowTo --frames 10"
  [connections]="--hide /Connect --show /Connections --frames 10"
  [health]="--call '/Connect/Dialog ConnectPopup.OnConnectClick' --wait 1500 --tapon $grid/StreamButton --wait 2300 --show /Health --frames 10"
  [mixer]="--call '/Connect/Dialog ConnectPopup.OnConnectClick' --wait 1500 --show /Mixer --wait 600"
  [preview]="--call '/Connect/Dialog ConnectPopup.OnConnectClick' --wait 1500 --show /Preview --wait 1200"
  [settings]="--hide /Connect --show /Settings --frames 10"
  [customize]="--hide /Connect --call '/Editor/Customize CustomizeButtonsScreen.Show' --frames 10"
  [select]="--hide /Connect --call '/Editor/Customize CustomizeButtonsScreen.Show' --frames 5 --tapon /Editor/Customize/Grid/SceneButton --frames 10"
  [diagnostics]="--hide /Connect --show /Diagnostics --frames 10"
  [info]="--hide /Connect --call '/Popups MarketingPopupsController.ShowInfo' --call '/Popups/Info InfoPopupDialog.ShowStep 2' --frames 10"
  [rate]="--hide /Connect --call '/Popups MarketingPopupsController.ShowInfo' --hide /Popups/Info --show /Popups/Rate --frames 2 --call '/Popups/Rate/Panel/Stars/Star4 ToggleButton.OnClick' --frames 10"
)

jobs=()
[ "$set_" = special ] || for locale in en de ja ar; do
  for theme in light dark; do
    for size in 390x844 844x390; do
      orientation=portrait; [ "$size" = 844x390 ] && orientation=landscape
      for screen in "${!steps[@]}"; do
        name="$locale-$orientation-$theme-$screen"
        prefs="$work/$name"
        mkdir -p "$prefs"
        use=$port; [ "$screen" = error ] && use=$closed
        # A live picture starts streaming, recording and mutes: it needs an OBS of its own.
        own=""
        if [ "$screen" = live ] || [ "$screen" = health ] || [ "$screen" = mixer ] || [ "$screen" = preview ]; then
          use=$(free_port)
          own="\"$sim\" --port $use --quiet >/dev/null 2>&1 & own=\$!; sleep 0.3; "
        fi
        settled_prefs "$prefs" "$locale" "$theme" "$use"
        jobs+=("$own\"$shot\" --prefs \"$prefs\" --size $size --scale 1 --out \"$out/$name.png\" ${steps[$screen]} >/dev/null 2>&1 || echo \"failed: $name\" >&2; [ -z \"\${own:-}\" ] || kill \$own")
      done
    done
  done
done
# A tablet on its side (1180 x 820) has room for the health card beside the grid: the main
# screen streaming, with the docked card, as <locale>-tablet-<light|dark>-health.png.
[ "$set_" = special ] || for locale in en de ja ar; do
  for theme in light dark; do
    name="$locale-tablet-$theme-health"
    prefs="$work/$name"
    mkdir -p "$prefs"
    use=$(free_port)
    settled_prefs "$prefs" "$locale" "$theme" "$use"
    jobs+=("\"$sim\" --port $use --quiet >/dev/null 2>&1 & own=\$!; sleep 0.3; \"$shot\" --prefs \"$prefs\" --size 1180x820 --scale 1 --out \"$out/$name.png\" --call '/Connect/Dialog ConnectPopup.OnConnectClick' --wait 1500 --tapon $grid/StreamButton --wait 2300 >/dev/null 2>&1 || echo \"failed: $name\" >&2; kill \$own")
  done
done

# The 2x pictures of special states (390 x 844, or 844 x 390 where the name says "land").
# special NAME SIZE LOCALE THEME SIM [STEPS [KILL_AFTER [KEY VALUE]...]]
#   SIM: obs-sim's options ("" for a plain 4.x one), or "-" for none (the connection is refused).
#   KILL_AFTER: seconds after which the OBS goes away ("" for never).
#   KEY VALUE: more preferences (a text, or a number when it is one).
write_prefs() {  # DIR LOCALE THEME PORT [KEY VALUE]...
  python3 - "$@" <<'EOF'
import json, os, sys
folder, locale, theme, port, *more = sys.argv[1:]
prefs = {"locale": locale, "theme": theme, "night_mode": int(theme == "dark"), "info_shown": 1,
         "rated": 1, "SessionsCount": 2, "server.ip": "127.0.0.1", "server.port": port}
for key, value in zip(more[::2], more[1::2]):
    prefs[key] = int(value) if value.isdigit() else value
os.makedirs(folder, exist_ok=True)
with open(os.path.join(folder, "preferences.json"), "w") as f:
    json.dump(prefs, f)
EOF
}
special() {
  local name=$1 size=$2 locale=$3 theme=$4 simopts=$5 how=${6:-} kill=${7:-}
  shift 7 2>/dev/null || shift $#
  local prefs="$work/special-$name" use job=""
  if [ "$simopts" = - ]; then
    use=$closed
  else
    use=$(free_port)
    job="\"$sim\" --port $use --quiet $simopts >/dev/null 2>&1 & own=\$!; sleep 0.3; "
    [ -z "$kill" ] || job+="(sleep $kill; kill \$own) & "
  fi
  write_prefs "$prefs" "$locale" "$theme" "$use" "$@"
  job+="\"$shot\" --prefs \"$prefs\" --size $size --scale 2 --out \"$out/$name.png\" $how >/dev/null 2>&1 || echo \"failed: $name\" >&2; [ -z \"\${own:-}\" ] || kill \$own 2>/dev/null; true"
  jobs+=("$job")
}
connect="--call '/Connect/Dialog ConnectPopup.OnConnectClick' --wait 1500"
live="$connect --tapon $grid/StreamButton --tapon $grid/RecordButton --tapon $grid/MicButton --wait 2300"
# Studio controls: recording paused, the replay buffer on and a replay saved, the virtual camera
# on, studio mode with "Scene 2" in the preview, and two source-visibility buttons.
studio='{"Buttons":[{"Action":2,"Index":0},{"Action":6,"Index":0},{"Action":7,"Index":0},{"Action":8,"Index":0},{"Action":9,"Index":0},{"Action":10,"Index":0},{"Action":11,"Index":0},{"Action":12,"Index":0,"Scene":"Scene 1","Source":"Camera"},{"Action":5,"Index":0},{"Action":5,"Index":1},{"Action":5,"Index":2},{"Action":12,"Index":0,"Scene":"Scene 1","Source":"Logo"}]}'
# "Scene 2" is the first cell of the last row on 390 x 844 (the second scene cell: --tapon finds
# the first).
scene2="--tap 69,595"
studiosteps="$connect --tapon $grid/RecordButton --wait 2300 --tapon $grid/PauseRecordButton --tapon $grid/ReplayBufferButton --wait 300 --tapon $grid/SaveReplayButton --tapon $grid/VirtualCamButton --tapon $grid/StudioModeButton --wait 400 $scene2 --wait 800"
# The mixer on 390 x 844: the second input's fader dragged down to about half, the third input
# muted (its mute button).
mixerdrag="--down 315,190 --move 280,190 --move 240,190 --move 200,190 --up 200,190 --frames 5 --tap 354,237"
customize="--call '/Editor/Customize CustomizeButtonsScreen.Show' --frames 5"
pick="$connect $customize --tapon /Editor/Customize/Grid/SceneButton --frames 5 --tapon /Editor/SelectButton/Grid/SourceVisibilityButton --wait 500"
saved='[{"name":"Studio PC","ip":"127.0.0.1","port":"4455"},{"name":"Streaming laptop","ip":"127.0.0.1","port":"4444"},{"name":"Church hall","ip":"127.0.0.1","port":"4456"},{"name":"Rehearsal room","ip":"127.0.0.1","port":"4457"},{"name":"127.0.0.1","ip":"127.0.0.1","port":"4460"}]'
info="--hide /Connect --call '/Popups MarketingPopupsController.ShowInfo'"
password="--tapon /Connect/Dialog/Password --type"
if [ "$set_" != locales ]; then
  for theme in dark light; do
    special "live-$theme" 390x844 en $theme "" "$live"
    special "studio-$theme" 390x844 en $theme "" "$studiosteps" "" layout.custom "$studio"
    special "error-$theme" 390x844 en $theme - "$connect --frames 20"
    special "settings-$theme" 390x844 en $theme - "--hide /Connect --show /Settings --frames 10"
    special "preview-$theme" 390x844 en $theme "" "$connect --show /Preview --wait 1200"
    special "health-$theme" 390x844 en $theme "--protocol 5 --streaming --drop-percent 3" "$connect --wait 6000 --tapon /Main/Safe/Status/HealthButton --frames 10"
    special "mixer-$theme" 390x844 en $theme "--protocol 5" "$connect --show /Mixer --wait 600 $mixerdrag --wait 600"
    special "rate3-$theme" 390x844 en $theme - "$info --hide /Popups/Info --show /Popups/Rate --frames 2 --call '/Popups/Rate/Panel/Stars/Star3 ToggleButton.OnClick' --frames 10"
    for step in 1 2 3; do
      special "info$step-$theme" 390x844 en $theme - "$info --call '/Popups/Info InfoPopupDialog.ShowStep $step' --frames 10"
    done
  done
  special land-live-light 844x390 en light "" "$live"
  special connect-dark 390x844 en dark - "--frames 10"
  special connect-password 390x844 en dark - "$password hunter2 --frames 10"
  special error-password-light 390x844 en light "--protocol 5 --password secret" "$password wrong --tapon /Connect/Dialog/ConnectButton --wait 1500 --frames 20"
  special error-password-de-dark 390x844 de dark "--protocol 5 --password secret" "$connect --frames 20"
  special customize-dark 390x844 en dark - "--hide /Connect $customize --frames 5"
  special select-dark 390x844 en dark - "--hide /Connect $customize --tapon /Editor/Customize/Grid/SceneButton --frames 10"
  special pick-scene-dark 390x844 en dark "" "$pick"
  special pick-source-dark 390x844 en dark "" "$pick --tapon /Editor/SourcePick/Grid/SceneButton --wait 500"
  special diag-sweep 390x844 en dark - "--hide /Connect --show /Diagnostics --frames 5 --tapon /Diagnostics/Tools/Sweep/Start --frames 3"
  special connect-saved-dark 390x844 en dark - "--tapon /Connect/Dialog/Saved --frames 10" "" server.saved "$saved"
  special connect-saved-land-dark 844x390 en dark - "--tapon /Connect/Dialog/Saved --frames 10" "" server.saved "$saved"
  # Reconnecting on: connected, then the OBS goes away; the dialog counts down to the next try.
  special reconnect-light 390x844 en light "" "$connect --wait 5000" 2.5 connect.reconnect 1
fi

printf '%s\n' "${jobs[@]}" | xargs -d '\n' -P 4 -I{} bash -c '{}'
# The app's own window under a headless weston, connected to obs-sim: the compositor's picture.
if [ "$set_" != locales ]; then
  if command -v weston >/dev/null; then
    bash "$(dirname "${BASH_SOURCE[0]}")/wayland-test.sh" "$build" "$out/wayland-weston.png" >/dev/null 2>&1 ||
      echo "failed: wayland-weston (bash scripts/wayland-test.sh $build tells why)" >&2
  else
    echo "no weston: wayland-weston.png left as it was" >&2
  fi
fi
echo "wrote $(ls "$out"/*.png 2>/dev/null | wc -l) pictures to $out" >&2
