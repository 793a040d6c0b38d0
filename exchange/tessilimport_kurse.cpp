// The course kinds: courses and the lesson lines of a class (from the course file or the lines
// of a lesson sheet), the grade-level lists of courses and the extra teachers of courses. Every
// statement of a line runs under the line's savepoint.

#include <QFileInfo>

#include "core/util/textfunctions.h"
#include "exchange/fachpruefer.h"
#include "exchange/importtext.h"
#include "exchange/tessilimport.h"
#include "masterdata/jahrgangtester.h"
#include "masterdata/kurspruefer.h"

namespace tessilimport_kurse {

bool ganzeZahl(const QString &text, int &zahl)
{
    return importtext::GanzeZahl(text, zahl);
}

// Hours as a number, with "," or "." as decimal separator.
bool stundenLesen(const QString &text, double &wert)
{
    QString t = NormalizeDecimalText(text.trimmed());
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    wert = t.toDouble(&ok);
    return ok && qIsFinite(wert);
}

QString falscheStunden(const QString &text, int zeile)
{
    return QStringLiteral("Falsche Wochenstunden (%1) in Zeile %2").arg(text).arg(zeile);
}

// The functions below share one checker, so what KurseLaden reads into it is what
// KursZeileImportieren searches. It is created on first use because an import may run before
// anything else has needed it.
TKursPruefer *pruefer()
{
    return KursPruefer() ? KursPruefer() : createKursPruefer();
}

// The initialiser runs before main or when the library is loaded, so DateiImportRegistrieren must
// already work at that time. The bool exists to trigger the call. Kurse.dat needs a lambda because
// ImportiereKurse has a second parameter, which a member pointer would not fill with its default.
const bool registriert = [] {
    TTessilImport::DateiImportRegistrieren(
        QStringLiteral("Kurse.dat"), [](TTessilImport &imp, const QString &fn) { imp.ImportiereKurse(fn); });
    TTessilImport::DateiImportRegistrieren(QStringLiteral("KurseJahrgaenge.dat"),
                                           &TTessilImport::ImportiereKurseJahrgaenge);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("KurseLehrkraefte.dat"),
                                           &TTessilImport::ImportiereKursLehrer);
    return true;
}();

} // namespace tessilimport_kurse

