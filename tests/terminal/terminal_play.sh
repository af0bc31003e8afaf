#!/usr/bin/env bash
# Plays the terminal game under tmux as a player would: sits down at table 1,
# checks or calls to a showdown, leaves, and reads every step off the screen.
set -euo pipefail
# The screen holds suits and box lines: read it as UTF-8 whatever the caller uses.
export LC_ALL=C.UTF-8
game="$1"
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }
data="$(mktemp -d)"
socket="lumi-terminal-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

screen() { tmux -L "$socket" capture-pane -p -t play; }
press() { tmux -L "$socket" send-keys -t play "$@"; }
# Waits up to $2 seconds for the screen to show $1.
wait_for() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    screen | grep -qF -- "$1" && return 0
    sleep 0.2
  done
  echo "never saw \"$1\"; the screen was:" >&2
  screen >&2
  return 1
}

tmux -L "$socket" new-session -d -s play -x 100 -y 30 \
  "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER TERM=xterm-256color '$game' --data-dir '$data' --pref prefs_animation=2 --set ads.local.ad_seconds=2 --set ads.local.load_seconds=0; sleep 600"
wait_for "Enter or 0-7 sit down" 20
wait_for "7  Table 7" 1
# A new player's bankroll, and the table's buy-in taken from it.
wait_for "Bankroll: 1000 chips" 1

# Too small a terminal says what it needs, and the table comes back.
tmux -L "$socket" resize-window -t play -x 70 -y 20
wait_for "The table needs a terminal of at least 80 × 24." 5
tmux -L "$socket" resize-window -t play -x 100 -y 30
wait_for "Enter or 0-7 sit down" 5

press 1
wait_for "Table 1  ·  Blinds \$5/\$10" 10
wait_for "Bankroll: 500 chips" 1
press n

# Check or call every turn until a hand ends in a showdown (at most 20 hands).
showdown=""
raised=""
hands=0
deadline=$((SECONDS + 150))
while [ $SECONDS -lt $deadline ] && [ $hands -lt 20 ]; do
  now="$(screen)"
  help="$(printf '%s\n' "$now" | tail -n 1)"
  if printf '%s' "$help" | grep -qE "C (check|call)"; then
    # Her turn is marked at her seat, with the pot in the middle.
    printf '%s\n' "$now" | grep -qF "▶ You" && printf '%s\n' "$now" | grep -qF "YOUR TURN" &&
      printf '%s\n' "$now" | grep -qE 'Pot \$[0-9]+' || {
      echo "her turn shows no mark or no pot:" >&2
      printf '%s\n' "$now" >&2
      exit 1
    }
    if [ -z "$raised" ]; then
      # The first decision raises the minimum (preset 1); the raise is that
      # decision's only, so every later one starts from a check or a call.
      press 1
      wait_for "C raise to \$" 3
      raised=yes
    fi
    press c
    sleep 0.3
  elif printf '%s' "$help" | grep -qF "C raise to"; then
    echo "a raise staged at an earlier decision is still offered:" >&2
    printf '%s\n' "$now" >&2
    exit 1
  elif printf '%s' "$help" | grep -qE "N (next hand|leave)"; then
    if printf '%s\n' "$now" | grep -qE "win(s)? .* with|Main pot"; then
      showdown="$now"
      break
    fi
    # Out of chips without a showdown: nothing more to play here.
    printf '%s' "$help" | grep -q "N leave" && break
    hands=$((hands + 1))
    press n
    sleep 0.5
  else
    # An alert or a panel holds the keys; Enter reads it.
    if printf '%s\n' "$now" | grep -q "Enter OK"; then press Enter; fi
    sleep 0.2
  fi
done
if [ -z "$showdown" ]; then
  echo "no showdown within $hands hands; the screen was:" >&2
  screen >&2
  exit 1
