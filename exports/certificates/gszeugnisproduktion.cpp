/*
 * Produces certificates for a list of assignment rows, each naming a class, a grade level and a
 * Word template. Erzeugen checks a row with Zeilepruefen and then takes one of two routes: format
 * 2 writes a semicolon-separated text file and merges the template with it, other formats hand the
 * students to TGSZeugnisExpOrt, which builds a workbook and merges from that. Both routes take
 * their paths from Dateinamen and share Protokoll for messages and Ausgabedateien for finished
 * documents. SchuleLesen supplies the school year, section and place that file names and queries
 * use, and Erzeugen does not call it, so it has to run first.
 */
#include "exports/certificates/gszeugnisproduktion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/db/connection.h"
#include "core/util/textfunctions.h"
#include "exports/certificates/gszeugnisexport.h"
#include "platform/office/mailmerge.h"

namespace gszeugnisproduktion_detail {

// Ignores case, so "BRIEF.RTM" matches ".rtm". The whole ending is compared, which is why
// "Brief.docx" does not count as ".doc".
bool endetAuf(const QString &pfad, const char *endung)
{
    return pfad.endsWith(QLatin1String(endung), Qt::CaseInsensitive);
}

// A name part: the characters the Windows clients cannot store replaced, then the program's rule.
QString namensTeil(QString s)
{
    // Works on single characters and keeps the length, so "1/2" becomes "1_2" and a class name
    // cannot introduce a folder level. Control characters below 0x20 are replaced too.
    for (QChar &c : s)
        if (c == u'"' || c == u'*' || c == u'/' || c == u':' || c == u'<' || c == u'>' || c == u'\\' ||
            c == u'|' || c.unicode() < 0x20)
            c = u'_';
    return SanitizeFileName(s);
}

} // namespace gszeugnisproduktion_detail

using namespace gszeugnisproduktion_detail;

TGSZeugnisProduktion::TGSZeugnisProduktion(db::Connection &con) : FCon(con) {}

// Reads the first row of EigeneSchule. On a query error or an empty table it returns false before
// touching a member, so earlier values stay in place.
bool TGSZeugnisProduktion::SchuleLesen()
{
    db::ResultSet rs;
    if (!FCon.select(QStringLiteral("select SchulNr, Schuljahr, SchuljahrAbschnitt, Ort from EigeneSchule"),
                     rs) ||
        rs.rows.isEmpty())
        return false;
    const QVariantList &r = rs.rows.first();
    // A school number that is already set wins over the stored one; the year, section and place
    // are overwritten on each call.
    if (SchulNr.isEmpty())
        SchulNr = r.value(0).toString();
    AktSchuljahr = r.value(1).toInt();
    AktAbschnitt = r.value(2).toInt();
    SchulOrt = r.value(3).toString();
    return true;
}

// Stored paths may carry Windows separators; Qt accepts forward slashes on every platform. The
// replacement runs on a copy, so messages can still show the path as stored.
QString TGSZeugnisProduktion::LokalerPfad(const QString &gespeichert)
{
    return QString(gespeichert).replace(u'\\', u'/');
}