// Takes its lines from AList or, if that is empty, from the file, and decides for each line
// between a course and the lesson of a class. The result is the ID of the last course line that
// gave one, or -1 if none did or the file could not be read; class lessons do not change it.
int TTessilImport::ImportiereKurse(const QString &fn, const QStringList &AList)
{
    if (AList.isEmpty()) {
        if (!QFileInfo::exists(fn))
            return -1;
        if (!DateiLaden(fn))
            return -1;
    } else {
        FImportListe = AList;
    }
    CaptionSetzen(QStringLiteral("Kurse"));
    TKursPruefer *kp = tessilimport_kurse::pruefer();
    // Courses and claims of an earlier run are dropped first. A course left in the checker would
    // make KurseLaden skip its term, and an old claim in FKurseDerDatei would hide a course from
    // the lines of this file.
    kp->Reset();
    FKurseDerDatei.clear();
    int ergebnis = -1;
    const int diesesJahr = QDate::currentDate().year();
    ListeImportieren(
        [&] {
            // Both lists belong to one line. They record which courses the line created and which
            // it claimed, so that exactly these can be undone below if the line fails.
            FNeueKurseDerZeile.clear();
            FKurseDerDateiZeile.clear();
            if (FImportListe.at(Zeile() - 1).trimmed().isEmpty())
                return true;
            int jahr = 0, abschnitt = 0, spalte2 = 0;
            // The layout is decided line by line: column 2 holds the year in one layout and the
            // class in the other. If the current year is 2030, the numbers 2020 to 2035 count as a
            // year, while "05A", an empty cell or the number 101 lead to the class layout.
            const bool jahresLayout = tessilimport_kurse::ganzeZahl(Feld(2), spalte2) &&
                                      spalte2 >= diesesJahr - 10 && spalte2 <= diesesJahr + 5;
            if (jahresLayout) {
                if (!FeldAnzahlPruefen({9, 10, 11}))
                    return false;
                // The conditions run from left to right, so AbschnittIDHolen is asked only after
                // year and section have been read and are not 0. Its result is kept in sja for the
                // import of the line.
                int sja = -1;
                if (Feld(1).isEmpty() || !tessilimport_kurse::ganzeZahl(Feld(2), jahr) ||
                    !tessilimport_kurse::ganzeZahl(Feld(3), abschnitt) || jahr == 0 || abschnitt == 0 ||
                    (sja = AbschnittIDHolen(jahr, abschnitt)) < 0) {
                    ZeilenMeldung(
                        QStringLiteral("Keine Kursbezeichnung oder falsches Jahr oder Abschnitt in Zeile %1")
                            .arg(Zeile()));
                    return false;
                }
                // With "J" in column 10 of the year layout, column 1 is the name of a class and
                // not of a course. KlassenunterrichtImportieren reads it that way.
                if (Feld(10).toUpper() == u"J")
                    KlassenunterrichtImportieren(true, sja, jahr, abschnitt);
                else if (const int id = KursZeileImportieren(true, sja, true); id > 0)
                    ergebnis = id;
            } else {
                // The class layout has no upper limit, because pairs of hours and extra teacher
                // may follow from column 13 on. The result of the check is ignored since the line
                // is refused anyway.
                if (FeldAnzahl() < 10) {
                    FeldAnzahlPruefen({});
                    return false;
                }
                int sja = -1;
                if (!tessilimport_kurse::ganzeZahl(Feld(3), jahr) ||
                    !tessilimport_kurse::ganzeZahl(Feld(4), abschnitt) || jahr == 0 || abschnitt == 0 ||
                    (sja = AbschnittIDHolen(jahr, abschnitt)) < 0) {
                    ZeilenMeldung(QStringLiteral("Falsches Jahr oder Abschnitt in Zeile %1").arg(Zeile()));
                    return false;
                }
                KurseLaden(sja);
                // A class in column 2 makes the line a class lesson even if column 1 names a
                // course; KlassenunterrichtImportieren then handles that course itself. Without a
                // class the line stands for the course alone.
                if (!Feld(2).isEmpty())
                    KlassenunterrichtImportieren(false, sja, jahr, abschnitt);
                else if (const int id = KursZeileImportieren(false, sja, true); id > 0)
                    ergebnis = id;
            }
            // A course of a line that is taken back must not be found by later lines.
            if (FZeileFehlgeschlagen)
                for (const int id : std::as_const(FNeueKurseDerZeile))
                    if (TKursInfo *k = kp->KursInfoAusID(id))
                        k->SJA_ID = 0;
            // The claims are released for courses that existed before as well as for new ones, so
            // a later line may still take them. The early returns above come before a course is
            // created or claimed and therefore have nothing to undo.
            if (FZeileFehlgeschlagen)
                for (const int id : std::as_const(FKurseDerDateiZeile))
                    FKurseDerDatei.remove(id);
            return true;
        },
        false, true);
    FNeueKurseDerZeile.clear();
    // The map holds pointers to the checker's entries, so it is emptied before the checker is
    // reset.
    FKurseDerDatei.clear();
    FImportListe.clear();
    kp->Reset();
    FKurseImportiert = true;
    return ergebnis;
}

// Reads the courses of a term into the checker unless it already holds some of that term. The
// database is then not asked again for them, so code that inserts a course must also pass it to
// Add, as KursZeileImportieren does.
void TTessilImport::KurseLaden(int abschnittID)
{
    TKursPruefer *kp = tessilimport_kurse::pruefer();
    if (kp->JahrAbschnittVorhanden(abschnittID))
        return;
    // The checker holds grade-level lists only of visible grade levels, which this run may just
    // have imported: the tester reads them afresh.
    JahrgangTesterFreigeben();
    JahrgangTesterErzeugen(FCon, Schulform);
    db::ResultSet rs;
    Abfrage(
        QStringLiteral("select ID, Schuljahresabschnitts_ID, Fach_ID, Jahrgang_ID, Jahrgaenge, KursartAllg, "
                       "KurzBez, Lehrer_ID, WochenStd, Sortierung, Fortschreibungsart, ZeugnisBez from Kurse "
                       "where Schuljahresabschnitts_ID=? order by ID"),
        {abschnittID}, rs);
    // NULL becomes an empty text here, and toInt turns it into 0 for the number columns. The
    // checker therefore sees "not set" in one form, the same that KursZeileImportieren uses for
    // empty cells.
    auto text = [](const QVariant &v) { return v.isNull() ? QString() : v.toString(); };
    // The arguments of Add do not follow the order of the select: the grade level (3) comes before
    // the subject (2), and the sort order (9) before the hours (8). A change to the column list
    // has to be carried over to these indexes.
    for (const auto &r : rs.rows)
        kp->Add(-1, r.value(0).toInt(), r.value(1).toInt(), r.value(3).toInt(), r.value(2).toInt(),
                r.value(9).toInt(), r.value(8).toInt(), text(r.value(5)), text(r.value(6)), text(r.value(4)),
                r.value(7).toInt(), text(r.value(10)), text(r.value(11)));
}

