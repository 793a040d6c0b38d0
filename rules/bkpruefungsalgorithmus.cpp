/*
 * Chooses the vocational rule for a pupil by regulation, section and kind of examination, runs it
 * and stores the outcome. The dispatcher works through a chain of rows in which the first match
 * wins; promotion rows set a partial key, run the check, may look for re-examination subjects and
 * then write the result. The working tables fC0 and fCS, the partial key and FAbbruch are shared
 * with the rule methods, so the order of these steps matters. The rest adapts keys to the edition
 * of the regulation, writes or resets results and registers the class with the factory.
 */
#include "rules/bkpruefungsalgorithmus.h"

#include <algorithm>

namespace rules {

namespace bkordnungen {
// Each list holds complete keys separated by semicolons. InListe compares whole entries, so a
// further variant of a regulation has to be added here before the dispatcher finds it.
const char *const AFK = "APO-BK-03/A-FK;APO-BK-11/A-FK;APO-BK-11/A-FK/BSA;APO-BK-15/A-FK";
const char *const AVBG = "APO-BK-03/A-VBG;APO-BK-11/A-VBG";
const char *const ABG = "APO-BK-03/A-BG;APO-BK-11/A-BG";
const char *const AJOA = "APO-BK-03/A-JOA;APO-BK-11/A-JOA";
const char *const AAV = "APO-BK-15/A-AV";
const char *const B = "APO-BK-03/B;APO-BK-11/B;APO-BK-15/B";
const char *const CBFSBAB = "APO-BK-03/C-BFS-BAB;APO-BK-11/C-BFS-BAB;APO-BK-15/C-BFS-BAB";
const char *const CBFSBK = "APO-BK-03/C-BFS-BK;APO-BK-11/C-BFS-BK;APO-BK-13/C-BFS-BK;APO-BK-15/C-BFS-BK";
const char *const CFOS = "APO-BK-03/C-FOS;APO-BK-11/C-FOS;APO-BK-15/C-FOS";
const char *const DBAB = "APO-BK-03/D-BAB;APO-BK-11/D-BAB;APO-BK-15/D-BAB";
const char *const DFOS13 = "APO-BK-03/D-FOS13;APO-BK-11/D-FOS13;APO-BK-15/D-FOS13";
// Unlike the lists above, these entries are compared as beginnings, so longer keys that start with
// one of them match too.
const char *const EPraefixe = "APO-BK-03/E;APO-BK-11/E;APO-BK-15/E";

// Compares whole entries without regard to case. "APO-BK-15/B/V11" is therefore not found in a
// list that holds only "APO-BK-15/B".
bool InListe(const QString &Text, const char *Liste)
{
    const QStringList items = QString::fromLatin1(Liste).split(QLatin1Char(';'));
    for (const QString &i : items)
        if (Text.compare(i, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace bkordnungen

namespace {

// Counterpart of InListe that accepts a key as soon as it starts with an entry.
bool bkAlgBeginntMitEinem(const QString &Text, const char *Liste)
{
    const QStringList items = QString::fromLatin1(Liste).split(QLatin1Char(';'));
    for (const QString &i : items)
        if (Text.startsWith(i, Qt::CaseInsensitive))
            return true;
    return false;
}

bool bkAlgIstTextnote(const QString &krz)
{
    return krz == QLatin1String("AT") || krz == QLatin1String("E1") || krz == QLatin1String("E2") ||
           krz == QLatin1String("E3");
}

void bkAlgTextnotenEntfernen(TFachTabelle &t)
{
    std::erase_if(t.Zeilen, [](const TFachZeile &z) { return bkAlgIstTextnote(z.NoteKrz); });
}

// Sets the vocational rules as the factory's choice for "BK", "SB" and "WB".
const bool kBKRegelnRegistriert = [] {
    // Runs while static objects are initialised, before anything asks the factory for an algorithm
    // from main onwards.
    BKPruefungsAlgorithmusRegistrieren(
        [](db::Connection *Verbindung) -> std::unique_ptr<TPruefungsAlgorithmus> {
            return std::make_unique<TBKPruefungsAlgorithmus>(Verbindung);
        });
    return true;
}();

} // namespace

// A call from another translation unit ties this one into the program. Without such a reference a
// linker may leave the object out of a static library, and the registration would not run.
bool BKRegelnRegistriert()
{
    return kBKRegelnRegistriert;
}

const QString TBKPruefungsAlgorithmus::HinweisAbschlusspruefung =
    QStringLiteral("Die Prüfungsordnung des Schülers/der Schülerin umfasst eine Abschlussprüfung. Bitte "
                   "verwenden Sie die Kartei-Seite \"BK-Abschluss\".");

TBKPruefungsAlgorithmus::TBKPruefungsAlgorithmus(db::Connection *Verbindung, rest::TDM_REST *rest)
    : TPruefungsAlgorithmus(Verbindung, rest)
{
}

TBKPruefungsAlgorithmus::~TBKPruefungsAlgorithmus() = default;

// --- choice of the rule ------------------------------------------------------------------------

void TBKPruefungsAlgorithmus::TeilPruefOrdAusfuehren(QString &Ergebnis)
{
    using namespace bkordnungen;
    // Both tables are filtered, because NachpruefungsfaecherErmitteln reloads fC0 from fCS and
    // would otherwise bring the text grades back.
    bkAlgTextnotenEntfernen(fC0);
    bkAlgTextnotenEntfernen(fCS);

    const QString &po = fPruefOrdnung;
    const TBKGliederung gl = FBKGliederung;
    const QString &art = FPruefungsArt;
    // v and a are fixed here, before row 10 may change FPruefungsArt. That row therefore tests the
    // member itself.
    const bool v = art == QLatin1String("V");
    const bool a = art == QLatin1String("A");
    const QString &modus = FBK_Modus;
    auto glIn = [gl](std::initializer_list<TBKGliederung> l) {
        return std::find(l.begin(), l.end(), gl) != l.end();
    };
    // "N" of a promotion becomes "NP" when a re-examination would help.
    auto nachpruefung = [this](QString &erg) {
        // The search reads fTeilPruefOrdKrz, so the row must have set its key before this call.
        // Other results than "N" pass through unchanged.
        if (erg == QLatin1String("N") && NachpruefungsfaecherErmitteln())
            erg = QStringLiteral("NP");
    };

    // Every row but the last requires FBK_Aktiv, so without it the chain ends in row 14 with "?".
    if (FBK_Aktiv && InListe(po, AFK)) { // row 1
        if (v) {
            VersetzungPruefen(Ergebnis);
            // No re-examination is looked for in this row; whatever is not "V" becomes "VN" before
            // it is written.
            if (Ergebnis != QLatin1String("V"))
                Ergebnis = QStringLiteral("VN");
            VersetzungSchreiben(Ergebnis);
            AbschlussSchreiben(0, QString());
        } else {
            if (glIn({glA01, glA03, glA04})) {
                BerufsschulabschlussPruefen(Ergebnis);
            } else if (glIn({glA02, glA16})) {
                if (modus == QLatin1String("A")) {
                    // The examination needs both an existing BAP record and a practical grade; 999
                    // marks the latter as missing.
                    if (FBAP_Vorhanden && FPraktPrfNote != 999)
                        AbschlusspruefungACDAusfuehren(Ergebnis);
                    else
                        MeldungHinzu(
                            QStringLiteral("Keine Berufsabschlussprüfung oder keine Berufsabschlussnote"));
                } else if (modus == QLatin1String("Z")) {
                    BerufsschulabschlussPruefen(Ergebnis);
                    AbschlusspruefungACDAusfuehren(Ergebnis);
                }
            }
            // Set for the examination branch only; after a promotion check in this row FAbbruch
            // keeps its value.
            FAbbruch = true;
        }
    } else if (FBK_Aktiv && InListe(po, AVBG)) { // row 2
        AnforderungenVBGPruefen(Ergebnis);
        FAbbruch = true;
    } else if (FBK_Aktiv && InListe(po, ABG)) { // row 3
        BeruflicheGrundbildungPruefen(Ergebnis);
        FAbbruch = true;
    } else if (FBK_Aktiv && InListe(po, AJOA)) { // row 4
        AnforderungenJOAPruefen(Ergebnis);
        FAbbruch = true;
    } else if (FBK_Aktiv && InListe(po, AAV)) { // row 5
        AnforderungenAVPruefen(Ergebnis);
        FAbbruch = true;
    } else if (FBK_Aktiv && InListe(po, B)) { // row 6
        if (v) {
            // Of the keys set here only the V11 one is known to NachpruefungsfaecherErmitteln. For
            // B08, B09 and B10 the search therefore finds nothing and an "N" stays "N".
            if (glIn({glB01, glB02}))
                fTeilPruefOrdKrz = SchluesselAnpassen(QStringLiteral("APO-BK-15/B/V11"));
            else if (gl == glB08)
                fTeilPruefOrdKrz = SchluesselAnpassen(QStringLiteral("APO-BK-15/B08/V"));
            else if (gl == glB09)
                fTeilPruefOrdKrz = SchluesselAnpassen(QStringLiteral("APO-BK-15/B09/V"));
            else if (gl == glB10)
                fTeilPruefOrdKrz = SchluesselAnpassen(QStringLiteral("APO-BK-15/B10/V"));
            VersetzungBPruefen(Ergebnis);
            nachpruefung(Ergebnis);
            VersetzungSchreiben(Ergebnis);
            AbschlussSchreiben(0, QString());
        } else {
            if (gl == glB01)
                PruefungB01Ausfuehren(Ergebnis);
            else if (glIn({glB02, glB07}))
                PruefungB02B07Ausfuehren();
            else if (gl == glB03)
                PruefungB03Ausfuehren();
            else if (gl == glB06)
                BeruflicheGrundbildungPruefen(Ergebnis);
            else if (glIn({glB08, glB09, glB10}))
                PruefungB08B10Ausfuehren(Ergebnis);
            FAbbruch = true;
        }
    } else if (FBK_Aktiv && (InListe(po, CBFSBAB) || InListe(po, CBFSBK))) { // rows 7 and 8
        // Both regulations share this row; bk selects the key and decides whether a promotion
        // check also ends the run.
        const bool bk = !InListe(po, CBFSBAB);
        if (v) {
            fTeilPruefOrdKrz = SchluesselAnpassen(bk ? QStringLiteral("APO-BK-15/C-BFS-BK/V")
                                                     : QStringLiteral("APO-BK-15/C-BFS-BAB/V"));
            VersetzungPruefen(Ergebnis);
            nachpruefung(Ergebnis);
            VersetzungSchreiben(Ergebnis);
            // Tested after the re-examination search, so "NP" counts as not promoted and leads to
            // the check of D and M instead.
            if (FLSEntlassart == QLatin1String("O"))
                MittlererAbschlussPruefen(Ergebnis == QLatin1String("V"));
            else
                AbschlussSchreiben(0, QString());
            if (bk)
                FAbbruch = true;
        } else if (a) {
            AbschlusspruefungACDAusfuehren(Ergebnis);
            FAbbruch = true;
        }
    } else if (FBK_Aktiv && InListe(po, CFOS)) { // row 9
        // The "V" branches cover C05 and C07 only. Another section with "V" gets no result here,
        // but the run still ends.
        if (v && gl == glC05) {
            fTeilPruefOrdKrz = SchluesselAnpassen(QStringLiteral("APO-BK-15/C-FOS/VP_MSA"));
            VersetzungPruefen(Ergebnis);
            nachpruefung(Ergebnis);
            VersetzungSchreiben(Ergebnis);
            AbschlussSchreiben(0, Ergebnis == QLatin1String("V") ? QStringLiteral("1P") : QString());
            if (FLSEntlassart == QLatin1String("O"))
                MittlererAbschlussPruefen(Ergebnis == QLatin1String("V"));
        } else if (v && gl == glC07) {
            fTeilPruefOrdKrz = SchluesselAnpassen(QStringLiteral("APO-BK-15/C-FOS/V12B"));
            // C07 is promoted without a look at the grades.
            VersetzungSchreiben(QStringLiteral("V"));
            AbschlussSchreiben(0, QString());
            Ergebnis = QStringLiteral("V");
        } else if (a) {
            AbschlusspruefungACDAusfuehren(Ergebnis);
        }
        FAbbruch = true;
    } else if (FBK_Aktiv && InListe(po, DBAB) && glIn({glD01, glD02})) { // row 10
        // This key turns the run into kind "F" before the kind is tested, whatever was chosen
        // before. The change to FPruefungsArt remains after the call.
        if (fTeilPruefOrdKrz.compare(QLatin1String("APO-BK-15/D-BAB/FHR-S"), Qt::CaseInsensitive) == 0)
            FPruefungsArt = QStringLiteral("F");
        if (FPruefungsArt == QLatin1String("V")) {
            fTeilPruefOrdKrz = SchluesselAnpassen(QStringLiteral("APO-BK-15/D-BAB/V11"));
            VersetzungPruefen(Ergebnis);
            nachpruefung(Ergebnis);
            VersetzungSchreiben(Ergebnis);
            // Only a full promotion writes the school part of the FHR and ends the run; "N" and
            // "NP" do neither.
            if (Ergebnis == QLatin1String("V")) {
                FHRSchulischerTeilSchreiben();
                FAbbruch = true;
            }
        } else if (FPruefungsArt == QLatin1String("A")) {
            PruefungDBABAusfuehren(Ergebnis);
            FAbbruch = true;
        } else if (FPruefungsArt == QLatin1String("F")) {
            FHRSchulischerTeilSchreiben();
            FAbbruch = true;
        }
    } else if (FBK_Aktiv && InListe(po, DBAB) && glIn({glD03, glD04})) { // row 11
        ErzieherQualifikationPruefen(Ergebnis);
        FAbbruch = true;
    } else if (FBK_Aktiv && InListe(po, DFOS13)) { // row 12
        AbschlusspruefungACDAusfuehren(Ergebnis);
        // After a result of "A" the run may go on, so FAbbruch is left as it was.
        if (Ergebnis != QLatin1String("A"))
            FAbbruch = true;
    } else if (FBK_Aktiv && bkAlgBeginntMitEinem(po, EPraefixe)) { // row 13
        // For kinds other than "A" the row matches but does nothing, which also keeps the message
        // of row 14 from appearing.
        if (a) {
            FachschulpruefungAusfuehren(Ergebnis);
            FAbbruch = true;
        }
    } else { // row 14
        Ergebnis = QStringLiteral("?");
        MeldungHinzu(
            QStringLiteral("Für die Prüfungsordnung des Schülers ist noch kein Algorithmus vorhanden"));
    }
    // The partial key is valid for one run only. A caller that wants a particular one, such as the
    // FHR-S key of row 10, has to set it again before each call.
    fTeilPruefOrdKrz.clear();
    fTeilPruefOrdLang.clear();
}

// --- keys and the result writer ------------------------------------------------------------------

QString TBKPruefungsAlgorithmus::SchluesselAnpassen(const QString &Schluessel) const
{
    // Keys are written in the code with edition 15 and moved to the pupil's edition here. Only the
    // first "15" is replaced: under APO-BK-11, "APO-BK-15/B/V11" becomes "APO-BK-11/B/V11". Under
    // other regulations, APO-BK-03 among them, the key stays at 15.
    QString s = Schluessel;
    const int i = s.indexOf(QLatin1String("15"));
    if (i < 0)
        return s;
    if (IstAPOBK11())
        s.replace(i, 2, QStringLiteral("11"));
    else if (IstAPOBK13())
        s.replace(i, 2, QStringLiteral("13"));
    return s;
}

// Tells whether the certificate letter Buchstabe ranks above the one held in FLSEntlassart. A
// hierarchy line names a letter, an equals sign and the lower letters between hyphens; with
// "D=-A-B-C-" a D ranks above a held B. The first line for the letter decides, even if its list
// lacks the held one.
bool TBKPruefungsAlgorithmus::AbschlussHoeher(const QString &Buchstabe) const
{
    for (const QString &zeile : FAbschlussHierarchie) {
        const int p = zeile.indexOf(QLatin1Char('='));
        if (p < 0)
            continue;
        if (zeile.left(p).trimmed().compare(Buchstabe, Qt::CaseInsensitive) == 0)
            return zeile.mid(p + 1).contains(QLatin1Char('-') + FLSEntlassart + QLatin1Char('-'),
                                             Qt::CaseInsensitive);
    }
    // Without a line for the letter the alphabet decides, so D ranks above B.
    return QString::compare(Buchstabe, FLSEntlassart, Qt::CaseSensitive) > 0;
}

// Writes the general and the vocational outcome to the pupil, section and BK tables. For both
// codes 0 means reached and 1 not reached. With 2, Allg can still store SchluesselA but leaves
// Bestanden alone, and Beruf leaves the vocational columns alone.
void TBKPruefungsAlgorithmus::BKAbschlussSchreiben(int Allg, int Beruf, const QString &Ersatzcode,
                                                   const QString &Meldung, const QString &Entlassart,
                                                   const QString &SchluesselB, const QString &SchluesselA)
{
    // Stays true when no Entlassart is given or no certificate is held yet, so nothing holds back
    // the new key.
    bool hoeher = true;
    if (!Entlassart.isEmpty()) {
        // The second character of Entlassart is the letter of the general certificate; the first
        // belongs to the other part of the code.
        if (!FLSEntlassart.isEmpty() && Entlassart.size() >= 2)
            hoeher = AbschlussHoeher(Entlassart.mid(1, 1));
        QString code = Entlassart;
        if (!hoeher && Entlassart.size() > 1) {
            if (!Ersatzcode.isEmpty()) {
                code = Ersatzcode;
            } else {
                code = Entlassart;
                // A certificate that is not higher must not show up as a new one, so the letter
                // becomes A: "1D" gives "1A". If the result is not in the list, as with "4A" from
                // "4D", "0A" is used.
                code[1] = QLatin1Char('A');
                static const QStringList erlaubt = {QStringLiteral("0A"), QStringLiteral("1A"),
                                                    QStringLiteral("3A"), QStringLiteral("5A"),
                                                    QStringLiteral("6A"), QStringLiteral("9A")};
                if (!erlaubt.contains(code))
                    code = QStringLiteral("0A");
            }
        }
        Schreiben(QStringLiteral("UPDATE Schueler SET EntlassArt=?, Entlassjahrgang_ID=? WHERE ID=?"),
                  {code, FJahrgang_ID, FS_ID});
    }

    // Failure in both parts is settled here as a whole, because the steps below would not set
    // Abschlussart to 2. The keys are cleared even if a higher certificate was held before;
    // EntlassArt has already been written above.
    if (Allg == 1 && Beruf == 1) {
        Schreiben(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Abschlussart=2, Abschluss=NULL, "
                                 "Abschluss_B=NULL WHERE ID=?"),
                  {FA_ID});
        Schreiben(
            QStringLiteral("UPDATE SchuelerBKAbschluss SET Bestanden=?, BestandenBA=? WHERE Schueler_ID=?"),
            {QStringLiteral("-"), QStringLiteral("-"), FS_ID});
        if (!Meldung.isEmpty())
            MeldungHinzu(Meldung);
        return;
    }

    // One part reached is enough for Abschlussart 1, even if the other one failed.
    if (Allg == 0 || Beruf == 0)
        Schreiben(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Abschlussart=1 WHERE ID=?"),
                  {FA_ID});
    if (Allg == 0 || Allg == 1)
        Schreiben(QStringLiteral("UPDATE SchuelerBKAbschluss SET Bestanden=? WHERE Schueler_ID=?"),
                  {Allg == 0 ? QStringLiteral("+") : QStringLiteral("-"), FS_ID});
    // When an equal or higher certificate is held, Abschluss is neither set nor cleared, and the
    // message says so. Bestanden has been written before this test and does not depend on it.
    if (hoeher) {
        if (Allg == 1)
            Schreiben(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Abschluss=NULL WHERE ID=?"),
                      {FA_ID});
        else if ((Allg == 0 || Allg == 2) && !SchluesselA.isEmpty())
            Schreiben(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Abschluss=? WHERE ID=?"),
                      {SchluesselA, FA_ID});
        if (!Meldung.isEmpty())
            MeldungHinzu(Meldung);
    } else if (!Meldung.isEmpty()) {
        MeldungHinzu(Meldung + QStringLiteral(", höherer allgemein-bildender Abschluss vorhanden"));
    }
    if (Beruf == 1) {
        Schreiben(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Abschluss_B=NULL WHERE ID=?"),
                  {FA_ID});
        Schreiben(QStringLiteral("UPDATE SchuelerBKAbschluss SET BestandenBA=? WHERE Schueler_ID=?"),
                  {QStringLiteral("-"), FS_ID});
    } else if (Beruf == 0) {
        // An empty key is written as an empty text, not as NULL.
        Schreiben(QStringLiteral("UPDATE SchuelerLernabschnittsdaten SET Abschluss_B=? WHERE ID=?"),
                  {SchluesselB.isNull() ? QStringLiteral("") : SchluesselB, FA_ID});
        Schreiben(QStringLiteral("UPDATE SchuelerBKAbschluss SET BestandenBA=? WHERE Schueler_ID=?"),
                  {QStringLiteral("+"), FS_ID});
    }
}

// --- resets --------------------------------------------------------------------------------------

void TBKPruefungsAlgorithmus::BKErgebnisseZuruecksetzen(int Schueler_ID)
{
    // Clears the stored examination results and averages of the given pupil. Sections C03 and C13
    // then get ZertifikatBK filled again, so this update has to come first or it would wipe that
    // value.
    Schreiben(
        QStringLiteral("UPDATE SchuelerBKAbschluss SET Zulassung=NULL,Bestanden=NULL,ZertifikatBK=NULL,"
                       "ZulassungErwBK=NULL,BestandenErwBK=NULL,ZulassungBA=NULL,BestandenBA=NULL WHERE "
                       "Schueler_ID=?"),
        {Schueler_ID});
    Schreiben(QStringLiteral("UPDATE Schueler SET EntlassArt=NULL, Durchschnittsnote=NULL, DSN_Text=NULL,"
                             "DurchschnittsnoteFHR=NULL, DSN_FHR_Text=NULL WHERE ID=?"),
              {Schueler_ID});
    if (FBKGliederung != glC03 && FBKGliederung != glC13)
        return;
    bool vorhanden = false;
    if (FConTessil) {
        // Any section of the pupil that holds the BK key, in the edition of the current
        // regulation, counts as proof. Without a connection the answer is no and "-" is written.
        const QVariant id =
            Wert(QStringLiteral(
                     "SELECT ID FROM SchuelerLernabschnittsdaten WHERE Schueler_ID=? AND Abschluss_B=?"),
                 {Schueler_ID, SchluesselAnpassen(QStringLiteral("APO-BK-15/C-BFS-BK/BK"))});
        vorhanden = id.isValid() && !id.isNull();
    }
    Schreiben(QStringLiteral("UPDATE SchuelerBKAbschluss SET ZertifikatBK=? WHERE Schueler_ID=?"),
              {vorhanden ? QStringLiteral("+") : QStringLiteral("-"), Schueler_ID});
}

void TBKPruefungsAlgorithmus::MuendlichePruefungenZuruecksetzen()
{
    // Emptying NoteAbschluss matters for BKAbschlussnotenBerechnen, which skips grades that are
    // already set outside C01 and C02. Only the database changes here; a table already in memory
    // keeps its values until it is loaded again.
    Schreiben(
        QStringLiteral("UPDATE SchuelerBKFaecher SET MdlPruefung=?, MdlPruefungFW=?, NoteMuendlich=NULL, "
                       "NoteAbschluss=NULL, NotePrfGesamt=NULL, NoteAbschlussBA=Null WHERE Schueler_ID=?"),
        {QStringLiteral("-"), QStringLiteral("-"), FS_ID});
}

bool TBKPruefungsAlgorithmus::IstAPOBK11() const
{
    // Tests the beginning of the pupil's regulation, so every variant below this edition counts.
    // SchluesselAnpassen relies on it.
    return fPruefOrdnung.startsWith(QLatin1String("APO-BK-11"), Qt::CaseInsensitive);
}

bool TBKPruefungsAlgorithmus::IstAPOBK13() const
{
    return fPruefOrdnung.startsWith(QLatin1String("APO-BK-13"), Qt::CaseInsensitive);
}

bool TBKPruefungsAlgorithmus::IstFachschule() const
{
    // The answer changes averages and admission limits elsewhere. A section not listed here falls
    // under the general rule, which still admits two 5s, and gets no extra share for written
    // grades in the FHR average.
    switch (FBKGliederung) {
    case glE01:
    case glE02:
    case glE03:
    case glE04:
    case glE05:
    case glE06:
    case glE07:
    case glE13:
        return true;
    default:
        return false;
    }
}

} // namespace rules
