// The grade kinds: the grade rows of the students' main term records, linked to their courses,
// and the partial grades below existing grade rows.

#include <QDate>
#include <QHash>
#include <QSet>
#include <array>

#include "core/db/sqlutils.h"
#include "core/util/gradenotation.h"
#include "core/util/schoolfunctions.h"
#include "exchange/fachpruefer.h"
#include "exchange/importtext.h"
#include "exchange/tessilimport.h"
#include "masterdata/kurspruefer.h"

namespace tileistungen_detail {

// The exam-subject number a course kind stands for, by its place in the list (0: none).
int abiFachAusKursart(const QString &kursart)
{
    static const QString liste = QStringLiteral("LK1 LK2 AB3 AK3 AB4 AK4");
    const qsizetype pos = liste.indexOf(kursart) + 1;
    switch (pos) {
    case 1:
        return 1;
    case 5:
        return 2;
    case 9:
    case 13:
        return 3;
    case 17:
    case 21:
        return 4;
    default:
        return 0;
    }
}

// Registers a term's courses with the course checker once per run.
class TKurseJeAbschnitt
{
public:
    void laden(TTessilImport &imp, TKursPruefer &pruefer, int sja)
    {
        if (sja <= 0 || FGeladen.contains(sja) || pruefer.JahrAbschnittVorhanden(sja))
            return;
        FGeladen.insert(sja);
        db::ResultSet rs;
        imp.Abfrage(
            QStringLiteral("select ID, Jahrgang_ID, Fach_ID, Sortierung, WochenStd, KursartAllg, KurzBez, "
                           "Jahrgaenge, Lehrer_ID, Fortschreibungsart, ZeugnisBez from Kurse where "
                           "Schuljahresabschnitts_ID=? order by ID"),
            {sja}, rs);
        auto text = [](const QVariant &v) { return v.isNull() ? QString() : v.toString(); };
        for (const auto &r : rs.rows)
            pruefer.Add(-1, r.value(0).toInt(), sja, r.value(1).toInt(), r.value(2).toInt(),
                        r.value(3).toInt(), r.value(4).toInt(), text(r.value(5)), text(r.value(6)),
                        text(r.value(7)), r.value(8).toInt(), text(r.value(9)), text(r.value(10)));
    }
    void leeren() { FGeladen.clear(); }

private:
    QSet<int> FGeladen;
};

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

QDate datum(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// A grade row of the record and subject that this run has not written yet, with exactly the line's
// course and general course kind; asked before the subject checker, so that a file holding a subject
// twice (also without course or kind) is read into two rows, and the same file read again updates
// them instead of adding more or moving a kind onto another row.
int freieLeistung(TTessilImport &imp, int abschnittID, int fach, int kurs, const QString &kursartAllg,
                  const QSet<int> &geschrieben, bool &fachVorhanden)
{
    db::ResultSet rs;
    // "+": the term record's rows, not every row of the subject (see TFachPruefer).
    imp.Abfrage(
        QStringLiteral("select ID, Kurs_ID, KursartAllg from SchuelerLeistungsdaten where Abschnitt_ID=? and "
                       "+Fach_ID=? order by ID"),
        {abschnittID, fach}, rs);
    fachVorhanden = !rs.rows.isEmpty();
    for (const auto &r : rs.rows) {
        const int id = r.value(0).toInt();
        if (!geschrieben.contains(id) && r.value(1).toInt() == kurs && text(r.value(2)) == kursartAllg)
            return id;
    }
    return 0;
}

// The partial grade of the kind under the student's grade rows of the subject in the term that this
// run has not written yet, one of the line's date first: two partial grades of one kind (two tests)
// stay two, and the same file read again updates them.
int freieTeilleistung(TTessilImport &imp, int schueler, int sja, int fach, int art, const QDate &tag,
                      const QSet<int> &geschrieben)
{
    db::ResultSet rs;
    imp.Abfrage(QStringLiteral(
                    "select E.ID, E.Datum from SchuelerEinzelleistungen E join SchuelerLeistungsdaten L on "
                    "L.ID=E.Leistung_ID join SchuelerLernabschnittsdaten A on A.ID=L.Abschnitt_ID where "
                    "A.Schueler_ID=? and +A.Schuljahresabschnitts_ID=? and +L.Fach_ID=? and +E.Art_ID=? "
                    "order by E.ID"),
                {schueler, sja, fach, art}, rs);
    int frei = 0;
    for (const auto &r : rs.rows) {
        const int id = r.value(0).toInt();
        if (geschrieben.contains(id))
            continue;
        if (datum(r.value(1)) == tag)
            return id;
        if (frei == 0)
            frei = id;
    }
    return frei;
}

} // namespace tileistungen_detail

void TTessilImport::ImportiereSchuelerLeistungsdaten(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Leistungsdaten"));
    TKursPruefer *kurse = KursPruefer() ? KursPruefer() : createKursPruefer();
    kurse->Reset();
    tileistungen_detail::TKurseJeAbschnitt geladen;
    // The student of the line before, reused while name, first name and birth date stay.
    QString vorigerName, vorigerVorname;
    QDate vorigesDatum;
    int vorigerSchueler = 0;
    QSet<int> geschrieben; // grade rows of this run
    QList<int> geschriebenInGruppe; // rows the running group of lines added to it
    auto merken = [&](int id) {
        if (!geschrieben.contains(id)) {
            geschrieben.insert(id);
            geschriebenInGruppe << id;
        }
    };
    // A student's lines follow each other: the birth date read last and each term record's grade
    // level (grade lines do not change term records) are not read again.
    QString vorigerGebText;
    QDate vorigesGeb;
    QHash<int, int> jahrgangJeAbschnitt;
    std::array<int, 4> vorigerAbschnitt{}; // student, year, section and the term record found
    // Term records without grade rows when the kind first met them: their rows are all this kind's
    // own (in `geschrieben`), which neither look-up below may return, so they are not asked.
    QHash<int, bool> ohneLeistungen;
    ZeilenImportieren(fn, [&] {
        if (FeldAnzahl() < 15) {
            FeldAnzahlPruefen({});
            return false;
        }
        PufferLeeren();
        const QString name = NameKlasseTrennen(Feld(1));
        PersonSetzen(name, Feld(2));
        QDate geb;
        if (vorigesGeb.isValid() && Feld(3) == vorigerGebText) {
            geb = vorigesGeb;
        } else {
            if (!GeburtsdatumPruefen(Feld(3), geb))
                return false;
            vorigerGebText = Feld(3);
            vorigesGeb = geb;
        }
        int schueler = 0;
        if (vorigerSchueler > 0 && Feld(1) == vorigerName && Feld(2) == vorigerVorname &&
            geb == vorigesDatum) {
            schueler = vorigerSchueler;
        } else {
            schueler = SchuelerDesAbschnittsErmitteln(Feld(1), Feld(2), geb,
                                                      AbschnittIDHolen(Feld(4).toInt(), Feld(5).toInt()));
            vorigerName = Feld(1);
            vorigerVorname = Feld(2);
            vorigesDatum = geb;
            vorigerSchueler = schueler;
        }
        if (schueler < 1) {
            SchuelerFehlerMelden(schueler);
            return false;
        }
        int jahr = 0, abschnitt = 0;
        if (!importtext::GanzeZahl(Feld(4), jahr))
            jahr = 0;
        if (!importtext::GanzeZahl(Feld(5), abschnitt))
            abschnitt = 0;
        if (jahr == 0 || abschnitt == 0) {
            ZeilenMeldung(QStringLiteral("Zeile %1, falsches Jahr (%2) oder Abschnitt (%3)")
                              .arg(Zeile())
                              .arg(jahr)
                              .arg(abschnitt));
            return false;
        }
        // A student's lines of one term follow each other, and grade lines make no term records.
        if (schueler != vorigerAbschnitt[0] || jahr != vorigerAbschnitt[1] || abschnitt != vorigerAbschnitt[2] ||
            vorigerAbschnitt[3] <= 0)
            vorigerAbschnitt = {schueler, jahr, abschnitt, LernabschnittSuchen(schueler, jahr, 999, abschnitt)};
        const int abschnittID = vorigerAbschnitt[3];
        if (abschnittID <= 0) {
            ZeilenMeldung(QStringLiteral("Zeile %1, fehlender Lernabschnitt").arg(Zeile()));
            return false;
        }
        WertHinzu(QStringLiteral("Abschnitt_ID"), abschnittID);
        WertHinzu(QStringLiteral("Hochrechnung"), 0);

        if (Feld(6).isEmpty()) {
            ZeilenMeldung(QStringLiteral("Zeile %1, fehlendes Fach").arg(Zeile()));
            return false;
        }
        const int fachErgebnis = FachIDErmitteln(Feld(6));
        if (fachErgebnis == 0) {
            ZeilenMeldung(QStringLiteral("Zeile %1, falsches Fach (%2)").arg(Zeile()).arg(Feld(6)));
            return false;
        }
        const int fach = qAbs(fachErgebnis);
        WertHinzu(QStringLiteral("Fach_ID"), fach);
        WertHinzu(QStringLiteral("AufZeugnis"), fachErgebnis > 0 ? QStringLiteral("+") : QStringLiteral("-"));

        int lehrer = 0;
        if (!Feld(7).isEmpty()) {
            const int id = LehrerKuerzelIDErmitteln(Feld(7));
            if (id > 0) {
                WertHinzu(QStringLiteral("Fachlehrer_ID"), id);
                lehrer = id;
            }
        }
        QString kursartAllg;
        if (!Feld(8).isEmpty()) {
            const QString kursart = KursartZuordnen(Feld(8), QStringLiteral("I"));
            WertHinzu(QStringLiteral("Kursart"), kursart);
            kursartAllg = LKGKVonKursart(kursart);
            WertHinzu(QStringLiteral("KursartAllg"), kursartAllg);
        }
        int stunden = 0, zahl = 0;
        if (importtext::GanzeZahl(Feld(12), zahl)) {
            WertHinzu(QStringLiteral("Wochenstunden"), zahl);
            stunden = zahl;
        }
        if (!Feld(13).isEmpty()) {
            QString nr = Feld(13);
            if (SchulnummerPruefen(nr))
                WertHinzu(QStringLiteral("SchulNr"), nr.toInt());
        }
        if (!Feld(14).isEmpty()) {
            const int id = LehrerKuerzelIDErmitteln(Feld(14));
            if (id > 0)
                WertHinzu(QStringLiteral("Zusatzkraft_ID"), id);
            if (importtext::GanzeZahl(Feld(15), zahl))
                WertHinzu(QStringLiteral("WochenstdZusatzkraft"), zahl);
        }
        if (importtext::GanzeZahl(Feld(18), zahl))
            WertHinzu(QStringLiteral("FehlStd"), zahl);
        if (importtext::GanzeZahl(Feld(19), zahl))
            WertHinzu(QStringLiteral("uFehlStd"), zahl);
        const QString warnung = Feld(20).toUpper();
        if (warnung == u"J" || warnung == u"N")
            WertHinzu(QStringLiteral("Warnung"), warnung == u"J" ? QStringLiteral("+") : QStringLiteral("-"));
        if (importtext::GanzeZahl(Feld(21), zahl) && zahl > 0)
            WertHinzu(QStringLiteral("Sortierung"), zahl);

        // The course: the checker knows the term's courses and finds the closest one.
        int kurs = 0;
        if (!Feld(9).isEmpty()) {
            int einzeln = 0;
            QString liste;
            if (Feld(17).isEmpty()) {
                auto bekannt = jahrgangJeAbschnitt.constFind(abschnittID);
                if (bekannt != jahrgangJeAbschnitt.cend()) {
                    einzeln = *bekannt;
                } else {
                    db::ResultSet rs;
                    Abfrage(QStringLiteral("select J.ID, J.ASDJahrgang from EigeneSchule_Jahrgaenge J, "
                                           "SchuelerLernabschnittsdaten A where A.ID=? and J.ID=A.Jahrgang_ID"),
                            {abschnittID}, rs);
                    if (!rs.rows.isEmpty())
                        einzeln = rs.rows.first().value(0).toInt();
                    jahrgangJeAbschnitt.insert(abschnittID, einzeln);
                }
            } else {
                liste = JahrgangIDsErmitteln(Feld(17));
                if (!Feld(17).contains(QLatin1Char(',')))
                    einzeln = liste.toInt();
            }
            const int sja = AbschnittIDHolen(jahr, abschnitt);
            geladen.laden(*this, *kurse, sja);
            kurs = kurse->KursID_Ermitteln(-1, sja, einzeln, fach, stunden, Feld(9), kursartAllg, liste,
                                           lehrer, false);
            if (kurs > 0)
                WertHinzu(QStringLiteral("Kurs_ID"), kurs);
            else {
                kurs = 0;
                ZeilenMeldung(QStringLiteral("Zeile %1, Kurs \"%2\" nicht gefunden für Jahr %3, Abschnitt %4")
                                  .arg(Zeile())
                                  .arg(Feld(9))
                                  .arg(jahr)
                                  .arg(abschnitt));
            }
        }

        // The grade: "*" marks a subject completed before, "-3" is the tendency written first.
        const QString note = Feld(10).toUpper();
        if (note.isEmpty()) {
            WertHinzu(QStringLiteral("VorherAbgeschl"), QStringLiteral("-"));
        } else if (note.startsWith(QLatin1Char('*'))) {
            WertHinzu(QStringLiteral("VorherAbgeschl"), QStringLiteral("+"));
            WertHinzu(QStringLiteral("NotenKrz"), note.mid(1));
        } else if (note.size() == 2 && note.startsWith(QLatin1Char('-'))) {
            WertHinzu(QStringLiteral("NotenKrz"), QString(note.at(1)) + note.at(0));
        } else {
            WertHinzu(QStringLiteral("NotenKrz"), note);
            WertHinzu(QStringLiteral("VorherAbgeschl"), QStringLiteral("-"));
        }

        if (importtext::GanzeZahl(Feld(11), zahl)) {
            WertHinzu(QStringLiteral("AbiFach"), QString::number(zahl));
        } else if (!Feld(8).isEmpty()) {
            const int abi = tileistungen_detail::abiFachAusKursart(Feld(8));
            if (abi > 0)
                WertHinzu(QStringLiteral("AbiFach"), QString::number(abi));
        }

        TFachPruefer *pruefer = FachPruefer();
        auto leer = ohneLeistungen.constFind(abschnittID);
        if (leer == ohneLeistungen.cend()) {
            db::ResultSet rs;
            const bool gelesen =
                Abfrage(SqlErsteZeilen(Connection()->kind(),
                                       QStringLiteral("select ID from SchuelerLeistungsdaten where Abschnitt_ID=?")),
                        {abschnittID}, rs);
            leer = ohneLeistungen.insert(abschnittID, gelesen && rs.rows.isEmpty());
        }
        bool fachVorhanden = false;
        int vorhanden = *leer ? 0
                              : tileistungen_detail::freieLeistung(*this, abschnittID, fach, kurs, kursartAllg,
                                                                   geschrieben, fachVorhanden);
        // The checker reads the same rows (record and subject): without any it finds none.
        if (vorhanden < 1 && fachVorhanden) {
            vorhanden = pruefer->Vorhanden(abschnittID, fach, pruefer->DoppelEintragVermeiden ? 0 : kurs,
                                           kursartAllg);
            if (geschrieben.contains(vorhanden))
                vorhanden = 0;
        }
        if (vorhanden < 1) {
            int id = 0;
            if (!PufferEinfuegen(QStringLiteral("SchuelerLeistungsdaten"), &id))
                return false;
            merken(id);
            return true;
        }
        merken(vorhanden);
        if (SchuelerAendern)
            return PufferAendern(QStringLiteral("SchuelerLeistungsdaten"), QStringLiteral("ID=?"),
                                 {vorhanden});
        return true;
    },
    true, true, [&] {
        // The other sets of the kind hold what the database held before the kind wrote.
        geschriebenInGruppe.clear();
        return std::function<void()>([&] {
            for (int id : std::as_const(geschriebenInGruppe))
                geschrieben.remove(id);
            geschriebenInGruppe.clear();
        });
    });
}

void TTessilImport::ImportiereSchuelerTeilleistungsdaten(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Teilleistungen"));
    // Fields 4 to 11 are taken as they stand.
    QSet<int> geschrieben; // partial grades of this run
    ZeilenImportieren(
        fn,
        [&] {
            if (!FeldAnzahlPruefen({11}))
                return false;
            const QString vorname = Feld(2).trimmed();
            PersonSetzen(NameKlasseTrennen(Feld(1)), vorname);
            QDate geb;
            if (!GeburtsdatumPruefen(Feld(3).trimmed(), geb))
                return false;
            const int schueler = SchuelerIDErmitteln(Feld(1), vorname, geb);
            if (schueler < 1) {
                SchuelerFehlerMelden(schueler);
                return false;
            }
            if (!SchuelerAendern)
                return false;
            int jahr = 0, abschnitt = 0;
            if (!importtext::GanzeZahl(Feld(4), jahr) || !importtext::GanzeZahl(Feld(5), abschnitt) ||
                jahr == 0 || abschnitt == 0)
                return false;
            const int sja = AbschnittIDHolen(jahr, abschnitt);
            if (sja < 0)
                return false;
            const int fach = qAbs(FachIDErmitteln(Feld(6)));
            if (fach == 0)
                return false;
            QDate datum;
            const QVariant datumWert =
                !Feld(7).isEmpty() && DatumLesen(Feld(7), datum) ? QVariant(datum) : QVariant();
            const int art = TeilleistungsartIDErmitteln(Feld(8));
            if (art <= 0)
                return false;
            const QString note = Feld(9).left(2);
            QVariant noteWert;
            if (!note.isEmpty()) {
                if (IstGueltigeNote(note))
                    noteWert = note;
                else
                    ZeilenMeldung(QStringLiteral("Falsche Note (%1) in Zeile %2").arg(note).arg(Zeile()));
            }
            const QString bemerkung = Feld(10).left(50);
            const QVariant bemerkungWert = bemerkung.isEmpty() ? QVariant() : QVariant(bemerkung);
            QVariant lehrerWert;
            const QString kuerzel = Feld(11).left(10);
            if (!kuerzel.isEmpty()) {
                const int lehrer = LehrerKuerzelIDErmitteln(kuerzel);
                if (lehrer > 0)
                    lehrerWert = lehrer;
            }
            const int vorhanden = tileistungen_detail::freieTeilleistung(*this, schueler, sja, fach, art,
                                                                         datumWert.toDate(), geschrieben);
            if (vorhanden > 0) {
                geschrieben.insert(vorhanden);
                return Ausfuehren(QStringLiteral("update SchuelerEinzelleistungen set Datum=?, Lehrer_ID=?, "
                                                 "Bemerkung=?, NotenKrz=? where ID=?"),
                                  {datumWert, lehrerWert, bemerkungWert, noteWert, vorhanden});
            }
            const int leistung = FachPruefer()->Vorhanden2(schueler, sja, fach);
            if (leistung <= 0) {
                ZeilenMeldung(
                    QStringLiteral("Kein (oder kein eindeutiger) Eintrag in den Leistungsdaten gefunden für "
                                   "Angaben in Zeile %1")
                        .arg(Zeile()));
                return false;
            }
            if (!Ausfuehren(QStringLiteral("insert into SchuelerEinzelleistungen (Datum,Lehrer_ID,Bemerkung,"
                                           "Leistung_ID,Art_ID,NotenKrz) values (?,?,?,?,?,?)"),
                            {datumWert, lehrerWert, bemerkungWert, leistung, art, noteWert}))
                return false;
            // The key the database gave: read back as the newest row of the grade row and kind.
            db::ResultSet rs;
            Abfrage(QStringLiteral(
                        "select max(ID) from SchuelerEinzelleistungen where Leistung_ID=? and Art_ID=?"),
                    {leistung, art}, rs);
            if (!rs.rows.isEmpty())
                geschrieben.insert(rs.rows.first().value(0).toInt());
            return true;
        },
        true, false);
}

namespace tileistungen_detail {
[[maybe_unused]] const bool kRegistriert = [] {
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerLeistungsdaten.dat"),
                                           &TTessilImport::ImportiereSchuelerLeistungsdaten);
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerTeilleistungen.dat"),
                                           &TTessilImport::ImportiereSchuelerTeilleistungsdaten);
    return true;
}();
} // namespace tileistungen_detail