// Collects the columns of the course in the buffer, asks the checker for a matching course,
// updates it or inserts a new one, and then writes the extra teachers of the class layout. Returns
// the course ID, or -1 without a subject or after a refused statement. With kursZeile the course
// is also claimed for this line, so that a second course line cannot take it.
int TTessilImport::KursZeileImportieren(bool jahresLayout, int abschnittID, bool kursZeile)
{
    // Column numbers of the year layout; the class layout has one column more in front.
    const int v = jahresLayout ? 0 : 1;
    PufferLeeren();
    int jahrgang = 0;
    QString jahrgaenge;
    // A single grade level fills Jahrgang_ID and ASDJahrgang; a list with commas fills Jahrgaenge.
    // An unknown single one writes nothing, and the search below then runs with grade level 0.
    const QString jgFeld = Feld(4 + v);
    if (!jgFeld.isEmpty()) {
        if (!jgFeld.contains(QLatin1Char(','))) {
            QString asd;
            const int id = JahrgangIDErmitteln(jgFeld, asd);
            if (id > 0) {
                jahrgang = id;
                WertHinzu(QStringLiteral("Jahrgang_ID"), id);
                WertHinzu(QStringLiteral("ASDJahrgang"), asd);
            }
        } else {
            jahrgaenge = JahrgangIDsErmitteln(jgFeld);
            WertHinzu(QStringLiteral("Jahrgaenge"), jahrgaenge);
            // An existing course may have had a single grade level until now. The explicit NULLs
            // remove it, so that it does not stand beside the list.
            NullHinzu(QStringLiteral("Jahrgang_ID"));
            NullHinzu(QStringLiteral("ASDJahrgang"));
        }
    }
    // Column 13 is also the first extra teacher's hours: anything but B, D, K, N is "K".
    const QString fa =
        QStringList{QStringLiteral("B"), QStringLiteral("D"), QStringLiteral("K"), QStringLiteral("N")}
                .contains(Feld(13))
            ? Feld(13)
            : QStringLiteral("K");
    WertHinzu(QStringLiteral("Fortschreibungsart"), fa);
    WertHinzu(QStringLiteral("KurzBez"), Feld(1));
    WertHinzu(QStringLiteral("Schuljahresabschnitts_ID"), abschnittID);

    // The sign of the ID is dropped, and 0 alone means that there is no subject. Nothing has been
    // written at this point, so the method can leave with -1.
    const int fach = qAbs(FachIDErmitteln(Feld(5 + v)));
    if (fach == 0)
        return -1;
    WertHinzu(QStringLiteral("Fach_ID"), fach);
    QString kursart;
    if (!Feld(6 + v).isEmpty()) {
        kursart = KursartZuordnen(Feld(6 + v), QStringLiteral("A"));
        // Changed before it is used, so the stored course type and the one given to the checker
        // agree. "G" at a "GY" school is searched and saved as "GK".
        if (Schulform == u"GY" && kursart == u"G")
            kursart = QStringLiteral("GK");
        WertHinzu(QStringLiteral("KursartAllg"), kursart);
    }
    int stunden = 0;
    if (!Feld(7 + v).isEmpty()) {
        if (tessilimport_kurse::ganzeZahl(Feld(7 + v), stunden))
            WertHinzu(QStringLiteral("WochenStd"), stunden);
        else {
            // A failed reading may have left something in stunden. It goes back to 0 because the
            // checker gets it below; WochenStd is not written then, so an existing course keeps
            // its hours.
            stunden = 0;
            ZeilenMeldung(tessilimport_kurse::falscheStunden(Feld(7 + v), Zeile()));
        }
    }
    // This column takes fractions such as 1.5, while WochenStd above takes whole numbers.
    if (!Feld(8 + v).isEmpty()) {
        double kl = 0;
        if (tessilimport_kurse::stundenLesen(Feld(8 + v), kl))
            WertHinzu(QStringLiteral("WochenstdKL"), kl);
        else
            ZeilenMeldung(tessilimport_kurse::falscheStunden(Feld(8 + v), Zeile()));
    }
    int lehrer = 0;
    if (!Feld(9 + v).isEmpty()) {
        // Results below 0 become 0, the value for "no teacher". The course is still imported, and
        // a teacher it already has stays.
        lehrer = qMax(0, LehrerKuerzelIDErmitteln(Feld(9 + v)));
        if (lehrer > 0)
            WertHinzu(QStringLiteral("Lehrer_ID"), lehrer);
    }
    if (!jahresLayout) {
        QString nr = Feld(12);
        if (!nr.isEmpty() && SchulnummerPruefen(nr) && nr.toInt() != Schulnr)
            WertHinzu(QStringLiteral("SchulNr"), nr.toInt());
    } else {
        QString schienen = Feld(11).toUpper();
        if (schienen != u"N")
            WertHinzu(QStringLiteral("Schienen"), schienen);
    }

    // For the year layout this is where the term gets loaded. It has to happen before the search,
    // or existing courses would be inserted a second time.
    KurseLaden(abschnittID);
    TKursPruefer *kp = tessilimport_kurse::pruefer();
    int kurs = kp->KursID_Ermitteln(-1, abschnittID, jahrgang, fach, stunden, Feld(1), kursart, jahrgaenge,
                                    lehrer, false);
    // The exporter writes one line per course, and the checker's score takes a course of the same
    // name whatever its teacher (two "D-LK1" of the grade level, say). A course an earlier course
    // line of this file took is therefore not taken again: the checker is asked without it, and
    // without a match the line is a new course.
    if (kursZeile && kurs >= 1 && FKurseDerDatei.contains(kurs)) {
        // Claimed courses are hidden by setting their term to 0 for one search. Say 11 and 12 are
        // both "D-LK1": the first line took 11, the second gets 11 again, hides it and can now be
        // given 12. If nothing else matches, a new course is inserted.
        QList<QPair<TKursInfo *, int>> verborgen;
        for (auto it = FKurseDerDatei.cbegin(); it != FKurseDerDatei.cend(); ++it)
            if (TKursInfo *k = it.value() ? it.value() : kp->KursInfoAusID(it.key())) {
                verborgen.append({k, k->SJA_ID});
                k->SJA_ID = 0;
            }
        kurs = kp->KursID_Ermitteln(-1, abschnittID, jahrgang, fach, stunden, Feld(1), kursart, jahrgaenge, lehrer,
                                    false);
        // The old terms must be back before the next search. They are restored from the saved
        // values and not from abschnittID, because the claims come from the whole file and may
        // belong to different terms.
        for (const auto &[k, sja] : verborgen)
            k->SJA_ID = sja;
    }
    if (kurs >= 1) {
        // A named object lasts to the end of the block and so covers the statement below; a
        // temporary would already be gone.
        const FehlerForm form(*this, ffInZeile);
        if (!PufferAendern(QStringLiteral("Kurse"), QStringLiteral("ID=?"), {kurs}))
            return -1;
    } else {
        const FehlerForm form(*this, ffInZeileRaute);
        if (PufferLeer() || !PufferEinfuegen(QStringLiteral("Kurse"), &kurs))
            return -1;
        // The new course goes into the checker at once, because KurseLaden will not read this term
        // again. Without this a later line for the same course would insert it twice.
        kp->Add(-1, kurs, abschnittID, jahrgang, fach, 32000, stunden, kursart, Feld(1), jahrgaenge, lehrer,
                fa, QString());
        FNeueKurseDerZeile << kurs;
    }
    // Claimed only after the course has been written. The line's own list takes just the claims
    // made here, so a failing line does not release the claim of an earlier one.
    if (kursZeile && !FKurseDerDatei.contains(kurs)) {
        FKurseDerDatei.insert(kurs, kp->KursInfoAusID(kurs));
        FKurseDerDateiZeile << kurs;
    }

    // The loop ends at the first pair with an empty cell. With "2" and a teacher in columns 13 and
    // 14 and nothing in 15, one share is written.
    if (!jahresLayout) {
        // The extra teachers: pairs of hours and teacher from column 13 on. A teacher named again
        // replaces the old share, so a sheet read twice leaves one row.
        for (int k = 13; !Feld(k).isEmpty() && !Feld(k + 1).isEmpty(); k += 2) {
            double anteil = 0;
            if (!tessilimport_kurse::stundenLesen(Feld(k), anteil)) {
                ZeilenMeldung(tessilimport_kurse::falscheStunden(Feld(k), Zeile()));
                continue;
            }
            const int zusatz = LehrerKuerzelIDErmitteln(Feld(k + 1));
            if (zusatz <= 0)
                continue;
            if (!Ausfuehren(QStringLiteral("delete from KursLehrer where Kurs_ID=? and Lehrer_ID=?"),
                            {kurs, zusatz}))
                return -1;
            // The buffer serves all tables. Columns of the course or of the previous pair left in
            // it would go into KursLehrer as well.
            PufferLeeren();
            WertHinzu(QStringLiteral("Kurs_ID"), kurs);
            WertHinzu(QStringLiteral("Lehrer_ID"), zusatz);
            WertHinzu(QStringLiteral("Anteil"), anteil);
            if (!PufferEinfuegen(QStringLiteral("KursLehrer")))
                return -1;
        }
    }
    return kurs;
}

