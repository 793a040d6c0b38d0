// Promotion in the upper school of Gymnasium and Gesamtschule: the ten counted courses are
// selected area by area into a first group (German, mathematics, the continued language) and a
// second group, then the deficits of both groups decide.

#include <QLocale>
#include <cmath>

#include "core/util/schoolfunctions.h"
#include "rules/allgpruefungsalgorithmus.h"
#include "rules/allgregelhilfe.h"

namespace rules {

using namespace regelhilfe;

namespace {

const QString kBelegungsfehler = QStringLiteral("Belegungsfehler!");
const QString kZuWenigRelevant = QStringLiteral(
    "Zu wenig versetzungsrelevante Fächer. Der Algorithmus kann keine Versetzungsentscheidung vorschlagen");

// One subject area of the selection, in the regulation's order.
struct Bereich
{
    const char *schrittText; // ZuWenigKurse when fC0 is empty before the area
    // The pair feld and wert is the filter for the main courses in fC0 that belong to the area.
    const char *feld;
    const char *wert;
    const char *fehlt; // without the paragraph
    bool ersteGruppe;
    // Alle moves every main course found. Bilingual and SportArt do too, but first let the
    // teaching language fill the language slot. Religion falls back to PL, and only then looks at
    // the teaching language. FremdOderBeste moves at most one course.
    enum Art { Alle, Bilingual, SportArt, Religion, FremdOderBeste } art;
};

// The order of the rows matters: a course moved by one row is gone from fC0 for the rows after it,
// and each schrittText names the area of the row before. A new or moved row needs the text of its
// neighbour adjusted.
const Bereich kBereiche[] = {
    {"nach Bearbeitung der Fremdsprachen", "Fach", "D", "Deutsch fehlt", true, Bereich::Alle},
    {"nach Bearbeitung von Deutsch", "Fach", "M", "Mathematik fehlt", true, Bereich::Bilingual},
    {"nach Bearbeitung von Mathematik", "Fach", "SP",
     "Sport fehlt (Bei Abmeldung muss Sport aber ebenfalls belegt sein)", false, Bereich::SportArt},
    {"nach Bearbeitung von Sport", "FachgruppeIntern", "RE", "Religion oder Philosophie fehlt", false,
     Bereich::Religion},
    {"nach Bearbeitung von Religion/Philosophie", "FachgruppeIntern2", "GP",
     "Gesellschaftswissenschftliche Fächer fehlen", false, Bereich::FremdOderBeste},
    {"nach Bearbeitung der geselschaftswissenschaftlichen Fächer", "FachgruppeIntern", "BCP",
     "Physik, Biologie oder Chemie fehlen", false, Bereich::FremdOderBeste},
    {"nach Bearbeitung von Physik/Biologie/Chemie", "FachgruppeIntern", "MS", "Musische Fächer fehlen", false,
     Bereich::FremdOderBeste},
};

// The closing semicolon lets several ids be joined by plain appending, as the sport step does: 7
// and 12 become "7;12;".
QString idText(int id)
{
    return QString::number(id) + QLatin1Char(';');
}

// Average over the courses of both groups with a grade, cut after one decimal; 0 without any.
double durchschnitt(const TFachTabelle &a, const TFachTabelle &b)
{
    double summe = 0;
    int n = 0;
    for (const TFachTabelle *t : {&a, &b}) {
        for (const TFachZeile &z : *t) {
            // A row with the value 999 is left out of both sum and count. The values 2, 3 and 3
            // beside such a row give 80 / 3 = 26.67, which is cut to 2.6.
            const double v = NoteAlsZahl(z.NoteKrz, QString());
            if (v != 999) {
                summe += v;
                ++n;
            }
        }
    }
    if (n == 0) {
        return 0;
    }
    // The small allowance keeps a sum like 23/10 from being cut to 2.2 by binary rounding.
    return std::floor(summe * 10.0 / n + 1e-9) / 10.0;
}

} // namespace

// Works in two stages: the selection moves courses from fC0 into fC1 and fC2, then the decision
// reads only those two groups. Ergebnis ends as "V" for promotion, "N" for none, or "?" when no
// valid selection came about.
void TAllgPruefungsAlgorithmus::VersetzungOberstufe(QString &Ergebnis)
{
    Ergebnis = QStringLiteral("N");
    bool gewaehlt;
    if (allgschluessel::IstOberstufe02(fTeilPruefOrdKrz)) {
        gewaehlt = KurswahlGOSt02();
    } else {
        if (FIgnNichtGemahnte5) {
            NichtGemahnteIgnorieren();
        }
        gewaehlt = KurswahlGOSt();
    }
    // An incomplete selection must not reach the decision, which would judge half-filled groups
    // and could report a promotion.
    if (!gewaehlt) {
        Ergebnis = QStringLiteral("?");
        return;
    }
    Ergebnis = VersetzungsentscheidungOberstufe() ? QStringLiteral("V") : QStringLiteral("N");
}

namespace {

// The selection common to both regulations; `alt` marks APO-GOSt02 (paragraph messages, grade-6
// courses removed, languages by the lower-level count, group listing on success).
bool kurswahl(TAllgPruefungsAlgorithmus &a, bool alt)
{
    // The flag is raised at the start and lowered just before the successful return, so every
    // early exit leaves it set without further care.
    a.FBelegungsfehler = true;
    // Returns false so that a caller can report and leave the selection in one statement.
    auto fehler = [&](const QString &text, const QString &zweiteZeile) {
        a.MeldungHinzu(alt ? QStringLiteral("§8(2): ") + text : text);
        if (alt) {
            a.MeldungHinzu(zweiteZeile);
        }
        return false;
    };

    // This has to come before any area is looked at, so that a course with grade 6 cannot fill a
    // place. If the only German course has a 6, the German area reports it as missing.
    if (alt) {
        const QString sechsen = mitNoteGleich(a.fC0, 6);
        if (!sechsen.isEmpty()) {
            TPruefSchuelerDaten::FaecherEntfernen(a.fC0, sechsen);
        }
    }

    // The continued foreign language.
    const QString fsi = alleMit(a.fC0, QStringLiteral("FachgruppeIntern"), QStringLiteral("FSI"));
    // Under the older regulation the count is not taken from fsi, so it can be 1 while fsi is
    // empty. That is why the move below tests fsi first.
    const int sprachen = alt ? a.FAnzSprachenSI : idAnzahl(fsi);
    // Moves only the best continued language into the first group; the others stay in fC0 and can
    // still be taken when filling up. An id that is not positive means nothing was found, and
    // nothing is moved.
    auto besteFSI = [&]() {
        QString id;
        a.BestesFach(a.fC0, QStringLiteral("FachgruppeIntern"), id, 0, QStringLiteral("FSI"));
        if (id.toInt() > 0) {
            a.FaecherVerschieben(a.fC0, a.fC1, id);
        }
    };
    if (sprachen == 0) {
        if (alt) {
            a.MeldungHinzu(QStringLiteral("§8(2): Fremdsprache fehlt bzw. §11(2) Nr.2, Satz 4"));
            a.MeldungHinzu(kBelegungsfehler);
        } else {
            a.MeldungHinzu(QStringLiteral("Fortgeführte Fremdsprache fehlt"));
        }
        return false;
    }
    if (sprachen == 1) {
        if (!fsi.isEmpty()) {
            a.FaecherVerschieben(a.fC0, a.fC1, fsi);
        }
        // The NS course is only required to exist here. It stays in fC0 and competes for a place
        // later.
        if (alt && !a.fMSP &&
            alleMit(a.fC0, QStringLiteral("FachgruppeIntern"), QStringLiteral("NS")).isEmpty()) {
            a.MeldungHinzu(QStringLiteral("§8(5): Fremdsprache aus SII fehlt"));
            a.MeldungHinzu(kBelegungsfehler);
            return false;
        }
    } else if (sprachen == 2) {
        const QString fs89 = alleMit(a.fC0, QStringLiteral("FachgruppeIntern2"), QStringLiteral("FS89"));
        if (!fs89.isEmpty()) {
            a.FaecherVerschieben(a.fC0, a.fC2, fs89);
            // The list is read again after the move, so a course just put into the second group is
            // not moved a second time.
            const QString rest = alleMit(a.fC0, QStringLiteral("FachgruppeIntern"), QStringLiteral("FSI"));
            if (!rest.isEmpty()) {
                a.FaecherVerschieben(a.fC0, a.fC1, rest);
            }
            // FFSF records that the place for a second language or second science is taken. From
            // then on the teaching language is no longer examined, and filling up takes the best
            // remaining course instead of calling ZweitesFachWaehlen.
            a.FFSF = true;
        } else {
            besteFSI();
        }
    } else {
        besteFSI();
    }

    for (const Bereich &b : kBereiche) {
        // Running out of courses altogether is reported with the step reached, apart from the case
        // where courses remain but none fits the area.
        if (a.fC0.Leer()) {
            a.ZuWenigKurse(QString::fromUtf8(b.schrittText));
            return false;
        }
        QString ids = hauptkurse(a.fC0, QString::fromLatin1(b.feld), QString::fromLatin1(b.wert));
        bool bilingual = b.art == Bereich::Bilingual || b.art == Bereich::SportArt;
        if (ids.isEmpty() && b.art == Bereich::Religion) {
            ids = hauptkurse(a.fC0, QStringLiteral("Fach"), QStringLiteral("PL"));
            bilingual = true;
        }
        const QString fehlt = QString::fromUtf8(b.fehlt);
        if (ids.isEmpty()) {
            return fehler(fehlt, qstrcmp(b.wert, "D") == 0 ? QStringLiteral("Belegprüfung nicht bestanden")
                                                           : kBelegungsfehler);
        }
        if (b.art == Bereich::SportArt) {
            // A student excused from sport ("AT", exactly as the loader knows it) has no counted
            // sport course.
            QString at;
            for (const QString &id : idTeile(ids)) {
                const TFachZeile *z = a.fC0.Suchen(id.toInt());
                if (z && z->NoteKrz == QLatin1String("AT")) {
                    at += idText(z->ID);
                }
            }
            if (!at.isEmpty()) {
                TPruefSchuelerDaten::FaecherEntfernen(a.fC0, at);
                // The list is built anew because ids still names the removed rows. If nothing is
                // left, the area counts as settled and no sport course is moved; otherwise the
                // remaining ones go on as usual.
                ids = hauptkurse(a.fC0, QStringLiteral("Fach"), QStringLiteral("SP"));
                if (ids.isEmpty()) {
                    continue;
                }
            }
        }
        // A course taught in a foreign language takes precedence over a better grade; the best
        // course is sought only when there is none. Mode 0 merely collects the ids and leaves FFSF
        // alone.
        if (b.art == Bereich::FremdOderBeste) {
            QString fremd;
            a.BilingualeKurse(ids, 0, fremd);
            int id = ersteID(fremd);
            if (id == 0) {
                QString beste;
                a.BestesFach(a.fC0, QString::fromLatin1(b.feld), beste, 0, QString::fromLatin1(b.wert));
                id = std::max(beste.toInt(), 0);
            }
            ids = id > 0 ? idText(id) : QString();
        } else if (bilingual && !a.FFSF) {
            QString treffer;
            // Called for its effect on FFSF; the collected ids are not needed. It must run before
            // the move below, because it compares the teaching language with the courses already
            // in the groups. Once FFSF is set the call is skipped, so a later area cannot clear
            // it.
            a.BilingualeKurse(ids, -1, treffer);
        }
        if (!ids.isEmpty()) {
            a.FaecherVerschieben(a.fC0, b.ersteGruppe ? a.fC1 : a.fC2, ids);
        }
    }

    // Fill up to ten courses.
    QString schritt = QStringLiteral("nach Bearbeitung der musischen Fächer");
    // Each pass moves a course, sets FFSF or leaves the loop. With one course from the language
    // and from each of the seven areas there are eight; ZweitesFachWaehlen can add the ninth and
    // the best remaining course the tenth. Areas may move several courses, hence the test for ten
    // or more.
    for (;;) {
        if (a.fC1.Anzahl() + a.fC2.Anzahl() >= 10) {
            // Both groups have their own minimum, three and seven, so 4 + 6 courses fail although
            // they make ten. The older regulation counts rows, while the other counts only rows
            // with a grade better than 6: 3 + 7 with one 6 in the second group leaves 3 + 6 and
            // fails.
            bool genug;
            if (alt) {
                genug = a.fC1.Anzahl() > 2 && a.fC2.Anzahl() >= 7;
            } else {
                auto zaehlen = [](const TFachTabelle &t) {
                    int n = 0;
                    for (const TFachZeile &z : t) {
                        if (TPruefSchuelerDaten::FeldHatNote(z, QStringLiteral("Note")) &&
                            z.Zahl(QStringLiteral("Note")) < 6) {
                            ++n;
                        }
                    }
                    return n;
                };
                genug = zaehlen(a.fC1) >= 3 && zaehlen(a.fC2) >= 7;
            }
            if (!genug) {
                a.MeldungHinzu(kZuWenigRelevant);
                return false;
            }
            break;
        }
        if (a.fC0.Leer()) {
            a.ZuWenigKurse(schritt);
            return false;
        }
        // Set after the check for an empty fC0, so running dry on the first pass still names the
        // music step and only later passes name the filling up.
        schritt = QStringLiteral("beim Auffüllen auf 10 Kurse");
        if (a.FFSF) {
            QString id;
            a.BestesFach(a.fC0, QStringLiteral("Note"), id, 0, QString());
            const int bestes = std::max(id.toInt(), 0);
            if (bestes == 0) {
                // Only courses that are no main courses are left: they never count.
                a.ZuWenigKurse(schritt);
                return false;
            }
            a.FaecherVerschieben(a.fC0, a.fC2, idText(bestes));
        } else {
            a.FFSF = a.ZweitesFachWaehlen();
            if (!a.FFSF) {
                a.MeldungHinzu(QStringLiteral("§8(2): 2. Naturwissenschaft oder 2. Fremdsprache fehlt"));
                a.MeldungHinzu(kBelegungsfehler);
                return false;
            }
        }
    }

    if (alt) {
        a.MeldungHinzu(QStringLiteral("10 Kurse gefunden"));
        int gruppe = 1;
        for (const TFachTabelle *t : {&a.fC1, &a.fC2}) {
            a.MeldungHinzu(QStringLiteral(" "));
            a.MeldungHinzu(QStringLiteral("Gruppe %1").arg(gruppe++));
            a.MeldungHinzu(QStringLiteral("------------------"));
            for (const TFachZeile &z : *t) {
                a.MeldungHinzu(z.Fachname + QStringLiteral(", Note: ") + z.NoteKrz);
            }
        }
    }
    const double wert = durchschnitt(a.fC1, a.fC2);
    QString text;
    // A rerun on trial grades (re-examination search) writes nothing.
    if (!a.FNachprFaecherErmitteln) {
        a.DurchschnittSchreiben(QStringLiteral("Durchschnittsnote"), QStringLiteral("DSN_Text"), text, wert);
    }
    // text is still empty after a trial run, or when the call above supplied none. The German
    // locale then writes 2.3 as "2,3".
    if (text.isEmpty()) {
        text = QLocale(QLocale::German).toString(wert);
    }
    a.MeldungHinzu(QStringLiteral(" "));
    a.MeldungHinzu(QStringLiteral("Durchschnittsnote: ") + text);
    a.MeldungHinzu(QStringLiteral(" "));
    a.FBelegungsfehler = false;
    return true;
}

} // namespace

bool TAllgPruefungsAlgorithmus::KurswahlGOSt02()
{
    return kurswahl(*this, true);
}

bool TAllgPruefungsAlgorithmus::KurswahlGOSt()
{
    return kurswahl(*this, false);
}

// Finds the best course of each of the three subject groups and moves the one with the best grade
// into the second group. Grades 3, 2 and 2 for FS, NW and WN choose NW. It returns false, with
// FFSF untouched, only if none of the groups has a course in fC0.
bool TAllgPruefungsAlgorithmus::ZweitesFachWaehlen()
{
    const QString gruppen[] = {QStringLiteral("FS"), QStringLiteral("NW"), QStringLiteral("WN")};
    double note[3];
    int id[3];
    bool irgendeins = false;
    for (int i = 0; i < 3; ++i) {
        // A group without a course keeps 6 and id 0, so any better grade in another group beats
        // it.
        note[i] = 6;
        id[i] = 0;
        if (alleMit(fC0, QStringLiteral("Fachgruppe"), gruppen[i]).isEmpty()) {
            continue;
        }
        irgendeins = true;
        QString beste;
        BestesFach(fC0, QStringLiteral("Fachgruppe"), beste, 0, gruppen[i]);
        id[i] = std::max(beste.toInt(), 0);
        // FBesteNote is left behind by the BestesFach call just above and has to be saved before
        // the next round overwrites it.
        note[i] = FBesteNote;
    }
    if (!irgendeins) {
        return false;
    }
    // Ties go to the language, then to the science.
    int wahl;
    if (note[0] <= note[1] && note[0] <= note[2]) {
        wahl = 0;
    } else if (note[1] <= note[0] && note[1] <= note[2]) {
        wahl = 1;
    } else {
        wahl = 2;
    }
    if (id[wahl] > 0) {
        FaecherVerschieben(fC0, fC2, idText(id[wahl]));
    }
    FFSF = true;
    return true;
}

// Collects those of the given courses whose teaching language is neither blank nor "D". All three
// tables are searched, since a course may already have been moved. A negative Modus also updates
// FFSF.
void TAllgPruefungsAlgorithmus::BilingualeKurse(const QString &IDs, int Modus, QString &Treffer)
{
    Treffer.clear();
    for (const QString &idText : idTeile(IDs)) {
        const int id = idText.toInt();
        const TFachZeile *z = fC0.Suchen(id);
        if (!z) {
            z = fC1.Suchen(id);
        }
        if (!z) {
            z = fC2.Suchen(id);
        }
        if (!z) {
            continue;
        }
        const QString sprache = z->Unterichtssprache.trimmed();
        if (sprache.isEmpty() || sprache == QLatin1String("D")) {
            continue;
        }
        Treffer += QString::number(id) + QLatin1Char(';');
        if (Modus < 0) {
            // The teaching language fills the language slot unless that language is selected.
            bool gewaehlt = false;
            for (const TFachTabelle *t : {&fC1, &fC2}) {
                for (const TFachZeile &g : *t) {
                    // Only the first letter is compared, ignoring case, so teaching language "E"
                    // matches a selected subject "E5". The check above has ruled out an empty
                    // language, which makes at(0) valid.
                    if (g.Fach.startsWith(sprache.at(0), Qt::CaseInsensitive)) {
                        gewaehlt = true;
                    }
                }
            }
            FFSF = !gewaehlt;
        }
    }
}

// Expects the groups as the selection left them and tests the first group first, because its
// deficits weigh more. One 6 or two 5s there end the matter, a single 5 needs a balancing course
// from the same group, and without either the second group decides.
bool TAllgPruefungsAlgorithmus::VersetzungsentscheidungOberstufe()
{
    const QString kopf = QStringLiteral("Keine Versetzung:");
    QString liste;
    const QString g1_6 = mitNoteGleich(fC1, 6);
    if (!g1_6.isEmpty()) {
        auflisten(fC1, g1_6, liste);
        MeldungenAusListe(kopf, liste);
        return false;
    }
    const QString g1_5 = mitNoteGleich(fC1, 5);
    if (!g1_5.isEmpty()) {
        // The 5 is noted before the outcome is known, so each refusal below names it along with
        // its own reason.
        auflisten(fC1, g1_5, liste);
        if (idAnzahl(g1_5) > 1) {
            MeldungenAusListe(kopf, liste);
            return false;
        }
        const int bestes = bestesFach(*this, fC1);
        // FBesteNote belongs to the bestesFach call just above. A grade of 3 or better balances
        // the 5, while a 4 does not.
        if (bestes == 0 || !(FBesteNote < 4)) {
            listenEintrag(liste, QStringLiteral("Kein Ausgleichsfach unter den Kernfächern gefunden"));
            MeldungenAusListe(kopf, liste);
            return false;
        }
        AusgleichsfachMelden(idText(bestes), fC1, true, liste);
        // The one allowed 5 is already used up in the first group, so even a single 5 in the
        // second group prevents promotion.
        const QString g2_5 = mitNoteGleich(fC2, 5);
        if (!g2_5.isEmpty()) {
            auflisten(fC2, g2_5, liste);
            MeldungenAusListe(kopf, liste);
            return false;
        }
        MeldungHinzu(QStringLiteral("Versetzt!"));
        return true;
    }
    const QString g2 = defizite(fC2);
    const int n = idAnzahl(g2);
    // One deficit in the second group is tolerated unless it is a 6: a single 5 passes, while a
    // single 6 or two 5s are listed as the reason for refusal.
    if (n == 0 || (n == 1 && mitNoteGleich(fC2, 6).isEmpty())) {
        MeldungHinzu(QStringLiteral("Versetzt!"));
        return true;
    }
    auflisten(fC2, g2, liste);
    MeldungenAusListe(kopf, liste);
    return false;
}

// Writes its two lines in the same form for both regulations, paragraph included. It only reports;
// the caller still has to return false itself.
void TAllgPruefungsAlgorithmus::ZuWenigKurse(const QString &Schritt)
{
    MeldungHinzu(QStringLiteral("§8(1) Satz 2: Zu wenig Kurse (") + Schritt + QLatin1Char(')'));
    MeldungHinzu(QStringLiteral("Belegprüfungsfehler!"));
}

} // namespace rules
