// The students' term records. Consecutive lines of one student form a group; within a group a
// run of lines of one term numbers its records 1, 2, ... and its last line is the term's main
// record. The numbers are worked out over the whole file first, then the lines are written in
// groups under one savepoint, as the grades are.

#include <QFileInfo>

#include "exchange/importtext.h"
#include "exchange/tessilimport.h"

namespace tessilimport_lernabschnitte {

const int kHauptsatz = 999; // the main record, stored as change number 0

struct TAbschnittInfo
{
    int FSJA_id = -1;
    int FJahr = 0;
    int FAbschnitt = 0;
    int FWechselNr = kHauptsatz;
};

// Per line of the import list: whether it starts a group, and its term entry.
struct TZeilenInfo
{
    bool angenommen = false;
    bool gruppenAnfang = false;
    TAbschnittInfo abschnitt;
};

bool zahl(const QString &text, int &wert)
{
    return importtext::GanzeZahl(text, wert);
}

const bool registriert = [] {
    TTessilImport::DateiImportRegistrieren(QStringLiteral("SchuelerLernabschnittsdaten.dat"),
                                           &TTessilImport::ImportiereSchuelerLernabschnittsdaten);
    return true;
}();

const QList<int> kFeldAnzahlen = {20, 24, 27, 28, 30};

} // namespace tessilimport_lernabschnitte