// Gives the lesson to the pupils of a class: for each term record of the class, a row in
// SchuelerLeistungsdaten is updated or inserted. The values are the same for the whole class, so
// they are worked out once before the loop.
void TTessilImport::KlassenunterrichtImportieren(bool jahresLayout, int abschnittID, int jahr, int abschnitt)
{
    const int v = jahresLayout ? 0 : 1;
    int kurs = 0;
    // The course comes first because the rows below need its ID. It is not passed as a course
    // line, so lines of several classes can name the same course. If it yields no ID, kurs stays 0
    // and no course is linked.
    if (!jahresLayout && !Feld(1).isEmpty())
        kurs = qMax(0, KursZeileImportieren(false, abschnittID));
    const QString klasse = Feld(1 + v);
    const int klassenID = KlasseIDErmitteln(klasse, abschnittID);
    if (klassenID <= 0)
        return;
    if (Feld(5 + v).isEmpty())
        return;
    const int fach = qAbs(FachIDErmitteln(Feld(5 + v)));
    if (fach == 0)
        return;
    db::ResultSet rs;
    Abfrage(
        QStringLiteral("select AufZeugnis, Gewichtung, Sortierung, SortierungS2 from EigeneSchule_Faecher "
                       "where ID=?"),
        {fach}, rs);
    // Without a subject row, or with an empty AufZeugnis, "+" applies; weighting and sort order
    // then stay without a value.
    QString aufZeugnis = QStringLiteral("+");
    QVariant gewichtung, sortierung;
    if (!rs.rows.isEmpty()) {
        const auto &r = rs.rows.first();
        if (!r.value(0).isNull() && !r.value(0).toString().trimmed().isEmpty())
            aufZeugnis = r.value(0).toString();
        gewichtung = r.value(1);
        // Schools of the types BK, SB and WB sort by SortierungS2, the others by Sortierung.
        const bool s2 =
            QStringList{QStringLiteral("BK"), QStringLiteral("SB"), QStringLiteral("WB")}.contains(Schulform);
        sortierung = r.value(s2 ? 3 : 2);
    }
    const QString kursart = Feld(6 + v);
    int stunden = 0;
    // Negative hours are refused like text. The 0 set here keeps the column out of the update, so
    // earlier hours stay.
    if (!Feld(7 + v).isEmpty() && (!tessilimport_kurse::ganzeZahl(Feld(7 + v), stunden) || stunden < 0)) {
        ZeilenMeldung(tessilimport_kurse::falscheStunden(Feld(7 + v), Zeile()));
        stunden = 0;
    }
    int lehrer = 0;
    if (!Feld(9 + v).isEmpty())
        lehrer = qMax(0, LehrerKuerzelIDErmitteln(Feld(9 + v)));
    // Column 11 has this meaning in the class layout only; in the year layout it holds Schienen,
    // which is why the layout is tested first.
    const QString vorherAbgeschl =
        !jahresLayout && Feld(11).toUpper() == u"J" ? QStringLiteral("+") : QStringLiteral("-");
    int schulnr = 0;
    if (!jahresLayout) {
        QString nr = Feld(12);
        if (!nr.isEmpty() && SchulnummerPruefen(nr) && nr.toInt() != Schulnr)
            schulnr = nr.toInt();
    }
    double zusatzStunden = 0;
    int zusatz = 0;
    // Read only without a course: with one, KursZeileImportieren has already stored the pairs in
    // KursLehrer.
    if (!jahresLayout && kurs == 0 && !Feld(13).isEmpty() && !Feld(14).isEmpty()) {
        if (!tessilimport_kurse::stundenLesen(Feld(13), zusatzStunden)) {
            ZeilenMeldung(tessilimport_kurse::falscheStunden(Feld(13), Zeile()));
            zusatzStunden = 0;
        }
        zusatz = qMax(0, LehrerKuerzelIDErmitteln(Feld(14)));
    }

    Abfrage(
        QStringLiteral("select ID from SchuelerLernabschnittsdaten where WechselNr=0 and Hochrechnung=0 and "
                       "Schuljahresabschnitts_ID=? and Klassen_ID=? order by ID"),
        {abschnittID, klassenID}, rs);
    if (rs.rows.isEmpty()) {
        ZeilenMeldung(
            QStringLiteral("Für die Daten in Zeile %1 (Jahr=%2, Abschnitt=%3, Klasse=%4) wurden keine "
                           "Lernabschnittsdaten gefunden")
                .arg(Zeile())
                .arg(jahr)
                .arg(abschnitt)
                .arg(klasse));
        return;
    }
    // Written on insert and on update.
    auto beide = [&] {
        WertHinzu(QStringLiteral("Hochrechnung"), 0);
        if (stunden != 0)
            WertHinzu(QStringLiteral("Wochenstunden"), stunden);
        WertHinzu(QStringLiteral("Fachlehrer_ID"), lehrer);
        WertHinzu(QStringLiteral("VorherAbgeschl"), vorherAbgeschl);
        WertHinzu(QStringLiteral("Sortierung"), sortierung);
        if (kurs > 0)
            WertHinzu(QStringLiteral("Kurs_ID"), kurs);
        // Hours and teacher are written together or not at all. Refused hours were set to 0 above
        // and so drop the teacher too.
        if (TeamTeaching && zusatzStunden > 0 && zusatz > 0) {
            WertHinzu(QStringLiteral("WochenstdZusatzkraft"), zusatzStunden);
            WertHinzu(QStringLiteral("Zusatzkraft_ID"), zusatz);
        }
        if (schulnr > 0)
            WertHinzu(QStringLiteral("SchulNr"), schulnr);
    };
    for (const auto &r : rs.rows) {
        const int aid = r.value(0).toInt();
        const int vorhanden = FachPruefer()->Vorhanden(aid, fach, kurs, kursart);
        PufferLeeren();
        if (vorhanden > 0) {
            // SchuelerAendern protects rows that exist; missing ones are inserted even when it is
            // off.
            if (!SchuelerAendern)
                continue;
            beide();
            const FehlerForm form(*this, ffInZeile);
            if (!PufferAendern(QStringLiteral("SchuelerLeistungsdaten"), QStringLiteral("ID=?"), {vorhanden}))
                return;
            continue;
        }
        // These columns belong to new rows only. Set on an update, they would put the absence
        // counts of a pupil back to 0.
        WertHinzu(QStringLiteral("Abschnitt_ID"), aid);
        WertHinzu(QStringLiteral("Fach_ID"), fach);
        WertHinzu(QStringLiteral("Kursart"), kursart);
        WertHinzu(QStringLiteral("KursartAllg"), kursart);
        WertHinzu(QStringLiteral("Warnung"), QStringLiteral("-"));
        WertHinzu(QStringLiteral("FehlStd"), 0);
        WertHinzu(QStringLiteral("uFehlStd"), 0);
        WertHinzu(QStringLiteral("AufZeugnis"), aufZeugnis);
        if (Schulform == u"BK" || Schulform == u"SB")
            WertHinzu(QStringLiteral("Gewichtung"), gewichtung);
        beide();
        int neu = 0;
        const FehlerForm form(*this, ffInZeile);
        if (!PufferEinfuegen(QStringLiteral("SchuelerLeistungsdaten"), &neu))
            return;
    }
}

