#!/usr/bin/env bash
# The distribution site form end to end, with the two fields that share row 13.
source "$(dirname "$0")/form_common.sh"

start_apply
wait_for "SεLECT"
text 2
wait_for "DiSTRiBUTiON"
text "DIST SITE1234567"                # field 1: the name keeps 8 characters after the space
keys Tab; type_with_edits "Bob"        # 2
keys Tab; text "555-0100"              # 3
keys Tab; text "Norway"                # 4
keys Tab; text "USR 14k4"              # 5
keys Tab; text "  The Board  "         # 6, blanks kept
keys Tab; text "+47 1"                 # 7
keys Down; text "+47 2"                # 8
keys Tab Tab; text "+47 4"             # 10
keys BTab; text "+47 3"                # 9
keys Tab Tab; text "540"               # 11
keys Down; text "PCBoard"              # 12, on the same row
keys Down; text "GRP1"                 # 13
keys Up Up Up Up Up Up Up Up Up Up Up Up Up Up; text "!"    # 14 by way of 1 (wraps)
keys F10

rule="${D}${L}${L}-${L}${L}${D}${L}${L}--${L}${L}-${L}${L}${D}"
groups_rule="${D}${L}${L}-${L}${L}${D}${L}${L}--${L}${L}${L}-${L}${L}${D}${L}${D}"
expected_report "" "DiSTRO iNFoFORM" "$rule" "" \
    "HANDL${E}.........DIST SITE1234567" "REAL NAME......Bob" "VoiCE #........555-0100" \
    "CoUNTRY........Norway" "MoD${E}M..........USR 14k4" "BBS NAM${E}.......  The Board  " "" \
    "NoD${E} NUMB${E}RS:" "${D}${L}${L}-${L}${L}${D}${L}${L}${D}${L}${D}" \
    "NoD${E} #1........+47 1" "NoD${E} #2........+47 2" "NoD${E} #3........+47 3" "NoD${E} #4........+47 4" "" \
    "M${E}GA BYT${E}S.....540" "BBS SoFTWAR${E}...PCBoard" "" \
    "oTH${E}R GRoUPS M${E}MB${E}R:" "$groups_rule" \
    "GRouP #1.......GRP1" "GRouP #2.......!" "GRouP #3......." "" "<EOI>" >"$WORK/expected"
check_saved "DIST_SITE1234.APP"
