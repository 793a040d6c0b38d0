// The teacher kinds: the teachers with their data of the current term, their special times,
// teaching qualifications and learning-platform credentials. A teacher is known by the short
// name in column 1 of every file. Rows without a key of their own (term data, special times,
// qualifications) are looked for first and then updated or inserted, so a second import of the
// same files leaves one row each.

#include <cmath>
#include <memory>

#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/util/textfunctions.h"
#include "exchange/tessilimport.h"
#include "masterdata/strassenverwalter.h"

namespace tessilimport_lehrer_detail {

// A number of hours as the file writes it ("," or "."); false for anything else.
bool stundenLesen(const QString &text, double &zahl)
{
    QString t = NormalizeDecimalText(text.trimmed());
    t.replace(LocaleDecimalSeparator(), QLatin1Char('.'));
    bool ok = false;
    zahl = t.toDouble(&ok);
    return ok && std::isfinite(zahl);
}

// One kind of special time: the table and its columns, named here and nowhere else.
struct Sonderzeit
{
    // art is compared with column 2 of the file, and katalog must contain the reason from column
    // 3. grund and stunden are the columns of tabelle that take the reason and the hours. meldung
    // gets the refused reason as %1 and the line as %2.
    const char *art, *tabelle, *katalog, *grund, *stunden, *meldung;
};

// A further kind needs just one more entry, since ImportiereLehrerSonderzeiten searches this
// array. The texts are read with fromLatin1, so they have to stay free of umlauts. Table and
// catalogue need not match the name of the kind: MINDERLEISTUNG is stored in LehrerEntlastung.
const Sonderzeit kSonderzeiten[] = {
    {"MEHRLEISTUNG", "LehrerMehrleistung", "LehrerMehrleistungsart", "MehrleistungsgrundKrz",
     "MehrleistungStd", "Falsche Mehrleistung (%1) in Zeile %2"},
    {"MINDERLEISTUNG", "LehrerEntlastung", "LehrerMinderleistungsart", "EntlastungsgrundKrz", "EntlastungStd",
     "Falsche Minderleistung (%1) in Zeile %2"},
    {"ANRECHNUNG", "LehrerAnrechnung", "LehrerAnrechnungsgrund", "AnrechnungsgrundKrz", "AnrechnungStd",
     "Falsche Anrechnung (%1) in Zeile %2"},
};

// One kind of teaching qualification.
struct Qualifikation
{
    // schluessel is the column of tabelle that names the qualification, and katalog lists its
    // permitted short names; anerkennung and anerkennungKatalog are the same pair for the
    // recognition. caption is read as UTF-8 and may hold umlauts, while the other names are read
    // as Latin-1.
    const char *caption, *tabelle, *schluessel, *katalog, *anerkennung, *anerkennungKatalog;
    // fehlt has one placeholder, the line. falscheAnerkennung has two, the refused value and then
    // the line.
    QString fehlt, falscheAnerkennung;
};

// Shared import of the three qualification files: teacher in column 1, qualification in column 2,
// optional recognition in column 3. An unknown teacher or qualification refuses the line; an
// unknown recognition is reported and the row is written without it.
void qualifikationenImportieren(TTessilImport &imp, const QString &fn, const Qualifikation &art)
{
    const QString tabelle = QString::fromLatin1(art.tabelle);
    const QString schluessel = QString::fromLatin1(art.schluessel);
    imp.CaptionSetzen(QString::fromUtf8(art.caption));
    imp.ZeilenImportieren(
        fn,
        [&] {
            if (imp.Feld(1).isEmpty())
                return false;
            const int lehrer = imp.LehrerKuerzelIDErmitteln(imp.Feld(1));
            if (lehrer <= 0)
                return false;
            const QString krz = imp.Feld(2);
            if (krz.isEmpty() ||
                !imp.KatalogEnthaelt(QString::fromLatin1(art.katalog), QStringLiteral("kuerzel"), krz)) {
                imp.ZeilenMeldung(art.fehlt.arg(imp.Zeile()));
                return false;
            }
            imp.PufferLeeren();
            imp.WertHinzu(QStringLiteral("Lehrer_ID"), lehrer);
            imp.WertHinzu(schluessel, krz);
            const QString anerkennung = imp.Feld(3);
            // An empty cell puts nothing in the buffer, so a recognition stored earlier survives
            // the update.
            if (!anerkennung.isEmpty()) {
                if (imp.KatalogEnthaelt(QString::fromLatin1(art.anerkennungKatalog),
                                        QStringLiteral("kuerzel"), anerkennung))
                    imp.WertHinzu(QString::fromLatin1(art.anerkennung), anerkennung);
                else
                    imp.ZeilenMeldung(art.falscheAnerkennung.arg(anerkennung).arg(imp.Zeile()));
            }
            // The tables have no key: the row of this teacher and qualification is looked for.
            const QString bedingung = QStringLiteral("Lehrer_ID=? and %1=?").arg(schluessel);
            db::ResultSet rs;
            // Names of tables and columns cannot be bound as parameters, so they are put into the
            // text from the fixed records. The values from the file are bound.
            if (!imp.Abfrage(QStringLiteral("select count(*) from %1 where %2").arg(tabelle, bedingung),
                             {lehrer, krz}, rs))
                return false;
            // The buffer contains the two search columns too. For an update they equal the
            // condition and change nothing; for an insert they are what makes the row findable
            // next time.
            if (!rs.rows.isEmpty() && rs.rows.first().value(0).toInt() > 0)
                return imp.PufferAendern(tabelle, bedingung, {lehrer, krz});
            return imp.PufferEinfuegen(tabelle);
        },
        false);
}

// Ties each file name to its import method. The lambdas give the methods the common signature that
// DateiImportRegistrieren expects.
void registrieren()
{
    const QList<QPair<QString, TTessilImport::TDateiImport>> arten = {
        {QStringLiteral("Lehrkraefte.dat"),
         [](TTessilImport &i, const QString &fn) { i.ImportiereLehrer(fn); }},
        {QStringLiteral("LehrkraefteSonderzeiten.dat"),
         [](TTessilImport &i, const QString &fn) { i.ImportiereLehrerSonderzeiten(fn); }},
        {QStringLiteral("LehrkraefteLehraemter.dat"),
         [](TTessilImport &i, const QString &fn) { i.ImportiereLehrerLehraemter(fn); }},
        {QStringLiteral("LehrkraefteFachrichtungen.dat"),
         [](TTessilImport &i, const QString &fn) { i.ImportiereLehrerFachrichtungen(fn); }},
        {QStringLiteral("LehrkraefteLehrbefaehigungen.dat"),
         [](TTessilImport &i, const QString &fn) { i.ImportiereLehrerLehrbefaehigungen(fn); }},
        {QStringLiteral("LehrkraefteLernplattformen.dat"),
         [](TTessilImport &i, const QString &fn) { i.ImportiereLehrerLernplattformen(fn); }},
    };
    for (const auto &[datei, operation] : arten)
        TTessilImport::DateiImportRegistrieren(datei, operation);
}

// The comma operator runs registrieren and yields true, so the files are registered while static
// objects are initialised, before main or on loading the library.
const bool registriert = (registrieren(), true);

} // namespace tessilimport_lehrer_detail