// Replaces the grade-level list of all courses with the given name in the given term. The file
// separates short names by ";", the table stores IDs separated by ",": two names with the IDs 7
// and 8 become "7,8".
void TTessilImport::ImportiereKurseJahrgaenge(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Kurse"));
    ZeilenImportieren(
        fn,
        [this] {
            if (FImportListe.at(Zeile() - 1).trimmed().isEmpty())
                return true;
            if (!FeldAnzahlPruefen({4}))
                return false;
            int jahr = 0, abschnitt = 0, sja = -1;
            // The term by its ID: courses this import makes carry no year and section of their own.
            if (!tessilimport_kurse::ganzeZahl(Feld(2), jahr) ||
                !tessilimport_kurse::ganzeZahl(Feld(3), abschnitt) ||
                (sja = AbschnittIDHolen(jahr, abschnitt)) < 0) {
                ZeilenMeldung(QStringLiteral("Jahrgang oder Abschnitt falsch in Zeile %1").arg(Zeile()));
                return false;
            }
            QStringList ids;
            for (const QString &krz : Feld(4).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                QString asd;
                const int id = JahrgangIDErmitteln(krz.trimmed(), asd);
                if (id > 0)
                    ids << QString::number(id);
            }
            // Unknown short names were left out above. If none is left, the course keeps its old
            // list and the line does not count as failed.
            if (ids.isEmpty())
                return true;
            return Ausfuehren(QStringLiteral("update Kurse set Jahrgaenge=? where KurzBez=? and "
                                             "Schuljahresabschnitts_ID=?"),
                              {ids.join(QLatin1Char(',')), Feld(1), sja});
        },
        false);
}