fi
# The showdown shows the five board cards and the result.
printf '%s\n' "$showdown" | grep -qE "[[«][0-9JQKA]+[♠♥♦♣][]»] [[«][0-9JQKA]+[♠♥♦♣][]»] [[«][0-9JQKA]+[♠♥♦♣][]»] [[«][0-9JQKA]+[♠♥♦♣][]»] [[«][0-9JQKA]+[♠♥♦♣][]»]" || {
  echo "the showdown did not show five board cards:" >&2
  printf '%s\n' "$showdown" >&2
  exit 1
}

# Between hands Esc leaves at once, back to the lobby with her chips.
stack="$(printf '%s\n' "$showdown" | grep -A1 "│ You " | tail -n 1 | grep -oE '\$[0-9.]+[kM]?' | head -n 1)"
press Escape
wait_for "You left Table 1 with $stack." 10
wait_for "Enter or 0-7 sit down" 1

# The hands just played are in the last hands, and the newest replays to its end.
press h
wait_for "Enter replay the hand" 5
screen | grep -qE '▸ +#[0-9]+ +Table 1 +[-+]?\$[0-9]+' || { echo "no hand of table 1 in the list:" >&2; screen >&2; exit 1; }
press Enter
wait_for "Replay of hand #" 5
wait_for "PRE-FLOP" 1
for _ in 1 2 3 4 5; do press n; sleep 0.2; done
wait_for " collect" 3
press Escape
wait_for "Last Hands" 3
press Escape
wait_for "Enter or 0-7 sit down" 3
# The statistics count them.
press s
wait_for "Results by table" 5
screen | grep -qE "Hands played +[1-9]" || { echo "the statistics count no hand:" >&2; screen >&2; exit 1; }
wait_for "Table 1  ·  " 1
press Escape
wait_for "Enter or 0-7 sit down" 3

# The cashier: a pack through the local store, then the dice after the ad.
bank="$(screen | grep -oE 'Bankroll: [0-9]+ chips' | grep -oE '[0-9]+')"
press c
wait_for "Chip Packs" 5
press 1
wait_for "Confirm purchase" 5
wait_for "Test purchase: nothing is charged." 1
press Enter
wait_for "15000 chips have been added to your bankroll." 10
press Enter
wait_for "Bankroll: $((bank + 15000)) chips" 5
press d
wait_for "Local test ad" 5
wait_for "Reward earned" 10
press Escape
wait_for "Roll the Dice" 5
press Enter
wait_for "You rolled " 30
pips="$(screen | grep -oE '[0-9]+ pips' | grep -oE '[0-9]+')"
wait_for "Bankroll: $((bank + 15000 + pips * 100)) chips" 20
# No browser opens from a terminal: the maker's page is given as its address.
press m
wait_for "Open this address in a browser:" 5
wait_for "https://" 1
press Enter
press Escape
wait_for "Enter or 0-7 sit down" 3
bank=$((bank + 15000 + pips * 100))
press q
for _ in $(seq 1 50); do
  tmux -L "$socket" list-panes -t play -F '#{pane_current_command}' 2>/dev/null | grep -q sleep && break
  sleep 0.1
done
# What she left with went back into the bankroll; nothing is left on the table.
if ! grep -qP '^i\tchips_on_table\t0$' "$data/prefs" 2>/dev/null; then
  echo "chips are still on the table after leaving:" >&2
  cat "$data/prefs" >&2
  exit 1
fi
back="$(grep -oE 'the lobby took back [0-9]+ chips' "$data/lumipoker.log" | tail -n 1 | grep -oE '[0-9]+' || echo 0)"
bankroll="$(grep -P '^s\tBANKROLL_STRING\t' "$data/prefs" | cut -f3)"
if [ "$bankroll" != "$bank" ] || [ "$bank" != "$((500 + back + 15000 + pips * 100))" ]; then
  echo "the bankroll is $bankroll (the screen said $bank) after leaving with $back chips from a 500 buy-in of 1000, a pack of 15000 and $pips pips" >&2
  exit 1
