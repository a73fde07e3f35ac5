#!/usr/bin/env bash
# The coder/utility form end to end, including the four fields without help messages.
source "$(dirname "$0")/form_common.sh"

start_apply
wait_for "SεLECT"
text 3
wait_for "UTiL's"
text "CODE R"                          # field 1
keys Tab; text "Cy"                    # 2
keys Tab Tab; text "evenings"          # 4
keys Tab Tab Tab; type_with_edits "PASCAL/ASM"   # 7
keys Down; text "GRP A"                # 8
keys Tab Tab; text "GRP C"             # 10
keys Tab; text "demos"                 # 11
keys Tab Tab Tab; text "ansi"          # 14
keys Tab; text "ER"                    # wraps to 1: "CODE RER"
keys Up; text "utils"                  # 14 again, after "ansi"
keys BTab BTab; text "intros"          # 12
keys F10

expected_report "" "UTiL iNFoFORM" "${D}${L}${L}-${L}---${L}${L}-${L}${L}${D}" "" \
    "HANDL${E}.........CODE RER" "REAL NAME......Cy" "VoiCE #........" "BeST TiME......evenings" \
    "CoUNTRy........" "LD CALLS......." "PRG LANGUAG${E}...PASCAL/ASM" "" \
    "oTH${E}R GRoUPS M${E}MB${E}R:" "${D}${L}${L}-${L}${L}${D}${L}${L}--${L}${L}${L}-${L}${L}${D}${L}${D}" \
    "GRouP #1.......GRP A" "GRouP #2......." "GRouP #3.......GRP C" "" \
    "WHAT CaN YoU Do FoR US" "${D}${L}${L}---${L}${L}${L}${L}-${L}${L}${D}${L}${L}--${L}${L}--${D}" \
    "1..............demos" "2..............intros" "3.............." "4..............ansiutils" "" \
    "<EOI>" >"$WORK/expected"
check_saved "CODE_RER.APP"