// Sets the share of one extra teacher in one course per line. Course, teacher and hours are all
// checked before the delete, so a refused line has changed nothing.
void TTessilImport::ImportiereKursLehrer(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Zusätzliche Lehrkräfte zu Kursen"));
    ZeilenImportieren(
        fn,
        [this] {
            if (!FeldAnzahlPruefen({5, 6}))
                return false;
            int jahr = 0, abschnitt = 0;
            if (Feld(1).isEmpty() || !tessilimport_kurse::ganzeZahl(Feld(2), jahr) ||
                !tessilimport_kurse::ganzeZahl(Feld(3), abschnitt) || jahr == 0 || abschnitt == 0)
                return false;
            QString jahrgang;
            // Column 6 is optional. Without it an empty text is passed on, and the search has the
            // name, year and section to go by.
            if (!Feld(6).isEmpty()) {
                QString asd;
                jahrgang = QString::number(JahrgangIDErmitteln(Feld(6), asd));
            }
            const int kurs = KursIDSuchen(Feld(1), jahr, abschnitt, jahrgang);
            if (kurs <= 0) {
                ZeilenMeldung(QStringLiteral("Falscher Kurs (%1) in Zeile %2").arg(Feld(1)).arg(Zeile()));
                return false;
            }
            const int lehrer = Feld(4).isEmpty() ? 0 : LehrerKuerzelIDErmitteln(Feld(4));
            if (lehrer <= 0) {
                ZeilenMeldung(QStringLiteral("Falsche Lehrkraft (%1) in Zeile %2").arg(Feld(4)).arg(Zeile()));
                return false;
            }
            double anteil = 0;
            // Here unreadable hours refuse the line, since the share is all it carries; in a
            // course line they cost one pair.
            if (!tessilimport_kurse::stundenLesen(Feld(5), anteil)) {
                ZeilenMeldung(tessilimport_kurse::falscheStunden(Feld(5), Zeile()));
                return false;
            }
            // Delete and insert share the line's savepoint: a refused insert keeps the old row.
            if (!Ausfuehren(QStringLiteral("delete from KursLehrer where Kurs_ID=? and Lehrer_ID=?"),
                            {kurs, lehrer}))
                return false;
            PufferLeeren();
            WertHinzu(QStringLiteral("Kurs_ID"), kurs);
            WertHinzu(QStringLiteral("Lehrer_ID"), lehrer);
            WertHinzu(QStringLiteral("Anteil"), anteil);
            return PufferEinfuegen(QStringLiteral("KursLehrer"));
        },
        false);
}