// Builds the three target paths of a row inside the configured folder. With class "1a", no grade
// level, year 2023 and section 1 the pattern gives "1a-Alle Jahrgänge-2023-1.docx", provided
// SanitizeFileName leaves the parts unchanged. Rows with the same class and grade level get the
// same paths. On false, d may already hold the paths that passed before the refused one.
bool TGSZeugnisProduktion::Dateinamen(const TGSZeugnisZuordnung &z, TDateien &d)
{
    const QString K = namensTeil(z.Klasse.isEmpty() ? QStringLiteral("Alle Klassen") : z.Klasse);
    const QString J = namensTeil(z.Jahrgang.isEmpty() ? QStringLiteral("Alle Jahrgänge") : z.Jahrgang);
    const QDir ordner(LokalerPfad(Einstellungen.Verzeichnis));
    const QString namen[] = {
        QStringLiteral("Zeugnis_%1_%2.xlsx").arg(K, J), QStringLiteral("Zeugnis_%1_%2.txt").arg(K, J),
        QStringLiteral("%1-%2-%3-%4.docx").arg(K, J).arg(AktSchuljahr).arg(AktAbschnitt)};
    QString *ziele[] = {&d.Steuerdatei, &d.Textdatei, &d.Ausgabe};
    for (int i = 0; i < 3; ++i) {
        // The cleaned path must still lie directly in the target folder. A name that adds a folder
        // level or climbs out of it changes absolutePath and is refused with a message.
        const QString pfad = QDir::cleanPath(ordner.absoluteFilePath(namen[i]));
        if (namen[i].trimmed().isEmpty() || namen[i] == QLatin1String(".") ||
            namen[i] == QLatin1String("..") ||
            QFileInfo(pfad).absolutePath() != QDir::cleanPath(ordner.absolutePath())) {
            Protokoll << QStringLiteral("Klasse \"%1\", Jahrgang \"%2\": Dateiname \"%3\" ist nicht zulässig")
                             .arg(z.Klasse, z.Jahrgang, namen[i]);
            return false;
        }
        *ziele[i] = pfad;
    }
    return true;
}

// Tells a caller whether a run would meet an existing document. Just the .docx is looked for, not
// the workbook or text file, and rows whose names are refused count as having none.
bool TGSZeugnisProduktion::AusgabeVorhanden(const QList<TGSZeugnisZuordnung> &zeilen)
{
    for (const TGSZeugnisZuordnung &z : zeilen) {
        if (endetAuf(z.ZeugnisDatei, ".rtm"))
            continue;
        TDateien d;
        // Dateinamen reports refused names in Protokoll. This is only a query, so the list is put
        // back afterwards and the message is left to the real run.
        const QStringList protokoll = Protokoll;
        const bool ok = Dateinamen(z, d);
        Protokoll = protokoll;
        if (ok && QFileInfo::exists(d.Ausgabe))
            return true;
    }
    return false;
}

// Decides whether a row can be produced and resolves its grade level to the ID both routes filter
// by. jahrgangId stays 0 when the row names no grade level, so callers must test z.Jahrgang before
// using it.
bool TGSZeugnisProduktion::Zeilepruefen(const TGSZeugnisZuordnung &z, int &jahrgangId)
{
    jahrgangId = 0;
    // A row without a template is turned down without a message. In the text route it is merely
    // skipped; in the workbook route it ends the run like any other failure.
    if (z.ZeugnisDatei.isEmpty())
        return false;
    const QString vorlage = LokalerPfad(z.ZeugnisDatei);
    if (!QFileInfo(vorlage).isFile()) {
        Protokoll << QStringLiteral("Zeugnis-Vorlage \"%1\" nicht gefunden").arg(z.ZeugnisDatei);
        return false;
    }
    if (endetAuf(vorlage, ".doc")) {
        Protokoll << gszeugnis::DocVorlageText(z.ZeugnisDatei);
        return false;
    }
    if (!z.Jahrgang.isEmpty()) {
        db::ResultSet rs;
        if (!FCon.select(QStringLiteral("select ID from EigeneSchule_Jahrgaenge where ASDJahrgang=?"), rs,
                         {z.Jahrgang})) {
            Protokoll << FCon.lastErrorText();
            return false;
        }
        if (rs.rows.isEmpty()) {
            Protokoll << QStringLiteral("Jahrgang \"%1\" nicht gefunden").arg(z.Jahrgang);
            return false;
        }
        // The students are filtered by a single Jahrgang_ID, so a grade level that matches several
        // rows is refused rather than resolved to an arbitrary one of them.
        if (rs.rows.size() > 1) {
            Protokoll << QStringLiteral("Jahrgang \"%1\" nicht eindeutig").arg(z.Jahrgang);
            return false;
        }
        jahrgangId = rs.rows.first().value(0).toInt();
    }
    if (!z.Klasse.isEmpty()) {
        const QVariant n =
            FCon.scalar(QStringLiteral("select count(*) from Versetzung where Klasse=?"), {z.Klasse});
        if (n.toInt() == 0) {
            Protokoll << QStringLiteral("Klasse \"%1\" nicht gefunden").arg(z.Klasse);
            return false;
        }
    }
    return true;
}

