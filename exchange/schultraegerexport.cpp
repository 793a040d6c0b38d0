/*
 * Writes six text files on a school's year groups, classes, students, guardians and telephone
 * numbers and packs them into one zip archive, encrypted if asked. The files are described as data
 * in dateien(), and abfrage() supplies the rows of a file by its position in that list.
 * Ausfuehren() checks the request, removes earlier files of the same names, has TTessilExport
 * write the new ones, and then has the archive built under a temporary name, read back and
 * renamed. The loose files go last, because the check of the archive compares against them.
 */
#include "exchange/schultraegerexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <zip.h>

#include "core/db/connection.h"
#include "core/util/secrets.h"

namespace schultraeger {

// One output column. With a lookup, `quelle` names the key fields, separated by ";", whose values
// stand for ":1" and ":2" in `sql`, and `feld` is the column taken from the result. The texts are
// UTF-8 literals and are converted when they are handed to the exporter.
struct Spalte
{
    const char *header;
    const char *quelle; // source form of the exporter; "" empty
    const char *tabelle = "";
    const char *feld = "";
    const char *sql = "";
};

// One output file with its columns in write order. `ersatz` holds field, value and replacement,
// where the field is the source name and not the header.
struct Datei
{
    const char *name; // with %1 for the school number
    const char *tabelle;
    const char *anzeige;
    QList<Spalte> spalten;
    QList<std::array<const char *, 3>> ersatz;
};

// Appends columns that have a header but no source, so that they keep their place in the file
// while their values stay empty.
const QList<Spalte> &leer(QList<Spalte> &liste, std::initializer_list<const char *> headers)
{
    for (const char *h : headers)
        liste.append(Spalte{h, ""});
    return liste;
}

// Built once, on the first call. The order is binding: abfrage() chooses its query by the position
// here, and FDateien holds the paths in the same order. A new, moved or removed entry therefore
// needs a matching change in abfrage().
const QList<Datei> &dateien()
{
    static const QList<Datei> alle = [] {
        QList<Datei> d;
        d.append(Datei{"Jahrgaenge_%1.dat",
                       "EigeneSchule_Jahrgaenge",
                       "Jahrgänge",
                       {{"InternKrz", "InternKrz"}, {"StatistikKrz", "ASDJahrgang"}, {"Gliederung", "SGL"}},
                       {}});
        d.append(Datei{"Klassen_%1.dat",
                       "Klassen",
                       "Klassen",
                       {{"InternBez", "Klasse"},
                        {"StatistikBez", "ASDKlasse"},
                        {"SonstigeBez", "Bezeichnung"},
                        {"Jahrgang", "Jahrgang_ID", "EigeneSchule_Jahrgaenge", "InternKrz",
                         "select InternKrz from EigeneSchule_Jahrgaenge where ID=:1"},
                        {"Folgeklasse", "FKlasse"},
                        {"Klassenlehrer", ""},
                        {"OrgForm", ""},
                        {"Klassenart", ""},
                        {"Gliederung", "ASDSchulformNr"},
                        {"Fachklasse", ""}},
                       {}});
        // Held in a variable first, because leer() still has to extend its columns. Year group,
        // class and school structure are looked up with two keys: ":1" is the student's ID and
        // ":2" the term, and WechselNr=0 narrows the choice among the sections of that term. The
        // replacements turn the stored sex 3 into "m" and 4 into "w".
        Datei basis{
            "SchuelerBasisdaten_%1.dat",
            "Schueler",
            "Schüler-Basisdaten",
            {{"Nachname", "Name"},
             {"Vorname", "Vorname"},
             {"Geburtsdatum", "Geburtsdatum"},
             {"Geschlecht", "Geschlecht"},
             {"Status", "Status"},
             {"PLZ", "Ort_ID", "K_Ort", "PLZ", "select PLZ from K_Ort where ID=:1"},
             {"Ort", "Ort_ID", "K_Ort", "Bezeichnung", "select Bezeichnung from K_Ort where ID=:1"},
             // joined in code: CONCAT is not in every SQLite and drops the street without a number
             {"Straße", "ANEINANDER=Strassenname;HausNr"},
             {"Aussiedler", ""},
             {"1. Staatsang.", "StaatKrz"},
             {"Konfession", "Religion_ID", "K_Religion", "Bezeichnung",
              "select Bezeichnung from K_Religion where ID=:1"},
             {"StatistikKrz Konfession", "Religion_ID", "K_Religion", "StatistikKrz",
              "select StatistikKrz from K_Religion where ID=:1"},
             {"Aufnahmedatum", ""},
             {"Abmeldedatum Religionsunterricht", ""},
             {"Anmeldedatum Religionsunterricht", ""},
             {"Schulpflicht erf.", ""},
             {"Reform-Pädagogik", ""},
             {"Nr. Stammschule", ""},
             {"Jahr", "Schuljahresabschnitts_ID", "Schuljahresabschnitte", "Jahr",
              "select Jahr from Schuljahresabschnitte where ID=:1"},
             {"Abschnitt", "Schuljahresabschnitts_ID", "Schuljahresabschnitte", "Abschnitt",
              "select Abschnitt from Schuljahresabschnitte where ID=:1"},
             {"Jahrgang", "ID;Schuljahresabschnitts_ID", "EigeneSchule_Jahrgaenge", "InternKrz",
              "select J.InternKrz from EigeneSchule_Jahrgaenge J where J.ID=(select A.Jahrgang_ID from "
              "SchuelerLernabschnittsdaten A where A.Schueler_ID=:1 and A.Schuljahresabschnitts_ID=:2 "
              "and WechselNr=0)"},
             {"Klasse", "ID;Schuljahresabschnitts_ID", "Klassen", "Klasse",
              "select K.Klasse from Klassen K where K.ID=(select A.Klassen_ID from "
              "SchuelerLernabschnittsdaten A where A.Schueler_ID=:1 and A.Schuljahresabschnitts_ID=:2 "
              "and WechselNr=0)"},
             {"Schulgliederung", "ID;Schuljahresabschnitts_ID", "SchuelerLernabschnittsdaten",
              "ASDSchulgliederung",
              "select ASDSchulgliederung from SchuelerLernabschnittsdaten where Schueler_ID=:1 and "
              "Schuljahresabschnitts_ID=:2 and WechselNr=0"}},
            {{"Geschlecht", "3", "m"}, {"Geschlecht", "4", "w"}}};
        // Adds 27 empty columns to the 23 above, 50 in all. This has to happen before the append
        // below, which stores a copy of `basis`.
        leer(basis.spalten, {"OrgForm",
                             "Klassenart",
                             "Fachklasse",
                             "Noch frei",
                             "Verpflichtung Sprachförderkurs",
                             "Teilnahme Sprachförderkurs",
                             "Einschulungsjahr",
                             "Übergangsempf. JG5",
                             "Jahr Wechsel S1",
                             "1. Schulform S1",
                             "Jahr Wechsel S2",
                             "Förderschwerpunkt",
                             "2. Förderschwerpunkt",
                             "Schwerstbehinderung",
                             "Autist",
                             "LS Schulnr.",
                             "LS Schulform",
                             "Herkunft",
                             "LS Entlassdatum",
                             "LS Jahrgang",
                             "LS Versetzung",
                             "LS Reformpädagogik",
                             "LS Gliederung",
                             "LS Fachklasse",
                             "LS Abschluss",
                             "Abschluss",
                             "Schulnr. neue Schule"});
        d.append(basis);
        // Takes its rows from the same query as the basic data, so both files cover the same
        // students. Surname, first name and date of birth lead here as well and tie a row to its
        // student.
        d.append(Datei{"SchuelerZusatzdaten_%1.dat",
                       "Schueler",
                       "Schüler-Zusatzdaten",
                       {{"Nachname", "Name"},
                        {"Vorname", "Vorname"},
                        {"Geburtsdatum", "Geburtsdatum"},
                        {"Namenszusatz", "Zusatz"},
                        {"Geburtsname", "Geburtsname"},
                        {"Geburtsort", "Geburtsort"},
                        {"Ortsteil", "Ortsteil_ID", "K_Ortsteil", "Bezeichnung",
                         "select Bezeichnung from K_Ortsteil where ID=:1"},
                        {"Telefon-Nr.", "Telefon"},
                        {"E-Mail", "EMail"},
                        {"2. Staatsang.", "StaatKrz2"},
                        {"Externe ID-Nr", "IDExt"},
                        {"Sportbefreiung", ""},
                        {"Fahrschülerart", ""},
                        {"Haltestelle", ""},
                        {"Einschulungsart", "EinschulungsartASD"},
                        {"Entlassdatum", "Entlassdatum"},
                        {"Entlassjahrgang", ""},
                        {"Datum Schulwechsel", "Schulwechseldatum"},
                        // the reader expects a last column without header or value
                        {"", ""}},
                       {}});
        // The first three columns are the student's, which the query selects from Schueler beside
        // the guardian's own record. The replacement is keyed by the source ErzAnschreiben, not by
        // the header "Anschreiben": a stored "+" is written as "J" and "-" as "N".
        d.append(
            Datei{"SchuelerErzieher_%1.dat",
                  "SchuelerErzAdr",
                  "Erzieher",
                  {{"Nachname", "Name"},
                   {"Vorname", "Vorname"},
                   {"Geburtsdatum", "Geburtsdatum"},
                   {"Erzieherart", "ErzieherArt_ID", "K_Erzieherart", "Bezeichnung",
                    "select Bezeichnung from K_Erzieherart where ID=:1"},
                   {"Anrede 1.Person", "Anrede1"},
                   {"Titel 1.Person", "Titel1"},
                   {"Nachname 1.Person", "Name1"},
                   {"Vorname 1.Person", "Vorname1"},
                   {"Anrede 2.Person", "Anrede2"},
                   {"Titel 2.Person", "Titel2"},
                   {"Nachname 2.Person", "Name2"},
                   {"Vorname 2.Person", "Vorname2"},
                   {"Straße", "ANEINANDER=ErzStrassenname;ErzHausNr"},
                   {"PLZ", "ErzOrt_ID", "K_Ort", "PLZ", "select PLZ from K_Ort where ID=:1"},
                   {"Ort", "ErzOrt_ID", "K_Ort", "Bezeichnung", "select Bezeichnung from K_Ort where ID=:1"},
                   {"Ortsteil", "ErzOrtsteil_ID", "K_Ortsteil", "Bezeichnung",
                    "select Bezeichnung from K_Ortsteil where ID=:1"},
                   {"E-Mail", "ErzEMail"},
                   {"Anschreiben", "ErzAnschreiben"}},
                  {{"ErzAnschreiben", "+", "J"}, {"ErzAnschreiben", "-", "N"}}});
        d.append(Datei{"SchuelerTelefonnummern_%1.dat",
                       "SchuelerTelefone",
                       "Telefon-Nummern",
                       {{"Nachname", "Name"},
                        {"Vorname", "Vorname"},
                        {"Geburtsdatum", "Geburtsdatum"},
                        {"Telefonnr.", "Telefonnummer"},
                        {"Art", "Telefonart_ID", "K_TelefonArt", "Bezeichnung",
                         "select Bezeichnung from K_TelefonArt where ID=:1"}},
                       {}});
        return d;
    }();
    return alle;
}

// The row query of a file; the students by the chosen set, every value bound.
TSQLMitWerten abfrage(int datei, const TSchultraegerAuftrag &a)
{
    // Bound to the queries that cover all students; those for a chosen set bind the IDs instead.
    const QVariantMap geloescht{{QStringLiteral("Geloescht"), QStringLiteral("-")}};
    QVariantMap ids;
    QStringList marken;
    // Gives each ID a parameter of its own, numbered from 1: the IDs 17 and 42 become ID1=17 and
    // ID2=42, and the list in the SQL reads ":ID1,:ID2". An empty selection would leave "in ()",
    // which Ausfuehren() rules out beforehand.
    for (qint64 id : a.schuelerIDs) {
        const QString n = QStringLiteral("ID%1").arg(ids.size() + 1);
        ids.insert(n, id);
        marken << QLatin1Char(':') + n;
    }
    const QString inListe = marken.join(QLatin1Char(','));
    // The cases are positions in dateien(). The last file, the telephone numbers, is served by the
    // default, and so would be any file appended after it without a case of its own.
    switch (datei) {
    case 0:
        return {QStringLiteral("select * from EigeneSchule_Jahrgaenge order by Sortierung"), {}};
    case 1:
        return {QStringLiteral("select * from Klassen order by Klasse"), {}};
    case 2:
    case 3:
        // The two student files use the caller's query as it stands, while guardians and telephone
        // numbers are selected by schuelerIDs. Both must describe the same students, or the files
        // of one archive will not match.
        if (!a.alleSchueler)
            return a.schuelerAbfrage;
        return {QStringLiteral("select * from Schueler where Status in (2,8,9) and Geloescht=:Geloescht"),
                geloescht};
    // The join yields one row per guardian record, so a student with two records appears twice and
    // one without any is absent from this file.
    case 4:
        if (!a.alleSchueler)
            return {QStringLiteral(
                        "select Schueler.Name, Schueler.Vorname, Schueler.Geburtsdatum,SchuelerErzAdr.* "
                        "from Schueler, SchuelerErzAdr where Schueler.ID in (%1) and "
                        "SchuelerErzAdr.Schueler_ID=Schueler.ID order by Schueler.Name, "
                        "Schueler.Vorname, SchuelerErzAdr.Sortierung")
                        .arg(inListe),
                    ids};
        return {
            QStringLiteral("select Schueler.Name, Schueler.Vorname, Schueler.Geburtsdatum, SchuelerErzAdr.* "
                           "from Schueler,SchuelerErzAdr where Schueler.Status in (2,8,9) and "
                           "Schueler.Geloescht=:Geloescht and SchuelerErzAdr.Schueler_ID=Schueler.ID order "
                           "by Schueler.Name, Schueler.Vorname, SchuelerErzAdr.Sortierung"),
            geloescht};
    default:
        if (!a.alleSchueler)
            return {
                QStringLiteral("select Schueler.Name, Schueler.Vorname, Schueler.Geburtsdatum,"
                               "SchuelerTelefone.* from Schueler, SchuelerTelefone where Schueler.ID in "
                               "(%1) and SchuelerTelefone.Schueler_ID=Schueler.ID order by Schueler.Name, "
                               "Schueler.Vorname")
                    .arg(inListe),
                ids};
        return {QStringLiteral("select Schueler.Name, Schueler.Vorname, Schueler.Geburtsdatum, "
                               "SchuelerTelefone.* from Schueler,SchuelerTelefone where Schueler.Status in "
                               "(2,8,9) and Schueler.Geloescht=:Geloescht and "
                               "SchuelerTelefone.Schueler_ID=Schueler.ID order by Schueler.Name"),
                geloescht};
    }
}

// Reads the archive back: exactly the expected members, each of its file's size, encrypted
// as asked. Empty when it is sound, else why not.
QString archivPruefen(const QString &archiv, const QStringList &dateien, bool verschluesselt)
{
    // With ZIP_CHECKCONS libzip applies stricter consistency checks on opening, so a damaged
    // directory already fails here.
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archiv).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        // There is no archive handle to ask for the message after a failed open, so the text is
        // made from the bare code.
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        return QStringLiteral("Das Archiv lässt sich nicht lesen: %1").arg(text);
    }
    QString fehler;
    QSet<QString> erwartet;
    QHash<QString, qint64> groessen;
    // The members are compared by file name without folder. The sizes come from the disk at this
    // moment, so the loose files must still exist unchanged when this runs.
    for (const QString &f : dateien) {
        const QFileInfo fi(f);
        erwartet.insert(fi.fileName());
        groessen.insert(fi.fileName(), fi.size());
    }
    const zip_int64_t n = zip_get_num_entries(za, 0);
    if (n != zip_int64_t(erwartet.size()))
        fehler = QStringLiteral("Das Archiv enthält %1 statt %2 Dateien.").arg(n).arg(erwartet.size());
    // Ends at the first error, so the message names the first member that does not fit.
    for (zip_int64_t i = 0; fehler.isEmpty() && i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0) {
            fehler = QString::fromLocal8Bit(zip_strerror(za));
            break;
        }
        const QString name = QString::fromUtf8(st.name);
        // Taking the name out of the set makes a second member of the same name count as
        // unexpected. As the number of members is already known to be right, getting through the
        // loop also proves that none is missing: with A and B expected, an archive holding A twice
        // fails at the second A. The encryption is compared both ways, so an encrypted member is
        // an error too when none was asked for, and a method other than AES-256 does not pass as
        // encrypted.
        if (!erwartet.remove(name))
            fehler = QStringLiteral("Das Archiv enthält die unerwartete Datei \"%1\".").arg(name);
        else if (qint64(st.size) != groessen.value(name))
            fehler = QStringLiteral("Die Datei \"%1\" ist im Archiv unvollständig.").arg(name);
        else if ((st.encryption_method == ZIP_EM_AES_256) != verschluesselt)
            fehler =
                QStringLiteral("Die Datei \"%1\" ist im Archiv nicht wie verlangt verschlüsselt.").arg(name);
    }
    // Closes the archive without writing anything back, which suits a mere check.
    zip_discard(za);
    return fehler;
}

} // namespace schultraeger