// Returns the ID of the teacher's row for the current term and creates the row if there is none; 0
// means that a statement failed. The cache saves the query when a teacher has several lines in a
// file.
int TTessilImport::LehrerAbschnittIDHolen(int lehrerID)
{
    const QString schluessel =
        QStringLiteral("LehrerAbschnittsdaten;%1;%2").arg(lehrerID).arg(SJAbschnitt_ID);
    QVariant v;
    if (CacheLesen(schluessel, v))
        return v.toInt();
    db::ResultSet rs;
    if (!Abfrage(QStringLiteral(
                     "select ID from LehrerAbschnittsdaten where Lehrer_ID=? and Schuljahresabschnitts_ID=? "
                     "order by ID"),
                 {lehrerID, SJAbschnitt_ID}, rs))
        return 0;
    // Sorted by ID, so the oldest number is taken if a teacher has more than one row for the term.
    int id = rs.rows.isEmpty() ? 0 : rs.rows.first().value(0).toInt();
    if (id <= 0) {
        // puffer lasts to the end of this block and so spans both the filling of the buffer and
        // the insert. A failed insert leaves before the cache is written, so the next call tries
        // again.
        EigenerPuffer puffer(*this);
        WertHinzu(QStringLiteral("Lehrer_ID"), lehrerID);
        WertHinzu(QStringLiteral("Schuljahresabschnitts_ID"), SJAbschnitt_ID);
        if (!PufferEinfuegen(QStringLiteral("LehrerAbschnittsdaten"), &id))
            return 0;
    }
    CacheSchreiben(schluessel, id);
    return id;
}