// Selects the row's students, then drives one TGSZeugnisExpOrt through Initialisieren and
// Ausgeben. Expects a row that passed Zeilepruefen, which also supplied jahrgangId. Returns false
// on failure, which makes Erzeugen stop.
bool TGSZeugnisProduktion::ArbeitsmappenRoute(const TGSZeugnisZuordnung &z, int jahrgangId)
{
    QString sql = QStringLiteral("SELECT ID FROM Schueler WHERE Geloescht=? AND Status=2");
    // The values bind to the question marks by position, so each condition and its value must be
    // appended together. Class "2b" with grade level ID 5 gives "-", "2b", 5.
    QVariantList werte{QStringLiteral("-")};
    if (!z.Klasse.isEmpty()) {
        sql += QStringLiteral(" AND Klasse=?");
        werte << z.Klasse;
    }
    if (!z.Jahrgang.isEmpty()) {
        sql += QStringLiteral(" AND Jahrgang_ID=?");
        werte << jahrgangId;
    }
    // The IDs are passed on in this order, by surname and then first name.
    sql += QStringLiteral(" ORDER BY Name, Vorname");
    db::ResultSet rs;
    if (!FCon.select(sql, rs, werte)) {
        Protokoll << FCon.lastErrorText();
        return false;
    }
    if (rs.rows.isEmpty()) {
        Protokoll << QStringLiteral("Klasse \"%1\", Jahrgang \"%2\": Keine Daten gefunden")
                         .arg(z.Klasse, z.Jahrgang);
        return false;
    }
    TDateien d;
    if (!Dateinamen(z, d))
        return false;
    TGSZeugnisExpOrt exp(SchulNr, FCon);
    TGSZeugnisOptionen o;
    o.Jahr = AktSchuljahr;
    o.Abschnitt = AktAbschnitt;
    o.Jahrgang_in_Versetzungstext = Einstellungen.JahrgangInVersetzungstext;
    o.UnterSchriftformKlassenLehrer = Einstellungen.FormatKL;
    o.UnterSchriftSchulleitung = Einstellungen.Schulleiter;
    QString ept = Einstellungen.ElternsprechTag;
    // Line ends are first reduced to a bare line feed; otherwise an existing CR LF would turn into
    // CR CR LF in the join below. The result ends each line with CR LF, the last one included:
    // "A\nB" becomes "A\r\nB\r\n". An empty text stays empty instead of becoming a blank line.
    ept.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    o.ElternsprechTag =
        ept.isEmpty() ? QString() : ept.split(u'\n').join(QLatin1String("\r\n")) + QStringLiteral("\r\n");
    o.WiederBeginnUnterricht = Einstellungen.WiederBeginn;
    o.VorlageDoCDateiName = LokalerPfad(z.ZeugnisDatei);
    o.XLSDateiName = d.Steuerdatei;
    o.AusgabeDoCDateiName = d.Ausgabe;
    if (!exp.Initialisieren(o)) {
        Protokoll << FCon.lastErrorText();
        return false;
    }
    for (const QVariantList &r : rs.rows)
        exp.Schueler_IDs << r.value(0).toString();
    const bool ok = exp.Ausgeben();
    // The exporter's messages are taken over before the result is looked at, so skipped students
    // are reported for successful rows as well.
    Protokoll << exp.Protokoll;
    if (ok)
        Ausgabedateien << d.Ausgabe;
    return ok;
}

