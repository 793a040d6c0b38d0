/*
 * Holds the group-processing buttons as one table and works out from a TKnopfLage which of them
 * are shown, enabled and captioned how. Each entry pairs two rules with a click action; the rules
 * read only the situation they are given, while the actions call back into TFrm_GruppenInhalt,
 * which asks the questions, opens dialogs and starts kinds on the engine. GruppenKnoepfe builds
 * the table once, and KnopfStatus evaluates it afresh on each call, so a change of rights, school
 * form or selection shows only after the status is computed again. A button can also name the
 * kind, dialog, function or options dialog it depends on, and it is hidden when that is not
 * available. The free functions at the end are the rules for absence totals and automatic
 * warnings, which table entries share with other callers.
 */
#include "groups/gruppenknoepfe.h"

#include <QVariantMap>
#include <optional>

#include "groups/dialoge/zeugnisbemablauf.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/gruppeneigenschaften.h"
#include "groups/gruppeninhalt.h"
#include "students/schueler.h"

namespace groups {

// Exact membership test for the school form. An empty list gives false, so a negated call with an
// empty list would let every form through.
bool TKnopfLage::sfIst(std::initializer_list<TSchulForm> formen) const
{
    for (TSchulForm f : formen)
        if (f == sf)
            return true;
    return false;
}

namespace {

using A = TGruppenAktionsArt;
using L = const TKnopfLage &;
using F = TFrm_GruppenInhalt &;

// Captions and questions contain umlauts and therefore go through UTF-8. Names of buttons, tabs,
// dialogs and functions are plain ASCII and are converted with fromLatin1 elsewhere; a name with
// an umlaut would not survive that.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// The number is bound when the table is built, but the right is looked up in the situation passed
// at evaluation time. The same entry therefore answers differently once the rights in the
// TKnopfLage change.
TKnopfRegel recht(int r)
{
    return [r](L l) { return l.R(r); };
}

// These two are namespace-level function objects that the table copies while it is being built.
// GruppenKnoepfe must therefore not be called from a static initializer of another source file,
// where they might not be constructed yet.
const TKnopfRegel nichtG = [](L l) { return l.sf != sfG; };
const TKnopfRegel admin = [](L l) { return l.admin(); };

// The plain click: no question and no freeing of embedded dialogs beforehand. Buttons that need
// either use folge with their own sequence and name the kind through mitArt.
TKnopfKlick art(A a)
{
    return [a](F f) { f.starte(a); };
}

// A kind after a question, freeing the embedded dialogs first where the button does.
TKnopfKlick nachFrage(A a, const char *text, bool (TFrm_GruppenInhalt::*frage)(const QString &), bool frei)
{
    // The lambda keeps the bare text pointer and converts it only on the click, so callers must
    // pass string literals or other storage that outlives the table. The question is a member
    // pointer, which lets one helper serve Yes/No and OK/Cancel: btnFotosLoeschen passes
    // bestaetigung with frei true, btnSchulbesuchsjahre passes bestaetigung with frei false.
    return [a, text, frage, frei](F f) {
        // Freeing comes before the question, so the embedded dialogs are gone even when the user
        // then declines.
        if (frei)
            f.frei();
        if ((f.*frage)(u(text)))
            f.starte(a);
    };
}

TKnopfKlick dialog(const char *name, bool frei, bool fuellen)
{
    // The two switches keep a fixed order, frei, then fuellen, then the dialog.
    // btnFaecherTabellarisch uses (true, false), btnAbiErgebnisse (true, true) and btnAbiZusatz
    // (false, false). The dialog's result is ignored; a button that must react to it, like
    // btnAusschulen, writes its own lambda.
    return [name, frei, fuellen](F f) {
        if (frei)
            f.frei();
        if (fuellen)
            f.fuellen();
        f.hauptDialog(QString::fromLatin1(name));
    };
}

// For buttons that do nothing but start a kind. The kind is entered twice, as the click action and
// as k.art, which verfuegbar checks; both must stay the same or a button could be offered for one
// kind and start another. An empty rule, written {} in the table, means no restriction.
TKnopf knopf(const char *name, const char *tab, const char *caption, TKnopfRegel sichtbar, TKnopfRegel aktiv,
             A a)
{
    TKnopf k;
    k.name = name;
    k.tab = tab;
    k.caption = u(caption);
    k.sichtbar = std::move(sichtbar);
    k.aktiv = std::move(aktiv);
    k.art = a;
    k.klick = art(a);
    return k;
}

// For buttons with their own sequence. It sets no kind, dialog, function or options name, so
// verfuegbar has nothing to check until one of the mit... wrappers adds it. A new sequence that
// depends on a registered dialog or function needs that wrapper, otherwise the button stays
// visible without it.
TKnopf folge(const char *name, const char *tab, const char *caption, TKnopfRegel sichtbar, TKnopfRegel aktiv,
             TKnopfKlick klick)
{
    TKnopf k;
    k.name = name;
    k.tab = tab;
    k.caption = u(caption);
    k.sichtbar = std::move(sichtbar);
    k.aktiv = std::move(aktiv);
    k.klick = std::move(klick);
    return k;
}

// The wrappers take the entry by value and return it, so they can be nested, as btnBKTLNoten does
// with function and options. They only record a dependency for the visibility check; the click
// action stays what folge was given.
TKnopf mitArt(TKnopf k, A a)
{
    k.art = a;
    return k;
}
TKnopf mitDialog(TKnopf k, const char *name)
{
    k.dialog = name;
    return k;
}
TKnopf mitFunktion(TKnopf k, const char *name)
{
    k.funktion = name;
    return k;
}
TKnopf mitOptionen(TKnopf k, const char *name)
{
    k.optionen = name;
    return k;
}

// The exam table the final grades go to, and the central exam's grade level.
QVariantMap AbschlussNotenZiel(L l)
{
    // The order of the tests decides: an Abitur year level goes to SchuelerAbiFaecher even at sfBK
    // or sfSB, and only then does the school form pick the table.
    if (IstAbiJahrgang(l.eigenschaften, l.rahmen))
        return {{QStringLiteral("Tabellenname"), QStringLiteral("SchuelerAbiFaecher")}};
    if (l.sfIst({sfBK, sfSB}))
        return {{QStringLiteral("Tabellenname"), QStringLiteral("SchuelerBKFaecher")}};
    // Only this target carries a grade level. A selection in EF yields SchuelerZP10 with Jahrgang
    // 11, any other selection reaching this point yields 10.
    return {{QStringLiteral("Tabellenname"), QStringLiteral("SchuelerZP10")},
            {QStringLiteral("Jahrgang"), IstASDJahrgang(l.eigenschaften, QStringLiteral("EF")) ? 11 : 10}};
}

// The order of the entries is the order in which KnopfStatus lists them. In the calls the first
// rule decides visibility and the second whether the button is enabled; swapping them compiles
// without complaint, as both have the same type. Names serve as keys in KnopfStatusVon and must
// stay unique, because the first match wins.
QList<TKnopf> tabelle()
{
    QList<TKnopf> t;
    const char *allg = "tsAllgemein";
    t << knopf("btnIndividualdaten", allg, "Individualdaten ändern", {}, recht(12),
               A::gaIndivIDualDatenAEndern);
    t << knopf("btnWiedervorlage", allg, "Eintrag in Wiedervorlage machen", {}, recht(12),
               A::gaWiedervorlage);
    // The click asks first, so the entry is built with folge and the kind has to be added by
    // mitArt. Without the wrapper the button would stay visible where this kind is unavailable.
    t << mitArt(folge("btnAbschlussdatum", allg, "Abschlussdatum neu berechnen", {}, recht(12),
                      [](F f) {
                          f.frei();
                          if (f.warnung(u("Dieser Vorgang setzt voraus, dass in der Jahrgangstabelle die "
                                          "Restabschnitte korrekt eingetragen sind")))
                              f.starte(A::gaAbschlussDatumNeueBerechnen);
                      }),
                A::gaAbschlussDatumNeueBerechnen);
    t << mitArt(folge("btnSchulbesuchsjahre", allg, "Schulbesuchsjahre neu berechnen", {}, recht(12),
                      nachFrage(A::gaSchulbesuchsJahreNeuBerechnen, "Schulbesuchsjahre neu berechnen?",
                                &TFrm_GruppenInhalt::bestaetigung, false)),
                A::gaSchulbesuchsJahreNeuBerechnen);
    // With keineNeueingabe set the button disappears altogether. Otherwise it stays visible but
    // greyed out until right 13 is held and MitLoeschmarkierung accepts the selection.
    t << knopf(
        "btnSchuelerLoeschen", allg, "Schüler-Datensätze löschen", [](L l) { return !l.keineNeueingabe; },
        [](L l) { return MitLoeschmarkierung(l.eigenschaften) && l.R(13) && !l.keineNeueingabe; },
        A::gaSchuelerDatenSaetzeLoeschen);
    t << knopf("btnAbgangsliste", allg, "Eigene Schule in Abgangsliste setzen", {}, recht(12),
               A::gaInABGangslisteSetzen);
    t << mitArt(folge("btnFotosLoeschen", allg, "Fotos löschen", {}, recht(12),
                      nachFrage(A::gaFotosLoeschen, "Wirklich die Fotos der ausgewählten Schüler löschen?",
                                &TFrm_GruppenInhalt::bestaetigung, true)),
                A::gaFotosLoeschen);
    t << knopf("btnVermerkeLoeschen", allg, "Vermerke/Merkmale löschen", {}, recht(12),
               A::gaVermerkeMerkmaleLoeschen);
    t << knopf("btnAusweisnummern", allg, "Ausweisnummern automatisch generieren", {}, recht(12),
               A::gaAusweisnummernGenerieren);
    // Without effect: never offered.
    t << knopf(
        "btnAufnahmeBestaetigung", allg, "Aufnahmebestätigung übertragen", [](L) { return false; }, {},
        A::gaAufnahmeBestaetigungSetzen);
    t << mitArt(folge(
                    "btnMigration", allg, "Migrationshintergrund automatisch setzen",
                    [](L l) { return l.sf != sfBA; }, recht(12),
                    nachFrage(A::gaMigrationshintergrund,
                              "Migrationshintergrund in Abhängikeit von Geburtsländern und Verkehrssprache "
                              "automatisch setzen?",
                              &TFrm_GruppenInhalt::bestaetigung, true)),
                A::gaMigrationshintergrund);
    // Either of the rights 12 and 22 is enough here, unlike most entries, which ask for one
    // particular right. At sfWB the button is shown but never enabled.
    t << knopf(
        "btnSprachenfolgeLD", allg, "Sprachenfolge aus Leistungsdaten ermitteln", nichtG,
        [](L l) { return l.sf != sfWB && (l.R(12) || l.R(22)); }, A::gaSprachenfolgeAusLeistungsDaten);
    t << knopf(
        "btnSprachenfolge", allg, "Sprachenfolge zuweisen", nichtG, [](L l) { return l.R(22) || l.R(12); },
        A::gaSprachenfolgeZuweisen);
    t << mitArt(folge(
                    "btnReferenzniveaus", allg, "Sprach-Referenzniveaus ermitteln",
                    [](L l) {
                        return !l.sfIst({sfG, sfWB, sfBF});
                    },
                    recht(22),
                    nachFrage(A::gaSprachReferenzniveausErmitTeln,
                              "Dieser Prozess setzt voraus, dass die Sprachenfolgen gepflegt sind.",
                              &TFrm_GruppenInhalt::information, false)),
                A::gaSprachReferenzniveausErmitTeln);
    t << knopf(
        "btnFHR", allg, "Fachhochschulreife prüfen", nichtG,
        [](L l) { return l.R(22) && IstFHRJahrgang(l.eigenschaften, l.rahmen); },
        A::gaFachhochschulreifePruefen);
    t << knopf("btnBetrieb", allg, "Betrieb/Adresse zuweisen", nichtG, recht(12),
               A::gaBetriebAdresseZuweisen);
    t << mitArt(folge("btnGrundschuldaten", allg, "Grundschuldaten löschen", nichtG, recht(12),
                      nachFrage(A::gaGrundschulDatenLoeschen, "Grundschuldaten löschen?",
                                &TFrm_GruppenInhalt::bestaetigung, true)),
                A::gaGrundschulDatenLoeschen);
    // The function is named twice, once in the click and once for the visibility check; both
    // spellings must match. A missing registration hides the button, whereas dokumentenVerwaltung
    // or right 12 missing only disables it.
    t << mitFunktion(
        folge(
            "btnDokVerzAktualisieren", allg, "Dokumentenverzeichnisse aktualisieren", {},
            [](L l) { return l.dokumentenVerwaltung && l.R(12); },
            [](F f) {
                if (f.bestaetigung(
                        u("Bei diesem Prozess werden die bisherigen (individuellen) Verzeichnisangaben "
                          "bei den Schülern überschrieben. Das hat zur Folge, dass Dokumente, die in den "
                          "bisherigen Verzeichnissen liegen, im Programm nicht mehr angezeigt werden "
                          "können.\r\nWollen Sie trotzdem fortfahren?"))) {
                    f.fuellen();
                    f.funktion(QStringLiteral("DokumentenverwaltungAktualisieren"), {});
                }
            }),
        "DokumentenverwaltungAktualisieren");
    // Tidying up needs admin rights, while updating the directories just above needs only right
    // 12. Both depend on dokumentenVerwaltung.
    t << knopf(
        "btnDokVerwAufraeumen", allg, "Dokumentenverwaltung aufräumen", {},
        [](L l) { return l.dokumentenVerwaltung && l.admin(); }, A::gaDokumentenverwaltungAufraeumen);
    t << knopf(
        "btnKAoA", allg, "KAoA-Daten eingeben", {},
        [](L l) { return IstKAoAJahrgang(l.eigenschaften, l.rahmen) && l.R(15); }, A::gaKAoADatenEingeben);
    t << knopf("btnLernplattform", allg, "Einwilligung Lernplattform", {}, recht(12),
               A::gaEinwilligungLernplattform);

    const char *fae = "tsFaecher";
    t << knopf("btnStundentafeln", fae, "Stundentafeln zuweisen", {}, recht(22), A::gaStundentafelnZuweisen);
    t << knopf("btnKlassenunterrichte", fae, "Klassenunterrichte bearbeiten", {}, recht(22),
               A::gaFaechergruppenAEndern);
    t << knopf("btnFaecherDetails", fae, "Details zu Fächern bei Schülern ändern", {}, recht(22),
               A::gaFaechernDetailsAEndern);
    t << knopf("btnFaecherLoeschen", fae, "Einzelne Fächer bei Schülern löschen", {}, recht(22),
               A::gaEinzelneFaecherLoeschen);
    t << knopf("btnAlleFaecherLoeschen", fae, "Alle Fächer bei Schülern löschen", {}, admin,
               A::gaFaecherInAbschnittLoeschen);
    t << knopf("btnFaecherHinzufuegen", fae, "Einzelne Fächer bei Schülern hinzufügen", {}, recht(22),
               A::gaEinzelneFaecherHinzufuegen);
    t << mitDialog(folge("btnFaecherTabellarisch", fae, "Fächer zuweisen (tabellarisch)", {}, recht(22),
                         dialog("TFrm_KlassenUnterrichtEingeben", true, false)),
                   "TFrm_KlassenUnterrichtEingeben");
    {
        // captionG replaces the caption at sfG only. It is set on a local copy because knopf has
        // no parameter for it.
        TKnopf k = knopf("btnKurseTabelle", fae, "Kurse zuweisen", {}, recht(22), A::gaKurseZuweisen);
        k.captionG = u("Lerngruppen/Kurse zuweisen");
        t << k;
    }
    // The single-course kind is started only through the engine: its button stays hidden.
    t << knopf(
        "btnEinzelkurs", fae, "Kurse zuweisen (Einzelkurs)", [](L) { return false; }, recht(22),
        A::gaEinzelKursZuweisen);
    t << knopf("btnEpochal", fae, "Noten von Epochal-Fächern ergänzen", nichtG, recht(23),
               A::gaEpochenUnterrichtAnpassen);
    t << knopf("btnFaecherHolen", fae, "Fächer aus vorherigem Abschnitt holen", {}, recht(22),
               A::gaFaecherAusAbschnittHolen);
    t << knopf("btnDoppelteFaecher", fae, "Doppelte Fächer löschen", {}, recht(22),
               A::gaDoppelteFaecherLoeschen);
    // Sorting asks nothing, but it is not a plain knopf because the embedded dialogs have to be
    // freed before the kind starts.
    t << mitArt(folge("btnFaecherSortieren", fae, "Fächer in Leistungsdaten neu sortieren", {}, recht(22),
                      [](F f) {
                          f.frei();
                          f.starte(A::gaFaecherInLeistDatenSortieren);
                      }),
                A::gaFaecherInLeistDatenSortieren);
    t << knopf(
        "btnStdTafelAbgleich", fae, "Abgleich Unterricht <> Stundentafel",
        [](L l) {
            return l.sfIst({sfBK, sfSB});
        },
        recht(21), A::gaStdTafelPruefen);

    const char *tl = "tsTeilleistungen";
    // tlModus separates two ways of working. Assigning from the template, assigning individually
    // and entering prepared grades need mode 0, btnTeilleistungen needs mode 1, so the two
    // grade-entry buttons are never enabled together; any other value disables both. Global
    // assignment and deletion ignore the mode.
    t << mitArt(folge(
                    "btnTLAusVorlage", tl, "Teilleistungsarten aus Vorlage zuweisen", nichtG,
                    [](L l) { return l.R(23) && l.tlModus == 0; },
                    nachFrage(A::gaTeilleistungsArtenAusVorlage,
                              "Für die aktuelle Auswahl werden jetzt Teilleistungseinträge gemäß den "
                              "Einstellungen bei den Fächern angelegt. Dieser Vorgang kann längere Zeit in "
                              "Anspruch nehmen.",
                              &TFrm_GruppenInhalt::information, true)),
                A::gaTeilleistungsArtenAusVorlage);
    t << knopf(
        "btnTLIndiv", tl, "Teilleistungsarten individuell zuweisen", nichtG,
        [](L l) { return l.R(23) && l.tlModus == 0; }, A::gaTeilleistungsArtenIndivZuw);
    t << knopf("btnTLGlobal", tl, "Teilleistungsarten global zuweisen", {}, recht(23),
               A::gaTeilleistungsArtenGlobalZuw);
    t << knopf("btnTLLoeschen", tl, "Teilleistungen für einen Abschnitt löschen", nichtG, recht(23),
               A::gaTeilleistungenLoeschen);
    t << knopf(
        "btnTLVorbereitet", tl, "Noteneingabe (nur vorbereitete TL)", nichtG,
        [](L l) { return l.R(22) && l.tlModus == 0; }, A::gaTeilleistungenNotenVorbereitet);
    {
        TKnopf k = knopf(
            "btnTeilleistungen", tl, "Noteneingabe (neue TL anlegen)", {},
            [](L l) { return l.R(22) && l.tlModus == 1; }, A::gaTeilleistungenNeueAnlegen);
        k.captionG = u("Teilleistungen eingeben");
        t << k;
    }

    const char *no = "tsNoten";
    t << mitDialog(
        folge("btnNMF", no, "Noten, Mahnungen und Fehlstunden eingeben", {}, recht(22),
              [](F f) {
                  f.frei();
                  f.fuellen();
                  // The chosen section is needed twice: the engine keeps it in
                  // Schuljahresabschnitts_ID and the dialog receives it as an argument. Cancelling
                  // returns 0, and the engine's value is then set to -1 so that no section from an
                  // earlier click remains.
                  const int sja = f.abschnittWaehlen();
                  if (sja <= 0) {
                      f.Engine().Schuljahresabschnitts_ID = -1;
                      return;
                  }
                  f.Engine().Schuljahresabschnitts_ID = sja;
                  f.hauptDialog(QStringLiteral("TFrm_GruppenNMF"), {{QStringLiteral("Abschnitt"), sja}});
              }),
        "TFrm_GruppenNMF");
    // sfG appears in the enabling rule although nichtG already hides the button there. The rule
    // thus gives the right answer by itself, since visibility and enabling are computed
    // independently.
    t << mitDialog(folge(
                       "btnLernbereichsnoten", no, "Lernbereichsnoten eingeben", nichtG,
                       [](L l) {
                           return !l.sfIst({sfG, sfWB, sfBK, sfSB}) && l.R(22);
                       },
                       dialog("TFrm_GruppenLernbereichsNoten", true, true)),
                   "TFrm_GruppenLernbereichsNoten");
    t << knopf("btnOhneNoten", no, "Fächer ohne Noten suchen", {}, recht(21), A::gaNotenPruefen);
    t << knopf("btnOhneLehrkraft", no, "Fächer ohne Lehrkraft suchen", {}, recht(21), A::gaLehrkraftPruefen);
    t << mitFunktion(folge(
                         "btnMahnungenAuto", no, "Mahnungen automatisch setzen", nichtG,
                         [](L l) { return MahnungenAutomatischMoeglich(l) && l.R(22); },
                         [](F f) { f.MahnungenAutomatischSetzen(); }),
                     "MahnungAutomatischSetzen");
    t << mitDialog(folge("btnMahnungenDrucken", no, "Mahnungen drucken", {}, recht(31),
                         dialog("TFrm_MahnungOptionen", true, false)),
                   "TFrm_MahnungOptionen");
    t << mitDialog(folge("btnFehlstdManuell", no, "Fehlstunden-Summen manuell eingeben", {}, recht(22),
                         dialog("TFrm_GruppenFehlStdEnter", true, false)),
                   "TFrm_GruppenFehlStdEnter");
    t << mitFunktion(folge(
                         "btnFehlstdAuto", no, "Fehlstunden-Summen autom. berechnen", {},
                         [](L l) { return l.R(22) && FehlstundenSummenMoeglich(l); },
                         [](F f) { f.FehlstundenSummenBerechnen(); }),
                     "FehlStundenAktualisieren");
    t << knopf("btnKonferenzdatum", no, "Konferenz-/Zeugnis-Datum setzen", {}, recht(22),
               A::gaAbschnittAEndern);
    // the remark kind and the editor's text first, then the kind's run
    t << mitArt(mitOptionen(folge("btnZeugnisBem", no, "Zeugnisbemerkungen eintragen", {}, recht(22),
                                  [](F f) {
                                      f.frei();
                                      ZeugnisBemerkungenAblauf(f.Engine());
                                  }),
                            ZeugnisBemEditor),
                A::gaZeugnisBem);
    t << mitFunktion(
        folge("btnPlatzhalter", no, "Platzhalter in Memo-Feldern ersetzen", {}, recht(22),
              [](F f) {
                  f.frei();
                  const int sja = f.abschnittWaehlen();
                  // A cancelled chooser gives 0 and nothing runs. The engine's
                  // Schuljahresabschnitts_ID is left alone here, unlike in btnNMF; the section
                  // travels only as the function's argument.
                  if (sja > 0)
                      f.funktion(QStringLiteral("MemoInhaltErsetzen"), {{QStringLiteral("abschnitt"), sja}});
              }),
        "MemoInhaltErsetzen");
    // Shown at every form except sfG but enabled only at the six listed ones with right 22;
    // elsewhere the user sees a greyed button.
    t << knopf(
        "btnZuweisungen", no, "Zuweisungen durchführen", nichtG,
        [](L l) {
            return l.sfIst({sfH, sfV, sfGE, sfSK, sfGM, sfPS}) && l.R(22);
        },
        A::gaZuweisung);
    t << mitOptionen(mitFunktion(folge("btnAbgFaecherHolen", no, "Abgeschlossene Fächer holen", nichtG,
                                       recht(22), [](F f) { f.AbgeschlosseneFaecherHolen(); }),
                                 "AbgeschlosseneFaecherHolen"),
                     "TFrm_ABGeschlFaecherOptionen");
    // Deletion runs in the order free, ask, fill, call. fuellen stands behind the question, so
    // declining costs no rebuilding.
    t << mitFunktion(
        folge("btnAbgFaecherLoeschen", no, "Abgeschlossene Fächer löschen", nichtG, recht(22),
              [](F f) {
                  f.frei();
                  if (f.bestaetigung(u("Sollen die abgeschlossenen Fächer wirklich gelöscht werden?"))) {
                      f.fuellen();
                      f.funktion(QStringLiteral("AbgeschlosseneFaecherLoeschen"), {});
                  }
              }),
        "AbgeschlosseneFaecherLoeschen");
    t << mitDialog(
        folge("btnZeugnisformulare", no, "Zugeordnete Zeugnisformulare drucken", nichtG, recht(31),
              [](F f) {
                  f.frei();
                  if (!f.information(u(
                          "Dieser Vorgang setzt voraus, dass über \"Kataloge>>Zeugnisvorlagen zuordnen\" die "
                          "Regeln "
                          "(Jahrgang, Abschlussart usw.) definiert wurden, unter welchen Bedingungen welche "
                          "Zugnisvorlage verwendet werden soll.")))
                      return;
                  f.fuellen();
                  f.hauptDialog(QStringLiteral("TFrm_GruppenZeugnisAusgabe"));
              }),
        "TFrm_GruppenZeugnisAusgabe");
    // Printing and changing student data are both involved, hence the two rights 31 and 12. The
    // closing hint tells the user to go on to the reports, so it appears only when hauptDialog
    // returned true.
    t << mitDialog(folge(
                       "btnAusschulen", no, "Zeugnisse drucken und Schüler ausschulen", nichtG,
                       [](L l) { return l.R(31) && l.R(12); },
                       [](F f) {
                           f.frei();
                           if (f.hauptDialog(QStringLiteral("TFrm_AngabenAusschulung")))
                               f.hinweis(u("Wechseln Sie nun in die Reportverwaltung, wählen Sie die "
                                           "Zeugnisvorlage aus und starten Sie den Druckvorgang."));
                       }),
                   "TFrm_AngabenAusschulung");
    t << mitArt(folge("btnNotenLoeschen", no, "Noten des aktuellen Abschnittes löschen", {}, admin,
                      nachFrage(A::gaNotenLoeschen,
                                "Wollen Sie wirklich für die ausgewählten Schüler alle Noten des aktuellen "
                                "Halbjahres/Abschnittes löschen?",
                                &TFrm_GruppenInhalt::bestaetigung, true)),
                A::gaNotenLoeschen);
    t << knopf("btnAnkreuzEintragen", no, "Ankreuzkompetenzen eintragen", {}, recht(22),
               A::gaAnkreuzKompetenzenEintragen);
    t << mitArt(
        folge("btnAnkreuzAktualisieren", no, "Ankreuzkompetenzen aktualisieren", {}, recht(22),
              nachFrage(A::gaAnkreuzKompetenzenAktualisieren,
                        "Es werden jetzt bei den gewählten Schülern alle deaktivierten Ankreuzkompetenzen "
                        "gelöscht.",
                        &TFrm_GruppenInhalt::information, false)),
        A::gaAnkreuzKompetenzenAktualisieren);
    // Two questions in a row: Yes to the first, then OK to the final warning. && stops at the
    // first refusal, so after a No the warning is not shown and nothing starts.
    t << mitArt(folge("btnAnkreuzLoeschen", no, "Ankreuzkompetenzen löschen", {}, recht(23),
                      [](F f) {
                          if (f.bestaetigung(u("Wollen Sie wirklich alle Ankreuzkompetenzen des aktuellen "
                                               "Abschnittes bei den gewählten Schülern löschen?")) &&
                              f.warnung(u("Die Ankreuzkompetenzen werden jetzt endgültig gelöscht!")))
                              f.starte(A::gaAnkreuzKompetenzenLoeschen);
                      }),
                A::gaAnkreuzKompetenzenLoeschen);

    const char *ve = "tsVersetzung";
    // At sfGE, sfSK, sfGM and sfPS right 22 is not enough: the selection must also pass as year
    // level 09 or 10 or as stage SII-1. For example, a year 08 selection leaves the button
    // disabled at sfGE, but enabled with right 22 at a form outside these four.
    t << mitArt(folge(
                    "btnVersetzungsberechnung", ve, "Versetzungs-/Abschluss-Berechnung", nichtG,
                    [](L l) {
                        if (!l.R(22))
                            return false;
                        if (!l.sfIst({sfGE, sfSK, sfGM, sfPS}))
                            return true;
                        return IstASDJahrgang(l.eigenschaften, QStringLiteral("09")) ||
                               IstASDJahrgang(l.eigenschaften, QStringLiteral("10")) ||
                               IstSekStufe(l.eigenschaften, QStringLiteral("SII-1"));
                    },
                    [](F f) {
                        f.starte(A::gaVersetzungsBerechnung);
                        // The calculation can change the student now on display, so that record is
                        // shown again afterwards. The guard covers both no current student and one
                        // without a positive ID.
                        if (AktSchueler && AktSchueler->ID > 0)
                            AktSchueler->WeitereDatenZeigen(AktSchueler->ID);
                    }),
                A::gaVersetzungsBerechnung);
    {
        // Passes IstGruppenprozess so the dialog knows it was opened for a group. It calls neither
        // frei nor fuellen first, unlike most dialog buttons.
        TKnopf k =
            mitDialog(folge("btnVersetzung", ve, "Versetzung/Übertragung ins neue Halbjahr oder in Abschluss",
                            {}, recht(22),
                            [](F f) {
                                f.hauptDialog(QStringLiteral("TFrm_NeuerAbschnittswechsel"),
                                              {{QStringLiteral("IstGruppenprozess"), true}});
                            }),
                      "TFrm_NeuerAbschnittswechsel");
        k.captionG = u("Versetzung/Übertragung ins neue Halbjahr");
        t << k;
    }
    t << knopf("btnAbschnittsdatenLoeschen", ve, "Abschnittsdaten löschen", {}, admin,
               A::gaAbschnittsDatenLoeschen);

    // The final-examination tab: right 22 like "Prüfungsnoten aus Teilleistungen holen", and the
    // loops pass only students whose grade data the user may change.
    const char *bk = "tsBKAbschluss";
    {
        // captionBK is the counterpart of captionG and applies at sfBK and sfSB, where the tab
        // itself is also titled differently by BKTabCaption.
        TKnopf k = mitOptionen(folge("btnBKAbschlDatenHolen", bk, "Fächer/Leistungsdaten holen", {},
                                     recht(22), [](F f) { f.BKLeistungsdatenHolen(); }),
                               "TFrm_NotenHolOptionen");
        k.captionBK = u("Leistungsdaten holen");
        t << k;
    }
    t << mitOptionen(
        mitFunktion(folge("btnBKTLNoten", bk, "Prüfungsnoten aus Teilleistungen holen", {}, recht(22),
                          [](F f) {
                              f.frei();
                              f.fuellen();
                              // The options dialog is looked up on the click and may be absent,
                              // because verfuegbar does not require it at sfBK and sfSB; the click
                              // then ends without effect. The dialog is given the target table
                              // from AbschlussNotenZiel, and its answer, not that target, goes to
                              // the function. An empty optional means cancelled, and nothing is
                              // calculated.
                              const TGruppenOptionen *d =
                                  GruppenOptionen(QStringLiteral("TFrmBKAbschlussNotenAusTeilleistungen"));
                              if (!d)
                                  return;
                              const std::optional<QVariantMap> a = (*d)(AbschlussNotenZiel(f.Lage()));
                              if (a)
                                  f.funktion(QStringLiteral("BKAbschlussNotenAusTeilleistungen"), *a);
                          }),
                    "BKAbschlussNotenAusTeilleistungen"),
        "TFrmBKAbschlussNotenAusTeilleistungen");
    // The examination steps share PruefungsSchrittAusfuehren and differ by a letter: Z, M, A and
    // U. They record no dependency, so only right 22 governs them and visibility is not
    // restricted. Z and A go straight to the step, while M and U free the dialogs and call fuellen
    // beforehand.
    t << folge("btnBKZulassung", bk, "Zulassung prüfen", {}, recht(22),
               [](F f) { f.PruefungsSchrittAusfuehren(QLatin1Char('Z')); });
    t << mitDialog(folge("btnBKSchriftlich", bk, "schriftliche Prüfungsnoten eingeben", {}, recht(22),
                         [](F f) {
                             f.frei();
                             f.fuellen();
                             // The situation is read at the click, after fuellen, not when the
                             // table is built. The final grade is shown at sfGY and sfSG for any
                             // year level, but at sfGE only for 11 or EF; a year 10 selection at
                             // sfGE gives false.
                             const TKnopfLage l = f.Lage();
                             const bool abschluss =
                                 l.sfIst({sfGY, sfSG}) ||
                                 (l.sf == sfGE && (IstASDJahrgang(l.eigenschaften, QStringLiteral("11")) ||
                                                   IstASDJahrgang(l.eigenschaften, QStringLiteral("EF"))));
                             f.hauptDialog(QStringLiteral("TFrm_GruppenZP10Noten"),
                                           {{QStringLiteral("ZeigeAbschlussNote"), abschluss}});
                         }),
                   "TFrm_GruppenZP10Noten");
    t << folge("btnBKMuendlich", bk, "Mündliche Prüfungen festlegen", {}, recht(22), [](F f) {
        f.frei();
        f.fuellen();
        f.PruefungsSchrittAusfuehren(QLatin1Char('M'));
    });
    t << folge("btnBKVorlaeufig", bk, "Vorläufige Abschlussnoten berechnen", {}, recht(22),
               [](F f) { f.VorlaeufigeAbschlussnoten(); });
    t << folge("btnBKAbschluss", bk, "Abschluss berechnen", {}, recht(22),
               [](F f) { f.PruefungsSchrittAusfuehren(QLatin1Char('A')); });
    t << folge("btnBKUebertragen", bk, "Abschlussnoten in Leistungsdaten übertr.", {}, recht(22), [](F f) {
        f.frei();
        // Overwriting existing grades has to be agreed first. Cancelling returns before fuellen
        // and before step U, though the embedded dialogs have already been freed.
        if (!f.information(
                u("Die vorhandenen Noten im aktuellen Lernabschnitt werden durch die Abschlussnoten "
                  "überschrieben")))
            return;
        f.fuellen();
        f.PruefungsSchrittAusfuehren(QLatin1Char('U'));
    });

    // The Abitur tab: right 22 as well; its loops skip students outside the permitted ones.
    const char *abi = "tsAbiAktionen";
    t << folge("btnAbiLeistungsdaten", abi, "Leistungsdaten holen", {}, recht(22),
               [](F f) { f.AbiLeistungsdatenHolen(); });
    t << knopf("btnAbiThema", abi, "Thema Projektkurs ermitteln", {}, recht(22), A::gaThemaProjektkurs);
    // The Abitur steps share AbiturSchleife, chosen by TAbiSchritt. Those whose text announces
    // overwriting or deleting ask first; the overall result starts without a question.
    t << folge("btnAbiKurseMarkieren", abi, "Kurse algorithmisch markieren", {}, recht(22), [](F f) {
        f.frei();
        if (f.warnung(u("Alle vorhandenen Kurs-Markierungen werden überschrieben")))
            f.AbiturSchleife(TFrm_GruppenInhalt::TAbiSchritt::KurseMarkieren);
    });
    t << folge("btnAbiZulassung", abi, "Abitur-Zulassung berechnen", {}, recht(22), [](F f) {
        f.frei();
        // Two separate consents, because admission also overwrites examination results already
        // entered. Cancelling the warning skips the second question, and either refusal leaves the
        // loop unstarted.
        if (f.warnung(u("Alle vorhandenen Abitur-Zulassungsdaten werden überschrieben")) &&
            f.bestaetigung(u("Es werden auch alle evtl. schon eingegebenen Prüfungsergebnisse "
                             "überschrieben...Trotzdem fortfahren?")))
            f.AbiturSchleife(TFrm_GruppenInhalt::TAbiSchritt::Zulassung);
    });
    t << mitDialog(folge("btnAbiErgebnisse", abi, "Prüfungsergebnisse eingeben", {}, recht(22),
                         dialog("TFrm_GruppenAbiNoten", true, true)),
                   "TFrm_GruppenAbiNoten");
    t << folge("btnAbiMuendlich", abi, "Mdl. Prüfungen A1-A3 festlegen", {}, recht(22), [](F f) {
        f.frei();
        if (f.warnung(u("Evtl. vorhandene Angaben zu mündl. Prüfungen werden bei diesem Vorgang gelöscht")))
            f.AbiturSchleife(TFrm_GruppenInhalt::TAbiSchritt::Muendlich);
    });
    t << folge("btnAbiGesamt", abi, "Gesamtergebnis berechnen", {}, recht(22), [](F f) {
        f.frei();
        f.AbiturSchleife(TFrm_GruppenInhalt::TAbiSchritt::Endergebnis);
    });
    t << mitDialog(folge("btnAbiZusatz", abi, "Zusatzdaten (Latinum...) eingeben", {}, recht(22),
                         dialog("TFrm_GruppenAbiZusatz", false, false)),
                   "TFrm_GruppenAbiZusatz");
    t << folge("btnAbiJahr", abi, "Abitur-Jahr setzen (für Statistik)", {}, recht(22),
               [](F f) { f.AbiturJahrSetzen(); });
    return t;
}

// Decides whether everything a button depends on exists; rights and school form are the rules'
// business. Each dependency is checked only when the entry names it, and one missing is enough to
// hide the button.
bool verfuegbar(const TKnopf &k, L l)
{
    // Without a hook in the situation the kind is checked against TGruppenAktion directly. The
    // three checks below have no such fallback: an unset hook counts as not available, so a
    // TKnopfLage built by hand must fill them or the buttons concerned vanish.
    if (k.art != A::gaNone &&
        !(l.artVerfuegbar ? l.artVerfuegbar(k.art) : TGruppenAktion::ArtVerfuegbar(k.art)))
        return false;
    if (k.dialog && !(l.dialogVerfuegbar && l.dialogVerfuegbar(QString::fromLatin1(k.dialog))))
        return false;
    if (k.funktion && !(l.funktionVerfuegbar && l.funktionVerfuegbar(QString::fromLatin1(k.funktion))))
        return false;
    // The final-examination fetch asks its options only away from the vocational forms.
    if (k.optionen && !l.sfIst({sfBK, sfSB}) &&
        !(l.optionenVerfuegbar && l.optionenVerfuegbar(QString::fromLatin1(k.optionen))))
        return false;
    return true;
}

} // namespace

// Built on the first call and kept until the program ends, so the reference and pointers to
// entries stay valid. Initialisation of the local static runs once even with concurrent first
// calls.
const QList<TKnopf> &GruppenKnoepfe()
{
    static const QList<TKnopf> t = tabelle();
    return t;
}

// Returns one status per table entry, hidden ones included, in table order. Callers have to look
// at sichtbar themselves.
QList<TKnopfStatus> KnopfStatus(const TKnopfLage &l)
{
    QList<TKnopfStatus> liste;
    for (const TKnopf &k : GruppenKnoepfe()) {
        TKnopfStatus s;
        s.name = QString::fromLatin1(k.name);
        s.tab = QString::fromLatin1(k.tab);
        // The sfG caption is tried first, then the one for sfBK and sfSB; an empty special caption
        // falls back to the general one. btnKurseTabelle reads "Lerngruppen/Kurse zuweisen" at sfG
        // and "Kurse zuweisen" everywhere else.
        s.caption = l.sf == sfG && !k.captionG.isEmpty()              ? k.captionG
                    : l.sfIst({sfBK, sfSB}) && !k.captionBK.isEmpty() ? k.captionBK
                                                                      : k.caption;
        // Both the rule and the availability check must agree. A running action does not affect
        // visibility, so the buttons keep their places while laeuft is set.
        s.sichtbar = (!k.sichtbar || k.sichtbar(l)) && verfuegbar(k, l);
        // laeuft disables every button regardless of its rule. The value says nothing about
        // visibility: btnEinzelkurs is hidden, yet with right 22 and nothing running its aktiv is
        // true.
        s.aktiv = !l.laeuft && (!k.aktiv || k.aktiv(l));
        liste << s;
    }
    return liste;
}

// Evaluates the whole table for one name, so a caller needing several buttons does better with
// KnopfStatus. An unknown name gives a default-constructed status, recognisable by its empty name.
TKnopfStatus KnopfStatusVon(const TKnopfLage &lage, const QString &name)
{
    for (const TKnopfStatus &s : KnopfStatus(lage))
        if (s.name == name)
            return s;
    return {};
}

// Totals can be calculated only if the absence modes fit the stages in the selection. With two
// stages both modes must be equal and 0 or 1: (0,0) and (1,1) pass, (0,1) and (2,2) do not. With
// SI or SII alone only that stage's mode counts, and just 2 is ruled out. No stage at all, or an
// unknown one, gives false.
bool FehlstundenSummenMoeglich(const TKnopfLage &l)
{
    const QStringList &klassen = l.eigenschaften.SekStufenFehlstd;
    if (l.eigenschaften.SekStufen.isEmpty())
        return false;
    if (klassen.size() == 2)
        return (l.fehlzeitenModus == 0 && l.fehlzeitenModusS2 == 0) ||
               (l.fehlzeitenModus == 1 && l.fehlzeitenModusS2 == 1);
    if (klassen.size() == 1 && klassen.first() == QLatin1String("SI"))
        return l.fehlzeitenModus != 2;
    if (klassen.size() == 1 && klassen.first() == QLatin1String("SII"))
        return l.fehlzeitenModusS2 != 2;
    return false;
}

// Narrower than FehlstundenSummenMoeglich: every stage involved must be in mode 1. Modes (0,0)
// therefore allow totals but give false here. It does not test SekStufen for being empty, so it
// does not replace the other check.
bool FehlstundenAusEinzelFehlzeiten(const TKnopfLage &l)
{
    const QStringList &klassen = l.eigenschaften.SekStufenFehlstd;
    if (klassen.size() == 2)
        return l.fehlzeitenModus == 1 && l.fehlzeitenModusS2 == 1;
    if (klassen.size() == 1 && klassen.first() == QLatin1String("SI"))
        return l.fehlzeitenModus == 1;
    if (klassen.size() == 1 && klassen.first() == QLatin1String("SII"))
        return l.fehlzeitenModusS2 == 1;
    return false;
}

// Allowed only with anzJgsJahr equal to 1 and late in the year. With two sections that means the
// second; with any other number the third or fourth, so section 2 of 4 gives false and section 3
// of 4 gives true.
bool MahnungenAutomatischMoeglich(const TKnopfLage &l)
{
    if (l.rahmen.anzJgsJahr != 1)
        return false;
    if (l.rahmen.anzahlAbschnitte == 2)
        return l.rahmen.aktAbschnitt == 2;
    return l.rahmen.aktAbschnitt == 3 || l.rahmen.aktAbschnitt == 4;
}

// Title of the tab tsBKAbschluss, which serves both kinds of final examination. The test matches
// the forms that get captionBK in KnopfStatus; a further vocational form would have to be added in
// both places.
QString BKTabCaption(TSchulForm sf)
{
    return sf == sfBK || sf == sfSB ? QStringLiteral("BK-Abschluss")
                                    : QStringLiteral("Zentrale Prüfung Jahrgang 10");
}

} // namespace groups
