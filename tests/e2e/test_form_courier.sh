#!/usr/bin/env bash
# The courier form end to end: the worked example typed with field moves and edits.
source "$(dirname "$0")/form_common.sh"

start_apply
wait_for "SεLECT"
text 1
wait_for "COURiERS"
type_with_edits "ABC DEF"          # field 1, the handle
keys Tab; text "Ann"               # 2
keys Down Down; text "evenings"    # 4
keys Tab; text "Atlantis"          # 5
keys Tab Tab; text "non"           # 7
keys BTab; text "yes"              # 6
keys Up Down Down; text "e"        # back to 7 by way of 5 and 6
keys F10

expected_report "" "CoURi${E}R iNFoFORM" "${D}${L}${L}-${L}${L}${D}${L}${L}--${L}${L}-${L}${L}${D}" "" \
    "HANDL${E}.........ABC DEF" "REAL NAME......Ann" "VoiCE #........" "BeST TiME......evenings" \
    "CoUNTRy........Atlantis" "LD CALLS.......yes" "" \
    "oTH${E}R GRoUPS M${E}MB${E}R:" "${D}${L}${L}-${L}${L}${D}${L}${L}--${L}${L}${L}-${L}${L}${D}${L}${D}" \
    "GRouP #1.......none" "GRouP #2......." "GRouP #3......." "" \
    "oTH${E}R BoARDS oN:" "${D}${L}${L}-${L}${L}${D}${L}${L}--${L}${L}--${D}" \
    "BoaRD #1......." "BoaRD #2......." "BoaRD #3......." "" "<EOI>" >"$WORK/expected"
check_saved "ABC_DEF.APP"