// Writes columns 16 to 19 and 22 to the teacher's row of the current term. A refused value is left
// out and the others are still written, so one wrong short name does not cost the whole row.
bool TTessilImport::LehrerAbschnittsdatenSchreiben(int lehrerID)
{
    PufferLeeren();
    // Each entry joins a file column to its catalogue, its table column and its message. These
    // messages contain umlauts and are therefore read with fromUtf8 below.
    const struct
    {
        int feld;
        const char *katalog, *spalte, *meldung;
    } schluessel[] = {
        {16, "LehrerRechtsverhaeltnis", "Rechtsverhaeltnis", "Falsches Rechtsverhältnis (%1) in Zeile %2"},
        {17, "LehrerBeschaeftigungsart", "Beschaeftigungsart", "Falsche Beschäftigungsart (%1) in Zeile %2"},
        {18, "LehrerEinsatzstatus", "Einsatzstatus", "Falscher Einsatzstatus (%1) in Zeile %2"},
    };
    for (const auto &s : schluessel) {
        const QString wert = Feld(s.feld);
        if (wert.isEmpty())
            continue;
        if (KatalogEnthaelt(QString::fromLatin1(s.katalog), QStringLiteral("kuerzel"), wert))
            WertHinzu(QString::fromLatin1(s.spalte), wert);
        else
            ZeilenMeldung(QString::fromUtf8(s.meldung).arg(wert).arg(Zeile()));
    }
    double stunden = 0;
    // Hours that cannot be read are passed over, and the row keeps what it had.
    if (!Feld(19).isEmpty() && tessilimport_lehrer_detail::stundenLesen(Feld(19), stunden))
        WertHinzu(QStringLiteral("PflichtstdSoll"), stunden);
    QString stammschule = Feld(22);
    if (!stammschule.isEmpty() && SchulnummerPruefen(stammschule))
        WertHinzu(QStringLiteral("StammschulNr"), stammschule);
    // One row per teacher and term: an existing one is updated.
    db::ResultSet rs;
    if (!Abfrage(QStringLiteral("select count(*) from LehrerAbschnittsdaten where Lehrer_ID=? and "
                                "Schuljahresabschnitts_ID=?"),
                 {lehrerID, SJAbschnitt_ID}, rs))
        return false;
    // The update takes the row by teacher and term, so these two columns are added to the buffer
    // only afterwards, for the insert.
    if (!rs.rows.isEmpty() && rs.rows.first().value(0).toInt() > 0)
        return PufferAendern(QStringLiteral("LehrerAbschnittsdaten"),
                             QStringLiteral("Lehrer_ID=? and Schuljahresabschnitts_ID=?"),
                             {lehrerID, SJAbschnitt_ID});
    WertHinzu(QStringLiteral("Lehrer_ID"), lehrerID);
    WertHinzu(QStringLiteral("Schuljahresabschnitts_ID"), SJAbschnitt_ID);
    int id = 0;
    if (!PufferEinfuegen(QStringLiteral("LehrerAbschnittsdaten"), &id))
        return false;
    // The key must be built exactly as in LehrerAbschnittIDHolen. The special times, which ask
    // there for the row, then find the new ID without a query.
    CacheSchreiben(QStringLiteral("LehrerAbschnittsdaten;%1;%2").arg(lehrerID).arg(SJAbschnitt_ID), id);
    return true;
}