// Works through the rows in order. A failing row in the text route is skipped and the next one is
// tried, while the workbook route stops at its first failure. Documents finished before that stay
// listed in Ausgabedateien.
void TGSZeugnisProduktion::Erzeugen(const QList<TGSZeugnisZuordnung> &zeilen,
                                    const std::function<void(int)> &fortschritt)
{
    Protokoll.clear();
    Ausgabedateien.clear();
    if (Einstellungen.Format == 1)
        Protokoll << QStringLiteral(
            "Das Format \"Excel (xls)\" wird nicht mehr geschrieben; die Steuerdateien "
            "werden als Excel-Arbeitsmappen (.xlsx) angelegt");
    int fertig = 0;
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const TGSZeugnisZuordnung &z = zeilen.at(i);
        if (endetAuf(z.ZeugnisDatei, ".rtm"))
            continue;
        // Reported before the row is worked on, and counted without the .rtm rows: with an .rtm
        // row in second place, the third row reports 2.
        if (fortschritt)
            fortschritt(++fertig);
        int jahrgangId = 0;
        if (Einstellungen.Format == 2) {
            if (!Zeilepruefen(z, jahrgangId))
                continue;
            TDateien d;
            if (!Dateinamen(z, d))
                continue;
            ZeugnisTextdateiErzeugen(z.Klasse, z.Jahrgang, jahrgangId, LokalerPfad(z.ZeugnisDatei),
                                     Einstellungen.WiederBeginn, Einstellungen.Schulleiter, d.Textdatei,
                                     d.Ausgabe);
        } else if (!Zeilepruefen(z, jahrgangId) || !ArbeitsmappenRoute(z, jahrgangId)) {
            // The workbook route ends at its first failing row; the rows it leaves are named.
            QStringList offen;
            // Starts after the failing row, since only the later ones were never tried. If the
            // second of four rows fails, the third and fourth are named, less any .rtm row. If the
            // last row fails, no such message appears.
            for (qsizetype k = i + 1; k < zeilen.size(); ++k)
                if (!endetAuf(zeilen.at(k).ZeugnisDatei, ".rtm"))
                    offen << QStringLiteral("Klasse \"%1\", Jahrgang \"%2\"")
                                 .arg(zeilen.at(k).Klasse, zeilen.at(k).Jahrgang);
            if (!offen.isEmpty())
                Protokoll << QStringLiteral("Die Erstellung wurde abgebrochen; nicht erzeugt: %1")
                                 .arg(offen.join(QStringLiteral("; ")));
            break;
        }
    }
}

// Works on a copy, so repeated calls do not pile up the file list in Protokoll. The blank line
// separates messages from files and is left out when there are no messages.
QStringList TGSZeugnisProduktion::ProtokollMitAusgaben() const
{
    QStringList p = Protokoll;
    if (!Ausgabedateien.isEmpty()) {
        if (!p.isEmpty())
            p << QString();
        p << QStringLiteral("AUSGABEDATEIEN");
        p << Ausgabedateien;
    }
    return p;
}

// The 35 column names must stay in the same order and number as the list felder in
// ZeugnisTextdateiErzeugen, because the values are matched to them by position alone.
QStringList TGSZeugnisProduktion::TextdateiKopf()
{
    return QStringLiteral(
               "Name;NamensZusatz;Vorname;Geburtsdatum;Geburtsort;Geschlecht;GeschlechtText;Klasse;Jahrgang;"
               "SchulbesuchsJahre;AktSemesterNr;Versetzungsvermerk;VersetzungText;Konferenzdatum;"
               "ZeugnisDatum;"
               "WiederBeginn;SchulOrt;Folgeklasse;FolgeJahrgang;KlassenLehrer;KlassenLehrerVorname;"
               "LehrerAnrede;"
               "TextKlassenLehrerIn;Straße;PLZ;OrtsName;Telefon;Staatsangehörigkeit;Religion;"
               "Religionsabmeldung;"
               "Religionsanmeldung;IDNr;Schulleiter;ÜbergangsempFehlung_5;SchulNr")
        .split(u';');
}