// The exporter exists from the start, so Meldungen() can be called before the first run. The
// connection pointer is kept and used again by each run, so it must stay valid as long as this
// object is used.
TSchultraegerExport::TSchultraegerExport(db::Connection *connection, const QString &datenbankFormat)
    : FCon(connection), FFormat(datenbankFormat),
      FExport(std::make_unique<TTessilExport>(connection, datenbankFormat))
{
}

TSchultraegerExport::~TSchultraegerExport() = default;

// These are the notes of the latest run, since Ausfuehren() starts with a new exporter; they
// remain readable until the next run.
QStringList TSchultraegerExport::Meldungen() const
{
    return FExport->Meldungen();
}

// Gives the names in the order of dateien(), on which dateienSchreiben() relies when it takes a
// path by index.
QStringList TSchultraegerExport::Dateinamen(int schulnr)
{
    QStringList namen;
    for (const schultraeger::Datei &d : schultraeger::dateien())
        namen << QString::fromUtf8(d.name).arg(schulnr);
    return namen;
}

QString TSchultraegerExport::ArchivName(const QString &ordner, int schulnr)
{
    return QDir(ordner).filePath(QStringLiteral("%1.zip").arg(schulnr));
}

// Returns true once the archive stands under its final name; on false, FFehler holds the reason.
// The checks come before the first deletion, so a refused request leaves the folder as it was.
bool TSchultraegerExport::Ausfuehren(const TSchultraegerAuftrag &auftrag)
{
    FFehler.clear();
    FArchiv.clear();
    FDateien.clear();
    // each run with its own notes and counts
    FExport = std::make_unique<TTessilExport>(FCon, FFormat);
    TSchultraegerAuftrag a = auftrag;
    // Strips closing separators but leaves a lone one, so "/data//" becomes "/data" while the root
    // "/" stays usable.
    while (a.ordner.size() > 1 && (a.ordner.endsWith(u'/') || a.ordner.endsWith(u'\\')))
        a.ordner.chop(1);
    if (a.ordner.isEmpty() || !QFileInfo(a.ordner).isDir()) {
        FFehler = QStringLiteral("Falsches Ausgabeverzeichnis");
        return false;
    }
    // An individual password must be given with the request, whereas the default one comes from
    // the installation's settings. Both are checked here, before the long export, and not first
    // when zipping.
    if (a.kennwortModus == pwmCustom && a.kennwort.isEmpty()) {
        FFehler = QStringLiteral("Bitte geben Sie ein Kennwort ein");
        return false;
    }
    if (a.kennwortModus == pwmDefault && util::ArchivePassword().isEmpty()) {
        FFehler =
            QStringLiteral("Für diese Installation ist kein Standardkennwort für den Schulträger-Export "
                           "eingestellt (Einstellung \"ArchivePassword\" in secrets.ini oder im Abschnitt "
                           "Secrets von ADMIN.INI). Bitte wählen Sie ein individuelles Kennwort.");
        return false;
    }
    // an empty list would make "in ()", which no database accepts
    if (!a.alleSchueler && (a.schuelerIDs.isEmpty() || a.schuelerAbfrage.sql.isEmpty())) {
        FFehler = QStringLiteral("Keine Schüler ausgewählt");
        return false;
    }
    if (a.schulnr <= 0) {
        FFehler = QStringLiteral("Die Schulnummer der eigenen Schule fehlt.");
        return false;
    }
    // only the files this run writes; other ".dat" files in the folder are not ours
    const QDir ordner(a.ordner);
    for (const QString &n : Dateinamen(a.schulnr))
        FDateien << ordner.filePath(n);
    // An old file that cannot be removed ends the run before anything is written. The list is then
    // emptied, so it does not name files that this run has not produced.
    for (const QString &f : std::as_const(FDateien))
        if (QFileInfo::exists(f) && !QFile::remove(f)) {
            FFehler = QStringLiteral("Die Datei \"%1\" kann nicht gelöscht werden.").arg(f);
            FDateien.clear();
            return false;
        }

    // The result is kept in a variable so that the progress display is reset after a failure as
    // well. Rueckmeldung may be null, in which case the run goes on without a display.
    const bool geschrieben = dateienSchreiben(a);
    if (Rueckmeldung) {
        Rueckmeldung->Fortschritt(0, 0);
        Rueckmeldung->Anzeige(QString());
    }
    if (!geschrieben)
        return false;
    // The result is held while the loose files are removed, which happens whether or not the
    // archive succeeded. Deleting them earlier would take away the sizes that archivPruefen()
    // compares.
    const bool ok = archivieren(a);
    loseDateienLoeschen();
    return ok;
}

