#!/usr/bin/env bash
# Draws every screen of the app into docs/screens: English, German, Japanese and Arabic, upright
# (390 x 844) and on its side (844 x 390), light and dark, against obs-sim on loopback; and the
# main screen of a tablet on its side with the health card beside the grid.
#   bash scripts/docs-screens.sh [BUILD_DIR] [OUT_DIR]
# Files are named <locale>-<portrait|landscape>-<light|dark>-<screen>.png.
set -euo pipefail
build=${1:-build/debug}
out=${2:-docs/screens}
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
for locale in en de ja ar; do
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
        night=0; [ "$theme" = dark ] && night=1
        printf '{"locale":"%s","theme":"%s","night_mode":%d,"info_shown":1,"rated":1,"SessionsCount":2,"server.ip":"127.0.0.1","server.port":"%s"}\n' \
          "$locale" "$theme" "$night" "$use" > "$prefs/preferences.json"
        jobs+=("$own\"$shot\" --prefs \"$prefs\" --size $size --scale 1 --out \"$out/$name.png\" ${steps[$screen]} >/dev/null 2>&1 || echo \"failed: $name\" >&2; [ -z \"\${own:-}\" ] || kill \$own")
      done
    done
  done
done
# A tablet on its side (1180 x 820) has room for the health card beside the grid: the main
# screen streaming, with the docked card, as <locale>-tablet-<light|dark>-health.png.
for locale in en de ja ar; do
  for theme in light dark; do
    name="$locale-tablet-$theme-health"
    prefs="$work/$name"
    mkdir -p "$prefs"
    use=$(free_port)
    night=0; [ "$theme" = dark ] && night=1
    printf '{"locale":"%s","theme":"%s","night_mode":%d,"info_shown":1,"rated":1,"SessionsCount":2,"server.ip":"127.0.0.1","server.port":"%s"}\n' \
      "$locale" "$theme" "$night" "$use" > "$prefs/preferences.json"
    jobs+=("\"$sim\" --port $use --quiet >/dev/null 2>&1 & own=\$!; sleep 0.3; \"$shot\" --prefs \"$prefs\" --size 1180x820 --scale 1 --out \"$out/$name.png\" --call '/Connect/Dialog ConnectPopup.OnConnectClick' --wait 1500 --tapon $grid/StreamButton --wait 2300 >/dev/null 2>&1 || echo \"failed: $name\" >&2; kill \$own")
  done
done

printf '%s\n' "${jobs[@]}" | xargs -d '\n' -P 4 -I{} bash -c '{}'
echo "wrote $(ls "$out"/{en,de,ja,ar}-*.png 2>/dev/null | wc -l) pictures to $out" >&2