// Encloses the value in quotes and doubles the quotes inside it, so semicolons and line breaks
// remain part of the field: Haus "Sonne" becomes "Haus ""Sonne""". An empty value becomes a pair
// of quotes.
QString TGSZeugnisProduktion::Quotiert(const QString &wert)
{
    return u'"' + QString(wert).replace(QLatin1String("\""), QLatin1String("\"\"")) + u'"';
}

// Quotes only where the value would otherwise break the line structure: 12 stays 12, while a;b
// becomes "a;b".
QString TGSZeugnisProduktion::Ungequotet(const QString &wert)
{
    if (wert.contains(u';') || wert.contains(u'"') || wert.contains(u'\n') || wert.contains(u'\r'))
        return Quotiert(wert);
    return wert;
}

// Writes the text file for one row and merges the template with it. Failures go to Protokoll, as
// there is no return value; an entry in Ausgabedateien marks success. When jahrgang is set,
// jahrgangId must be the ID that Zeilepruefen found for it.
void TGSZeugnisProduktion::ZeugnisTextdateiErzeugen(const QString &klasse, const QString &jahrgang,
                                                    int jahrgangId, const QString &vorlage,
                                                    const QString &wiederBeginn, const QString &schulleiter,
                                                    const QString &textdatei, const QString &ausgabe)
{
    // The join keeps only students who have section data for the current year and section, so a
    // student without such a row is absent from the file. The workbook route selects from Schueler
    // alone.
    QString sql = QStringLiteral(
        "SELECT S.ID, S.Name, S.Vorname, S.Geburtsdatum, S.Geburtsort, S.Geschlecht, S.Klasse, S.Zusatz, "
        "S.Jahrgang_ID, S.Jahrgang, S.AktSchuljahr, S.AktAbschnitt, S.Strasse, S.PLZ, S.OrtAbk, "
        "(select O.Bezeichnung from K_Ort O where O.ID=S.Ort_ID) as OrtName, "
        "S.Religionsanmeldung, S.Religionsabmeldung, S.Religion_ID, S.Telefon, S.StaatAbk, "
        "S.Uebergangsempfehlung_JG5, A.Jahr, A.Abschnitt, A.Konferenzdatum, A.ZeugnisDatum, A.VersetzungKrz, "
        "A.Folgeklasse FROM Schueler S, SchuelerLernabschnittsdaten A WHERE S.Geloescht=? AND S.Status=2 "
        "AND S.AktSchuljahr=? AND S.AktAbschnitt=? AND A.Schueler_ID=S.ID AND A.Jahr=S.AktSchuljahr "
        "AND A.Abschnitt=S.AktAbschnitt");
    QVariantList werte{QStringLiteral("-"), AktSchuljahr, AktAbschnitt};
    if (!klasse.isEmpty()) {
        sql += QStringLiteral(" AND S.Klasse=?");
        werte << klasse;
    }
    if (!jahrgang.isEmpty()) {
        sql += QStringLiteral(" AND S.Jahrgang_ID=?");
        werte << jahrgangId;
    }
    sql += QStringLiteral(" ORDER BY S.Name, S.Vorname");
    db::ResultSet s;
    if (!FCon.select(sql, s, werte)) {
        Protokoll << FCon.lastErrorText();
        return;
    }
    if (s.rows.isEmpty()) {
        Protokoll
            << QStringLiteral("Klasse \"%1\", Jahrgang \"%2\": Keine Daten gefunden").arg(klasse, jahrgang);
        return;
    }

    // The lookups the fields need: grade levels, classes with their teacher, teachers, religions.
    db::ResultSet rs;
    QHash<qlonglong, QString> jgIntern;
    QHash<QString, QString> jgNachAsd;
    if (FCon.select(
            QStringLiteral("select ID, InternKrz, ASDJahrgang from EigeneSchule_Jahrgaenge order by ID"), rs))
        for (const QVariantList &r : rs.rows) {
            jgIntern.insert(r.value(0).toLongLong(), r.value(1).toString());
            // The rows arrive sorted by ID, so for a repeated ASDJahrgang the entry with the
            // lowest ID is kept.
            if (!jgNachAsd.contains(r.value(2).toString()))
                jgNachAsd.insert(r.value(2).toString(), r.value(1).toString());
        }
    struct KlasseInfo
    {
        qlonglong jahrgangId = 0;
        QString lehrer, fKlasse;
    };
    // Keyed by class name. Classes without a matching Klassen row drop out through the join and
    // later behave like unknown ones, with no teacher and no following class.
    QHash<QString, KlasseInfo> klassen;
    if (FCon.select(QStringLiteral("select V.Klasse, V.Jahrgang_ID, V.KlassenlehrerKrz, K.FKlasse "
                                   "from Versetzung V join Klassen K on K.ID=V.ID"),
                    rs))
        for (const QVariantList &r : rs.rows)
            klassen.insert(r.value(0).toString(),
                           {r.value(1).toLongLong(), r.value(2).toString(), r.value(3).toString()});
    QHash<QString, QStringList> lehrer;
    if (FCon.select(QStringLiteral("select Kuerzel, Nachname, Vorname, Anrede from K_Lehrer"), rs))
        for (const QVariantList &r : rs.rows)
            if (!lehrer.contains(r.value(0).toString()))
                lehrer.insert(r.value(0).toString(),
                              {r.value(1).toString(), r.value(2).toString(), r.value(3).toString()});
    QHash<qlonglong, QString> religion;
    if (FCon.select(QStringLiteral("select ID, ZeugnisBezeichnung from K_Religion"), rs))
        for (const QVariantList &r : rs.rows)
            religion.insert(r.value(0).toLongLong(), r.value(1).toString());
    static const QHash<QString, QString> empfehlung{
        {QStringLiteral("H"), QStringLiteral("der Hauptschule")},
        {QStringLiteral("R"), QStringLiteral("der Realschule")},
        {QStringLiteral("Gy"), QStringLiteral("des Gymnasiums")},
        {QStringLiteral("Ohne"), QStringLiteral("Noch keine Entscheidung!")},
        {QStringLiteral("H/R"), QStringLiteral("der Hauptschule / Realschule (eingeschränkt)")},
        {QStringLiteral("R/Gy"), QStringLiteral("der Realschule / des Gymnasium (eingeschränkt)")}};

    // The leading U+FEFF turns into the UTF-8 byte order mark when the text is encoded, which lets
    // readers recognise the encoding of the umlauts.
    QString text = QChar(0xFEFF) + TextdateiKopf().join(u';') + QStringLiteral("\r\n");
    // One line per result row. AktSemesterNr joins year and section into one number: 2023 and 2
    // give 2023 * 10 + 2 = 20232. The Jahrgang column is derived from the assignment row, so it is
    // empty when the row covers all grade levels.
    for (const QVariantList &r : s.rows) {
        // Columns are fetched by name, so the select list can be reordered freely, but a renamed
        // column or alias such as OrtName must be changed here too.
        auto f = [&](const char *name) { return r.value(s.indexOf(QLatin1String(name))); };
        auto t = [&](const char *name) { return f(name).toString(); };
        const QString g = t("Geschlecht");
        const KlasseInfo eigene = klassen.value(t("Klasse"));
        const QString folge = t("Folgeklasse").isEmpty() ? eigene.fKlasse : t("Folgeklasse");
        // A jahrgangId of 0 means the class has no grade level. Testing contains first leaves the
        // field empty for a following class that is not known.
        const QString folgeJg = klassen.contains(folge) && klassen.value(folge).jahrgangId
                                    ? jgIntern.value(klassen.value(folge).jahrgangId)
                                    : QString();
        // May be empty, for a class without a teacher or a teacher code that is not found. value()
        // then yields empty strings instead of reading past the end, and the teacher title is left
        // blank too.
        const QStringList kl = eigene.lehrer.isEmpty() ? QStringList() : lehrer.value(eigene.lehrer);
        const QString anrede = kl.value(2);
        const QString vk = t("VersetzungKrz");
        // A null ID would convert to 0 and could match a religion stored under that number, so it
        // is tested first.
        const QString rel =
            f("Religion_ID").isNull() ? QString() : religion.value(f("Religion_ID").toLongLong());
        // Codes that have no sentence in empfehlung are written as they stand.
        const QString ue = t("Uebergangsempfehlung_JG5");
        // The stored abbreviation stays empty while the place is kept as Ort_ID.
        const QStringList felder{
            Quotiert(t("Name")),
            Quotiert(t("Zusatz")),
            Quotiert(t("Vorname")),
            Quotiert(gszeugnis::DatumText(f("Geburtsdatum"))),
            Quotiert(t("Geburtsort")),
            Ungequotet(g),
            Quotiert(g == QLatin1String("3")   ? QStringLiteral("männlich")
                     : g == QLatin1String("4") ? QStringLiteral("weiblich")
                                               : QString()),
            Quotiert(t("Klasse")),
            Quotiert(jahrgang.isEmpty() ? QString() : jgNachAsd.value(jahrgang)),
            Ungequotet(t("Jahrgang")),
            Ungequotet(QString::number(f("AktSchuljahr").toLongLong() * 10 + f("AktAbschnitt").toLongLong())),
            Quotiert(vk),
            Quotiert(vk.isEmpty() ? QString() : VersVermerke.value(vk)),
            Quotiert(gszeugnis::DatumText(f("Konferenzdatum"))),
            Quotiert(gszeugnis::DatumText(f("ZeugnisDatum"))),
            Quotiert(wiederBeginn),
            Quotiert(SchulOrt),
            Quotiert(t("Folgeklasse")),
            Quotiert(folgeJg),
            Quotiert(kl.value(0)),
            Quotiert(kl.value(1)),
            Quotiert(anrede),
            Quotiert(kl.isEmpty()                      ? QString()
                     : anrede == QLatin1String("Herr") ? QStringLiteral("KlassenLehrer")
                     : anrede == QLatin1String("Frau") ? QStringLiteral("KlassenLehrerin")
                                                       : QStringLiteral("KlassenLehrer/-in")),
            Quotiert(t("Strasse")),
            Quotiert(t("PLZ")),
            Quotiert(t("OrtAbk").trimmed().isEmpty() ? t("OrtName") : t("OrtAbk")),
            Quotiert(t("Telefon")),
            Quotiert(t("StaatAbk")),
            Quotiert(rel),
            Quotiert(t("Religionsabmeldung")),
            Quotiert(t("Religionsanmeldung")),
            Ungequotet(t("ID")),
            Quotiert(schulleiter),
            Quotiert(empfehlung.value(ue, ue)),
            Quotiert(SchulNr)};
        text += felder.join(u';') + QStringLiteral("\r\n");
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing text file
    // as it was. The commit must come before the merge, which opens the file by its path.
    QSaveFile datei(textdatei);
    if (!datei.open(QIODevice::WriteOnly) || datei.write(text.toUtf8()) < 0 || !datei.commit()) {
        Protokoll << QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(textdatei);
        return;
    }
    QString fehler;
    if (!gszeugnis::SteuerdateiMischen(textdatei, vorlage, ausgabe, Protokoll, &fehler)) {
        Protokoll << QStringLiteral("Klasse \"%1\", Jahrgang \"%2\": %3").arg(klasse, jahrgang, fehler);
        return;
    }
    // Reached only after a successful merge, so the list names no document whose merge reported
    // failure.
    Ausgabedateien << ausgabe;
}