// Each line writes the teacher to K_Lehrer through a dataset and then the term data through the
// buffer. The order matters, because the term row needs the teacher's ID. Empty text cells leave
// the stored value alone, so a file with gaps does not erase data.
void TTessilImport::ImportiereLehrer(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Lehrkräfte"));
    const QString tabelle = QStringLiteral("K_Lehrer");
    // One query serves all lines; only its parameter K changes.
    auto q = Arbeitsabfrage(QStringLiteral("select * from K_Lehrer where Kuerzel=:K"));
    const bool gelesen = ZeilenImportieren(fn, [&] {
        // Column 23, the work e-mail address, may be missing, so both lengths are accepted.
        if (!FeldAnzahlPruefen({22, 23}))
            return false;
        // Cut before the search, so that the text looked for is the same one that is stored.
        // Otherwise a longer short name would not be found on the next import.
        const QString krz = Feld(1).left(10);
        if (krz.isEmpty())
            return false;
        PersonSetzen(Feld(5), Feld(6));
        // The dataset is still open from the line before. It has to be closed so that open runs
        // the query with the new short name.
        q->close();
        q->setParam(QStringLiteral("K"), krz);
        if (!q->open()) {
            MeldungHinzu(q->lastError());
            return false;
        }
        bool vorhanden = false;
        for (bool ok = q->first(); ok && !q->eof() && !vorhanden; ok = q->next())
            vorhanden = q->fieldByName(QStringLiteral("Kuerzel"))->asString() == krz;
        if (vorhanden) {
            q->edit();
        } else {
            q->append();
            // These four columns are set for a new teacher only. An existing one keeps its
            // visibility and its place in the order; a new one is sorted by its line in the file.
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Kuerzel"), krz);
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Sichtbar"), QStringLiteral("+"));
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Aenderbar"), QStringLiteral("+"));
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Sortierung"), Zeile());
        }
        // Trims first and cuts then, so leading blanks do not use up the permitted length. Nothing
        // is set for an empty result.
        auto text = [&](const QString &spalte, const QString &wert, int laenge) {
            const QString t = wert.trimmed().left(laenge);
            if (!t.isEmpty())
                ArbeitsfeldSetzen(*q, tabelle, spalte, t);
        };
        text(QStringLiteral("LIDKrz"), Feld(2), 4);
        text(QStringLiteral("Anrede"), Feld(3), 10);
        text(QStringLiteral("Titel"), Feld(4), 20);
        text(QStringLiteral("Nachname"), Feld(5), 30);
        text(QStringLiteral("Vorname"), Feld(6), 20);
        // The two strings match by position: m gives "3", w "4", d "5" and o "6". An empty result
        // leaves the field as it is.
        const QString geschlecht = ZeichenZuordnen(Feld(7), QStringLiteral("mwdo"), QStringLiteral("3456"));
        if (!geschlecht.isEmpty()) {
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Geschlecht"), geschlecht);
            // Checked after column 3 has been applied, so a form of address from the file or from
            // the stored row wins. It is derived for "3" and "4"; the other two values leave it
            // empty.
            if (q->fieldByName(QStringLiteral("Anrede"))->asString().trimmed().isEmpty()) {
                if (geschlecht == u"3")
                    ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Anrede"), QStringLiteral("Herr"));
                else if (geschlecht == u"4")
                    ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Anrede"), QStringLiteral("Frau"));
            }
        }
        QDate geburt;
        if (!Feld(8).isEmpty() && GeburtsdatumPruefen(Feld(8), geburt))
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Geburtsdatum"), geburt);
        QString staat = Feld(9).left(3);
        // Unlike the text columns, an empty cell is not skipped here: it becomes "000" and goes
        // through the same check as a given code.
        if (staat.isEmpty())
            staat = QStringLiteral("000");
        if (StaatPruefen(staat, true))
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("StaatKrz"), staat);
        const QString plz = Feld(10).left(10);
        // The place is looked up by postal code and name together. A name without a postal code is
        // ignored.
        if (!plz.isEmpty()) {
            const int ort = OrtIDErmitteln(plz, Feld(11).left(50));
            if (ort > 0)
                ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Ort_ID"), ort);
        }
        if (!Feld(12).isEmpty()) {
            QString strasse, hausnr;
            StrassenVerwalter()->StrasseHausnrTrennen(Feld(12).left(55), strasse, hausnr);
            text(QStringLiteral("Strassenname"), strasse, 55);
            text(QStringLiteral("HausNr"), hausnr, 10);
            // The landline goes with an address only.
            text(QStringLiteral("Tel"), Feld(13), 20);
        }
        text(QStringLiteral("Handy"), Feld(14), 20);
        text(QStringLiteral("EMail"), Feld(15), 100);
        // The comparison is exact: a small "j" or an empty cell leaves Statistik unchanged.
        if (Feld(21) == u"J")
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Statistik"), QStringLiteral("+"));
        else if (Feld(21) == u"N")
            ArbeitsfeldSetzen(*q, tabelle, QStringLiteral("Statistik"), QStringLiteral("-"));
        text(QStringLiteral("EMailDienstlich"), Feld(23), 100);
        ArbeitszeileSpeichern(*q);
        int lehrer = q->fieldByName(QStringLiteral("ID"))->asInteger();
        // After an insert the dataset may not know the new ID, so the row is read back by its
        // short name. The text is compared again in code, because the database may treat capital
        // and small letters as equal.
        if (lehrer <= 0) {
            db::ResultSet rs;
            Abfrage(QStringLiteral("select ID, Kuerzel from K_Lehrer where Kuerzel=?"), {krz}, rs);
            for (const auto &r : rs.rows)
                if (r.value(1).toString() == krz)
                    lehrer = r.value(0).toInt();
        }
        if (lehrer <= 0)
            return false;
        return LehrerAbschnittsdatenSchreiben(lehrer);
    });
    // New rows are saved without a PersonTyp and receive it here in one statement. The condition
    // covers the whole table, so older rows without a type are filled too, while a type already
    // set stays.
    if (gelesen)
        Ausfuehren(QStringLiteral("update K_Lehrer set PersonTyp=? where PersonTyp is null"),
                   {QStringLiteral("LEHRKRAFT")});
}