void TTessilImport::ImportiereSchuelerLernabschnittsdaten(const QString &fn)
{
    namespace tl = tessilimport_lernabschnitte;
    if (!QFileInfo::exists(fn) || !DateiLaden(fn))
        return;
    CaptionSetzen(QStringLiteral("Lernabschnittsdaten"));

    // Groups and change numbers, from the lines the writing pass will accept.
    QList<tl::TZeilenInfo> info(FImportListe.size());
    QString vorher;
    int laufAnfang = -1; // first line of the current run of one term within the group
    auto laufSchliessen = [&](int bis) {
        // Lines laufAnfang..bis (accepted ones) of one term: 1, 2, ..., the last the main record.
        if (laufAnfang < 0)
            return;
        QList<int> zeilen;
        for (int i = laufAnfang; i <= bis; ++i)
            if (info.at(i).angenommen)
                zeilen << i;
        for (int n = 0; n + 1 < zeilen.size(); ++n)
            info[zeilen.at(n)].abschnitt.FWechselNr = n + 1;
        laufAnfang = -1;
    };
    int letzte = -1;
    const QDate heute = QDate::currentDate();
    for (int i = 1; i < FImportListe.size(); ++i) {
        int anzahl = 0;
        const QStringList f = ZeileTrennen(FImportListe.at(i), anzahl);
        if (!tl::kFeldAnzahlen.contains(anzahl))
            continue;
        QString klasse;
        const QString name = importtext::NameKlasseTrennen(f.value(0), klasse);
        QDate geb;
        if (!DatumLesen(f.value(2), geb) || geb < QDate(1900, 1, 1) || geb > heute)
            continue;
        tl::TZeilenInfo &z = info[i];
        z.angenommen = true;
        tl::zahl(f.value(3), z.abschnitt.FJahr);
        tl::zahl(f.value(4), z.abschnitt.FAbschnitt);
        z.abschnitt.FSJA_id = AbschnittIDHolen(z.abschnitt.FJahr, z.abschnitt.FAbschnitt);
        const QString schluessel =
            name + QLatin1Char('\n') + f.value(1) + QLatin1Char('\n') + geb.toString(Qt::ISODate);
        if (schluessel != vorher || letzte < 0) {
            laufSchliessen(letzte);
            z.gruppenAnfang = true;
            vorher = schluessel;
        } else if (info.at(letzte).abschnitt.FSJA_id != z.abschnitt.FSJA_id) {
            laufSchliessen(letzte);
        }
        if (laufAnfang < 0)
            laufAnfang = i;
        letzte = i;
    }
    laufSchliessen(letzte);

    // The student of the current group: looked up once, from its first line; 0 or less drops the group.
    int schueler = 0;
    const QString kjn = QStringLiteral("JN"), kpm = QStringLiteral("+-");
    ListeImportieren(
        [&, this] {
            if (!FeldAnzahlPruefen(tl::kFeldAnzahlen))
                return false;
            const QString name = NameKlasseTrennen(Feld(1));
            PersonSetzen(name, Feld(2));
            QDate geb;
            if (!GeburtsdatumPruefen(Feld(3), geb))
                return false;
            const tl::TZeilenInfo &z = info.at(Zeile() - 1);
            if (z.gruppenAnfang) {
                schueler = SchuelerDesAbschnittsErmitteln(Feld(1), Feld(2), geb, z.abschnitt.FSJA_id);
                if (schueler <= 0)
                    SchuelerFehlerMelden(schueler);
            }
            if (schueler <= 0)
                return false;
            PufferLeeren();
            const tl::TAbschnittInfo &a = z.abschnitt;
            if (a.FSJA_id < 0) {
                ZeilenMeldung(QStringLiteral("Falsches Jahr/Abschnitt in Zeile %1").arg(Zeile()));
                return false;
            }
            const int id = LernabschnittSuchenSJA(schueler, a.FSJA_id, a.FWechselNr);
            if (id <= 0) {
                WertHinzu(QStringLiteral("Schueler_ID"), schueler);
                WertHinzu(QStringLiteral("Schuljahresabschnitts_ID"), a.FSJA_id);
                // The column has no default: the main record is written with its number 0, or the
                // lookups of the main record would not find it.
                WertHinzu(QStringLiteral("WechselNr"), a.FWechselNr == tl::kHauptsatz ? 0 : a.FWechselNr);
                WertHinzu(QStringLiteral("Hochrechnung"), 0);
            }
            if (!Feld(6).isEmpty()) {
                QString asd;
                const int jg = JahrgangIDErmitteln(Feld(6), asd);
                if (jg > 0) {
                    WertHinzu(QStringLiteral("Jahrgang_ID"), jg);
                    WertHinzu(QStringLiteral("ASDJahrgang"), asd);
                }
            }
            if (!Feld(7).isEmpty()) {
                const int kl = KlasseIDErmitteln(Feld(7), a.FSJA_id);
                if (kl > 0)
                    WertHinzu(QStringLiteral("Klassen_ID"), kl);
            }
            QString gliederung;
            if (!Feld(8).isEmpty() && SchulgliederungPruefen(Feld(8))) {
                gliederung = Feld(8);
                WertHinzu(QStringLiteral("ASDSchulgliederung"), gliederung);
            }
            TextWertHinzu(QStringLiteral("OrgFormKrz"), Feld(9), 1);
            TextWertHinzu(QStringLiteral("Klassenart"), Feld(10), 2);
            if (!Feld(11).isEmpty()) {
                const int fk = FachklasseIDErmitteln(Feld(11), gliederung);
                if (fk > 0)
                    WertHinzu(QStringLiteral("Fachklasse_ID"), fk);
            }
            if (!Feld(12).isEmpty()) {
                const int fs = FoerderschwerpunktIDErmitteln(Feld(12));
                if (fs > 0)
                    WertHinzu(QStringLiteral("Foerderschwerpunkt_ID"), fs);
            }
            if (!Feld(13).isEmpty()) {
                const int fs = FoerderschwerpunktIDErmitteln(Feld(13));
                if (fs > 0)
                    WertHinzu(QStringLiteral("Foerderschwerpunkt2_ID"), fs);
            }
            WertHinzu(QStringLiteral("Schwerbehinderung"), ZeichenZuordnen(Feld(14), kjn, kpm));
            WertHinzu(QStringLiteral("SemesterWertung"), ZeichenZuordnen(Feld(15), kjn, kpm));
            WertHinzu(QStringLiteral("Wiederholung"), ZeichenZuordnen(Feld(16), kjn, kpm));
            if (!Feld(17).isEmpty())
                LehrerKuerzelIDErmitteln(Feld(17)); // class teachers are not carried; named when unknown
            TextWertHinzu(QStringLiteral("VersetzungKrz"), Feld(18), 2);
            int n = 0;
            if (tl::zahl(Feld(19), n))
                WertHinzu(QStringLiteral("AbschlussArt"), n);
            if (!Feld(20).isEmpty()) {
                const int sp = SchwerpunktIDErmitteln(Feld(20));
                if (sp > 0) {
                    WertHinzu(QStringLiteral("Schwerpunkt_ID"), sp);
                    // The student's focus follows whatever SchuelerAendern says.
                    if (!Ausfuehren(QStringLiteral("update Schueler set Schwerpunkt_ID=? where ID=?"),
                                    {sp, schueler}))
                        return false;
                }
            }
            DatumsfeldHinzu(Caption(), QStringLiteral("Konferenzdatum"), Feld(21),
                            QStringLiteral("Konferenzdatum"));
            DatumsfeldHinzu(Caption(), QStringLiteral("ZeugnisDatum"), Feld(22),
                            QStringLiteral("Zeugnisdatum"));
            if (tl::zahl(Feld(23), n))
                WertHinzu(QStringLiteral("SumFehlStd"), n);
            if (tl::zahl(Feld(24), n))
                WertHinzu(QStringLiteral("SumFehlStdU"), n);
            TextWertHinzu(QStringLiteral("Abschluss"), Feld(25), 50);
            TextWertHinzu(QStringLiteral("Abschluss_B"), Feld(26), 50);
            TextWertHinzu(QStringLiteral("Zeugnisart"), Feld(27), 5);
            if (tl::zahl(Feld(28), n))
                WertHinzu(QStringLiteral("FehlstundenGrenzwert"), n);
            DatumsfeldHinzu(Caption(), QStringLiteral("DatumVon"), Feld(29), QStringLiteral("DatumVon"));
            DatumsfeldHinzu(Caption(), QStringLiteral("DatumBis"), Feld(30), QStringLiteral("DatumBis"));

            if (id <= 0) {
                // Not put into the key cache: a later line of the same record looks it up again.
                int neu = 0;
                return PufferEinfuegen(QStringLiteral("SchuelerLernabschnittsdaten"), &neu);
            }
            if (!SchuelerAendern || PufferLeer())
                return true;
            const FehlerForm form(*this, ffOhneRaute);
            return PufferAendern(QStringLiteral("SchuelerLernabschnittsdaten"), QStringLiteral("ID=?"), {id});
        },
        true, true, [&schueler] {
            // A group taken back starts again with the student its first line had.
            const int vorher = schueler;
            return std::function<void()>([&schueler, vorher] { schueler = vorher; });
        });
}
