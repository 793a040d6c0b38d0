#!/usr/bin/env bash
# Renders the shipped report templates over a demo school to PDF and page 1 of each to PNG for
# review. Usage: scripts/report-templates-screenshots.sh [output folder]
# (default: build/report-templates-screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TESSIL_BUILD_DIR:-build}
out=${1:-$build/report-templates-screenshots}
./scripts/build.sh -j2 reports_tests tessil-report
mkdir -p "$out"
out="$(cd "$out" && pwd)"
TESSIL_UI_SCREENSHOTS="$out" QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="tessil.*.debug=false" \
  "$build/reports/reports_tests" --gtest_filter='SchulVorlagen.*:*ZeugnisVorlagenJeForm.*:LaufbahnVorlagen.*:*DmZ.Shipped*SQLite:DmZDemo.*:KursVorlagen.*:BriefVorlagen.*:SkriptEingabenVorlagen.*:SkriptAdressen.Shipped*'
for pdf in klassen bescheinigung zeugnis klassenleitung stammblatt; do
  pdftoppm -f 1 -l 1 -r 80 -png -singlefile "$out/$pdf.pdf" "$out/vorlage-$pdf"
done
# the certificates with subject-group blocks, by school form
for pdf in "Zeugnis Sekundarstufe I-R" "Zeugnis Sekundarstufe I-GE" "Zeugnis Sekundarstufe I-GY" \
  "Zeugnis Primarstufe-G" "Zeugnis Berufskolleg-BK"; do
  pdftoppm -f 1 -l 1 -r 80 -png -singlefile "$out/$pdf.pdf" "$out/vorlage-${pdf// /-}"
done
# career record, grade list and absences overview
for pdf in "Laufbahnbescheinigung" "Notenübersicht" "Fehlzeitenübersicht"; do
  pdftoppm -f 1 -l 1 -r 80 -png -singlefile "$out/$pdf.pdf" "$out/vorlage-$pdf"
done
# partial grades, support measures and the yearly overview
for pdf in "Teilleistungsliste" "Förderempfehlungen" "Jahresübersicht" "Ankreuzkompetenzen"; do
  pdftoppm -f 1 -l 1 -r 80 -png -singlefile "$out/$pdf.pdf" "$out/vorlage-$pdf"
done
# course list, repeaters, uncounted terms
for pdf in kursliste wiederholer nichtgewertet; do
  pdftoppm -f 1 -l 1 -r 80 -png -singlefile "$out/$pdf.pdf" "$out/vorlage-$pdf"
done
# guardian letter, company list, internship letter, person-group circular
for pdf in elternbrief betriebe praktikum rundschreiben; do
  pdftoppm -f 1 -l 1 -r 80 -png -singlefile "$out/$pdf.pdf" "$out/vorlage-$pdf"
done
# the letters that ask while they are prepared (printed once the script host reaches the functions)
for pdf in "Elternbrief Gespräch" "Einladung Elternsprechtag" "Förderplan Elternbrief"; do
  if [ -f "$out/$pdf.pdf" ]; then
    pdftoppm -f 1 -l 1 -r 80 -png -singlefile "$out/$pdf.pdf" "$out/vorlage-${pdf// /-}"
  fi
done
# address list of the script functions (printed once the report functions reach template scripts)
if [ -f "$out/adressliste.pdf" ]; then
  pdftoppm -f 1 -l 1 -r 80 -png -singlefile "$out/adressliste.pdf" "$out/vorlage-adressliste"
fi
echo "Screenshots in $out"