// Each line gives a teacher (column 1) hours (column 4) of one kind (column 2) for one reason
// (column 3). For example "MEHRLEISTUNG" with "1,5" writes 1.5 to MehrleistungStd in
// LehrerMehrleistung, provided the reason is in the catalogue.
void TTessilImport::ImportiereLehrerSonderzeiten(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Lehrkräfte Sonderzeiten"));
    ZeilenImportieren(
        fn,
        [&] {
            if (!FeldAnzahlPruefen({4}))
                return false;
            if (Feld(1).isEmpty())
                return false;
            const int lehrer = LehrerKuerzelIDErmitteln(Feld(1));
            if (lehrer <= 0)
                return false;
            if (Feld(4).isEmpty())
                return false;
            double stunden = 0;
            if (!tessilimport_lehrer_detail::stundenLesen(Feld(4), stunden)) {
                ZeilenMeldung(
                    QStringLiteral("Falsche Stundenzahl (%1) in Zeile %2").arg(Feld(4)).arg(Zeile()));
                return false;
            }
            // Stays null if column 2 matches no entry. The comparison is exact, so the kind must
            // be in capitals.
            const tessilimport_lehrer_detail::Sonderzeit *art = nullptr;
            for (const tessilimport_lehrer_detail::Sonderzeit &s : tessilimport_lehrer_detail::kSonderzeiten)
                if (Feld(2) == QLatin1String(s.art))
                    art = &s;
            if (!art) {
                ZeilenMeldung(
                    QStringLiteral("Falsche Art der Sonderzeit (%1) in Zeile %2").arg(Feld(2)).arg(Zeile()));
                return false;
            }
            const QString grundKrz = Feld(3);
            if (!KatalogEnthaelt(QString::fromLatin1(art->katalog), QStringLiteral("kuerzel"), grundKrz)) {
                ZeilenMeldung(QString::fromLatin1(art->meldung).arg(grundKrz).arg(Zeile()));
                return false;
            }
            // The times hang on the teacher's row of the current term.
            const int abschnitt = LehrerAbschnittIDHolen(lehrer);
            if (abschnitt <= 0)
                return false;
            const QString tabelle = QString::fromLatin1(art->tabelle);
            const QString grund = QString::fromLatin1(art->grund);
            // A row is identified by term row and reason. The same reason again replaces the
            // hours, while another reason adds a second row.
            const QString bedingung = QStringLiteral("Abschnitt_ID=? and %1=?").arg(grund);
            db::ResultSet rs;
            if (!Abfrage(QStringLiteral("select count(*) from %1 where %2").arg(tabelle, bedingung),
                         {abschnitt, grundKrz}, rs))
                return false;
            // Emptied only after LehrerAbschnittIDHolen, which may have used the buffer itself.
            PufferLeeren();
            WertHinzu(QString::fromLatin1(art->stunden), stunden);
            WertHinzu(QStringLiteral("Lehrer_ID"), lehrer);
            if (!rs.rows.isEmpty() && rs.rows.first().value(0).toInt() > 0)
                return PufferAendern(tabelle, bedingung, {abschnitt, grundKrz});
            // Needed for the insert alone, as an existing row already has both values.
            WertHinzu(QStringLiteral("Abschnitt_ID"), abschnitt);
            WertHinzu(grund, grundKrz);
            int id = 0;
            return PufferEinfuegen(tabelle, &id);
        },
        false);
}