// Sends the files one after the other through the same exporter and stops at the first that fails,
// taking over its error text. FDateien must already hold one path per entry of dateien().
bool TSchultraegerExport::dateienSchreiben(const TSchultraegerAuftrag &a)
{
    TTessilExport &e = *FExport;
    // Lent for the duration of this method and taken back on both ways out: the exporter lives on
    // for Meldungen() and must not keep a pointer to a display that may be gone by then.
    e.Rueckmeldung = Rueckmeldung;
    e.UTF8 = true;
    e.XLSDatei.clear();
    e.Schulnr = a.schulnr;
    const QList<schultraeger::Datei> &defs = schultraeger::dateien();
    // The index ties three things together: the description, the query from abfrage() and the
    // target path. For i = 4 these are the guardian columns, the guardian query and the
    // SchuelerErzieher path.
    for (int i = 0; i < defs.size(); ++i) {
        const schultraeger::Datei &d = defs.at(i);
        e.setTabellenname(QString::fromUtf8(d.tabelle));
        e.TabellennameAnzeige = QString::fromUtf8(d.anzeige);
        const TSQLMitWerten q = schultraeger::abfrage(i, a);
        e.AbfrageText = q.sql;
        e.AbfrageWerte = q.werte;
        // Replacements go in under the source field's name, such as "Geschlecht" with "3" and "m".
        for (const auto &r : d.ersatz)
            e.ErsatzwertHinzu(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]));
        for (const schultraeger::Spalte &s : d.spalten)
            e.FeldHinzu(QString::fromUtf8(s.quelle), QString::fromUtf8(s.tabelle), QString::fromUtf8(s.feld),
                        QString::fromUtf8(s.sql), QString::fromUtf8(s.header));
        if (!e.Exportieren(FDateien.at(i), true)) {
            FFehler = e.Fehler();
            e.Rueckmeldung = nullptr;
            return false;
        }
    }
    e.Rueckmeldung = nullptr;
    return true;
}