fi
# --frames ends the run, and so does the end of its input.
tmux -L "$socket" new-window -t play -n ends \
  "env -u DISPLAY TERM=xterm-256color '$game' --terminal --data-dir '$data' --frames 120; echo \"frames rc=\$?\";
   env -u DISPLAY TERM=xterm-256color '$game' --terminal --data-dir '$data' </dev/null; echo \"input rc=\$?\"; sleep 600"
ends() { tmux -L "$socket" capture-pane -p -t play:ends; }
deadline=$((SECONDS + 30))
until ends | grep -qF "input rc=0" || [ $SECONDS -ge $deadline ]; do sleep 0.2; done
ends | grep -qF "frames rc=0" && ends | grep -qF "input rc=0" || {
  echo "a run with --frames or without input did not end by itself:" >&2
  ends >&2
  exit 1
}
# A display that does not answer: the terminal, saying why, in the lobby and
# on the terminal once the game is over.
tmux -L "$socket" new-window -t play -n stale \
  "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4242 TERM=xterm-256color '$game' --data-dir '$data'; sleep 600"
stale() { tmux -L "$socket" capture-pane -p -t play:stale; }
deadline=$((SECONDS + 20))
until stale | grep -qF "display :4242 does not answer" || [ $SECONDS -ge $deadline ]; do sleep 0.2; done
stale | grep -qF "Enter or 0-7 sit down" || { echo "a stale display did not bring the terminal's lobby:" >&2; stale >&2; exit 1; }
tmux -L "$socket" send-keys -t play:stale q
deadline=$((SECONDS + 10))
until stale | grep -qF "lumipoker: display :4242 does not answer" || [ $SECONDS -ge $deadline ]; do sleep 0.2; done
stale | grep -qF "lumipoker: display :4242 does not answer" || { echo "no word of the stale display after the game:" >&2; stale >&2; exit 1; }
# The tournament edition: a tournament entered from its lobby, its table with
# the stats bar, left and resumed.
mtt="$(mktemp -d)"
trap 'cleanup; rm -rf "$mtt"' EXIT
tmux -L "$socket" new-window -t play -n mtt \
  "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER TERM=xterm-256color '$game' --data-dir '$mtt' --app-id lumivale.android.offline.poker.mtt.texas.holdem --pref prefs_animation=2; sleep 600"
tmux -L "$socket" resize-window -t play:mtt -x 100 -y 30
mtt_screen() { tmux -L "$socket" capture-pane -p -t play:mtt; }
mtt_wait() {
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt $deadline ]; do
    mtt_screen | grep -qF -- "$1" && return 0
    sleep 0.2
  done
  echo "the tournament edition never showed \"$1\"; the screen was:" >&2
  mtt_screen >&2
  return 1
}
mtt_wait "1  100-Player Tournament" 20
mtt_wait "Entry: 1000 chips" 1
mtt_wait "Bankroll: 2000 chips" 1
tmux -L "$socket" send-keys -t play:mtt 1
# The paid entry asks first; Return answers it.
mtt_wait "Enter the 100-Player Tournament?" 5
mtt_wait "Bankroll: 2000 chips" 1
tmux -L "$socket" send-keys -t play:mtt Enter
mtt_wait "Blinds Increase In: " 10
mtt_wait "Average Stack: 1000" 1
if mtt_screen | grep -qF '$'; then echo "tournament chips shown as dollars:" >&2; mtt_screen >&2; exit 1; fi
# The first table tells the prizes; Return reads it.
mtt_wait "The top prize for the tournament you are in is 50000" 5
tmux -L "$socket" send-keys -t play:mtt Enter
sleep 0.5
mtt_screen | grep -qF "Enter OK" && tmux -L "$socket" send-keys -t play:mtt Enter && sleep 0.5
tmux -L "$socket" send-keys -t play:mtt Escape
mtt_wait "Enter resumes" 10
mtt_wait "Place " 5
mtt_wait "Bankroll: 1000 chips" 1
tmux -L "$socket" send-keys -t play:mtt Enter
mtt_wait "Blinds Increase In: " 10
echo "terminal game: showdown seen after $hands hands, left with $stack"