void TTessilImport::ImportiereLehrerLehraemter(const QString &fn)
{
    // The braces fill Qualifikation by position, so their order must follow the struct. The
    // temporary lives until the call returns, which is long enough for the line handler that
    // refers to it. "LehrerLehramt" stands here twice, once as table and once as catalogue.
    tessilimport_lehrer_detail::qualifikationenImportieren(
        *this, fn,
        {"Lehrämter", "LehrerLehramt", "LehramtKrz", "LehrerLehramt", "LehramtAnerkennungKrz",
         "LehrerLehramtAnerkennung", QStringLiteral("Fehlendes Lehramt in Zeile %1"),
         QStringLiteral("Falsche Lehramt-Anerkennung (%1) in Zeile %2")});
}

void TTessilImport::ImportiereLehrerFachrichtungen(const QString &fn)
{
    // Table and catalogue have different names here: rows go to LehrerLehramtFachr, and the short
    // names are checked against LehrerFachrichtung.
    tessilimport_lehrer_detail::qualifikationenImportieren(
        *this, fn,
        {"Fachrichtungen", "LehrerLehramtFachr", "FachrKrz", "LehrerFachrichtung", "FachrAnerkennungKrz",
         "LehrerFachrAnerkennung", QStringLiteral("Fehlende Fachrichtung in Zeile %1"),
         QStringLiteral("Falsche Fachrichtung-Anerkennung (%1) in Zeile %2")});
}

void TTessilImport::ImportiereLehrerLehrbefaehigungen(const QString &fn)
{
    // Rows go to LehrerLehramtLehrbef; the qualification and its recognition are each checked
    // against a catalogue of their own.
    tessilimport_lehrer_detail::qualifikationenImportieren(
        *this, fn,
        {"Lehrbefähigungen", "LehrerLehramtLehrbef", "LehrbefKrz", "LehrerLehrbefaehigung",
         "LehrbefAnerkennungKrz", "LehrerLehrbefAnerkennung",
         QStringLiteral("Fehlende Lehrbefähigung in Zeile %1"),
         QStringLiteral("Falsche Lehrbefähigung-Anerkennung (%1) in Zeile %2")});
}