// Works on a temporary file until the archive has passed its check, so an older archive of the
// same name survives a failed run.
bool TSchultraegerExport::archivieren(const TSchultraegerAuftrag &a)
{
    const QString ziel = ArchivName(a.ordner, a.schulnr);
    // The temporary file lies beside the target, because rename() does not work across file
    // systems. The random number is padded to eight hex digits: 0x1a2b for school 123456 gives
    // "123456.zip.00001a2b.tmp". A name already taken leads to another draw.
    QString temp;
    do
        temp = QStringLiteral("%1.%2.tmp")
                   .arg(ziel)
                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    while (QFileInfo::exists(temp));

    TCKZipper zip;
    zip.Files = FDateien;
    zip.PasswordMode = a.kennwortModus;
    zip.Password = a.kennwort;
    // Each mode except pwmNone is expected to give encrypted members, and archivPruefen() holds
    // the archive to that.
    const bool verschluesselt = a.kennwortModus != pwmNone;
    QString fehler;
    if (!zip.ZipFiles(temp))
        fehler = zip.ErrorText();
    else
        fehler = schultraeger::archivPruefen(temp, FDateien, verschluesselt);
    // rename() replaces an older archive in one step
    if (fehler.isEmpty() &&
        std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(ziel).constData()) != 0)
        fehler = QStringLiteral("Das Archiv kann nicht unter dem Namen \"%1\" gespeichert werden: %2")
                     .arg(ziel, QString::fromLocal8Bit(std::strerror(errno)));
    // Zipping, check and renaming share this exit: the temporary file is removed, and the message
    // puts the cause behind the name of the intended archive.
    if (!fehler.isEmpty()) {
        QFile::remove(temp);
        FFehler = QStringLiteral("Das Archiv \"%1\" wurde nicht erstellt. %2").arg(ziel, fehler);
        return false;
    }
    // Set on success alone; as Ausfuehren() clears it at the start, an empty FArchiv means that
    // the latest run gave no archive.
    FArchiv = ziel;
    return true;
}

// A file that cannot be removed does not alter the result of the run. FDateien keeps its paths, so
// after the run it names files that are normally gone.
void TSchultraegerExport::loseDateienLoeschen()
{
    for (const QString &f : std::as_const(FDateien))
        QFile::remove(f);
}