// Writes user name and initial password for a platform the teacher is already assigned to. The
// teacher is found first, then the assignment by platform name, then the credential is updated or
// created. Assignments themselves are not created here.
void TTessilImport::ImportiereLehrerLernplattformen(const QString &fn)
{
    CaptionSetzen(QStringLiteral("Lehrkräfte: Daten zu Lernplattformen"));
    // Fields are read as they stand: the short name is compared untrimmed.
    ZeilenImportieren(
        fn,
        [&] {
            if (!FeldAnzahlPruefen({4}))
                return false;
            const QString krz = Feld(1);
            db::ResultSet rs;
            if (!Abfrage(QStringLiteral("select ID, Kuerzel from K_Lehrer where Kuerzel=?"), {krz}, rs))
                return false;
            int lehrer = 0;
            // The database may ignore case in its comparison, so the short name is compared again
            // exactly.
            for (const auto &r : rs.rows)
                if (r.value(1).toString() == krz)
                    lehrer = r.value(0).toInt();
            if (lehrer <= 0) {
                ZeilenMeldung(QStringLiteral("Kürzel %1 nicht gefunden (Zeile %2)").arg(krz).arg(Zeile()));
                return false;
            }
            if (!Abfrage(
                    QStringLiteral("select LLP.CredentialID, LLP.LernplattformID, LP.Bezeichnung from "
                                   "LehrerLernplattform LLP, Lernplattformen LP where LLP.LehrerID=? and "
                                   "LP.ID=LLP.LernplattformID"),
                    {lehrer}, rs))
                return false;
            const QString plattformName = Feld(2).trimmed();
            int credential = 0, plattform = 0;
            bool zugeordnet = false;
            // The first assignment with this platform name counts, and later ones of the same name
            // are passed over. The name from the file was trimmed, the one from the table is
            // compared as stored.
            for (const auto &r : rs.rows)
                if (!zugeordnet && r.value(2).toString() == plattformName) {
                    zugeordnet = true;
                    // NULL means that the assignment has no credential yet. The resulting 0 leads
                    // to the insert below.
                    credential = r.value(0).isNull() ? 0 : r.value(0).toInt();
                    plattform = r.value(1).toInt();
                }
            if (!zugeordnet) {
                ZeilenMeldung(
                    QStringLiteral("Zeile %1: Keine Zuordnung zu einer Lernplattform gefunden").arg(Zeile()));
                return false;
            }
            const QString benutzer = Feld(3).trimmed();
            if (benutzer.isEmpty())
                return false;
            const QString kennwort = Feld(4).trimmed();
            PufferLeeren();
            TextWertHinzu(QStringLiteral("Benutzername"), benutzer, 255);
            // An empty cell is written as NULL, so it removes an initial password stored earlier.
            // This differs from the teacher file, where empty text cells change nothing.
            if (kennwort.isEmpty())
                NullHinzu(QStringLiteral("Initialkennwort"));
            else
                WertHinzu(QStringLiteral("Initialkennwort"), kennwort);
            // The assignment already points to this credential, so updating the row by its ID is
            // enough.
            if (credential > 0)
                return PufferAendern(QStringLiteral("CredentialsLernplattformen"), QStringLiteral("ID=?"),
                                     {credential});
            WertHinzu(QStringLiteral("LernplattformID"), plattform);
            int id = 0;
            if (!PufferEinfuegen(QStringLiteral("CredentialsLernplattformen"), &id))
                return false;
            // The new credential still has to be linked. If the insert gives ID 41, the assignment
            // of this teacher and platform gets CredentialID 41. The buffer is emptied first, or
            // the user name would be written to LehrerLernplattform as well.
            PufferLeeren();
            WertHinzu(QStringLiteral("CredentialID"), id);
            return PufferAendern(QStringLiteral("LehrerLernplattform"),
                                 QStringLiteral("LehrerID=? and LernplattformID=?"), {lehrer, plattform});
        },
        false, false);
}
