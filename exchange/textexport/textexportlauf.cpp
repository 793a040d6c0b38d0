/*
 * Builds the lines of one text export in memory and then writes them to a text file or an .xlsx
 * workbook. ExportAusfuehren checks the settings, lets zeilenBilden collect the lines in m_zeilen
 * and picks the writer by the file extension; a failure while collecting therefore leaves the
 * output file untouched. zeilenBilden finds the driving rows (teachers, students or a student
 * detail table), settles ZeugnisModus and then adds the header line and the data lines.
 * KopfzeileBilden and the row builder both read ZeugnisModus, so it must be fixed before the first
 * line is made. What stops a run goes into m_meldung, while lookup problems and replaced
 * characters are gathered in m_fehler.
 */
#include "exchange/textexport/textexportlauf.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/util/ansitextfile.h"
#include "exchange/textexport/feldzuordnung.h"
#include "exchange/textexport/zeugnisexport.h"
#include "masterdata/lehrer.h"
#include "ui/spreadsheet.h"

namespace textexport_lauf {

// The lookup statements come from the server: they run on a connection that cannot write.
std::unique_ptr<db::Connection> leseVerbindung(const db::Connection &con, QString *fehler)
{
    if (!con.isOpen()) {
        *fehler = QStringLiteral("Keine offene Verbindung zur Schuldatenbank.");
        return nullptr;
    }
    // The parameters are a copy, so making them read-only and dropping "create" leaves the
    // caller's connection as it was. On failure the result is null and *fehler says why.
    db::ConnectionParams p = con.params();
    p.readOnly = true;
    p.options.remove(QStringLiteral("create"));
    auto c = std::make_unique<db::Connection>();
    if (!c->open(p)) {
        *fehler = c->lastErrorText();
        return nullptr;
    }
    return c;
}

struct Schule
{
    int schuljahr = 0, abschnitt = 0, abschnitte = 2, jgs = 1;
    QString schulform;
};

// Reads the first row of EigeneSchule by ID. The left join keeps the school's row even without a
// matching section; year and section are then 0. If the query fails or finds nothing, the defaults
// of Schule stand: 2 sections and 1 year-group step per year.
Schule schuleLesen(db::Connection &con)
{
    Schule s;
    db::ResultSet rs;
    if (con.select(
            QStringLiteral("select E.AnzahlAbschnitte, E.AnzJGS_Jahr, E.SchulformKrz, A.Jahr, A.Abschnitt "
                           "from EigeneSchule E left join Schuljahresabschnitte A "
                           "on A.ID=E.Schuljahresabschnitts_ID order by E.ID"),
            rs) &&
        !rs.rows.isEmpty()) {
        const QVariantList &r = rs.rows.first();
        // NULL and 0 both turn into 0 here and fall back to the default, so later calculations get
        // a positive count.
        s.abschnitte = r.value(0).toInt() > 0 ? r.value(0).toInt() : 2;
        s.jgs = r.value(1).toInt() > 0 ? r.value(1).toInt() : 1;
        s.schulform = r.value(2).toString();
        s.schuljahr = r.value(3).toInt();
        s.abschnitt = r.value(4).toInt();
    }
    return s;
}

// Compares the whole suffix after the last dot, ignoring case: "Liste.XLS" matches, while
// "Liste.xlsx" and "Liste.xls.csv" do not.
bool istXls(const QString &datei)
{
    return QFileInfo(datei).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
}

bool istXlsx(const QString &datei)
{
    return QFileInfo(datei).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

} // namespace textexport_lauf

TTextExportLauf::TTextExportLauf(db::Connection *con) : m_con(con) {}

TTextExportLauf::~TTextExportLauf() = default;

// A table name cannot be bound as a parameter and ends up in the SQL text of zeilenBilden. It
// therefore has to be a plain identifier, be listed by the database and have a Schueler_ID column.
// The result is the database's own spelling of the name, or an empty string with *meldung set.
QString TTextExportLauf::DetailTabellePruefen(db::Connection &con, const QString &tabellenname,
                                              const QString &datenart, QString *meldung)
{
    static const QRegularExpression bezeichner(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Both values go in through one arg call, so a "%2" inside the data kind's name is not taken
    // for a placeholder.
    const QString nicht =
        QStringLiteral(
            "Die Datenart \"%1\" kann nicht exportiert werden: Die Schuldatenbank hat keine Tabelle "
            "\"%2\" mit Schülerdaten.")
            .arg(datenart, tabellenname);
    if (!bezeichner.match(tabellenname).hasMatch()) {
        *meldung = nicht;
        return {};
    }
    QString name;
    for (const QString &t : con.tables())
        if (t.compare(tabellenname, Qt::CaseInsensitive) == 0) {
            name = t;
            break;
        }
    bool mitSchueler = false;
    if (!name.isEmpty())
        for (const db::ColumnInfo &c : con.columns(name))
            mitSchueler =
                mitSchueler || c.name.compare(QLatin1String("Schueler_ID"), Qt::CaseInsensitive) == 0;
    if (!mitSchueler) {
        *meldung = nicht;
        return {};
    }
    return name;
}

// Joins the column titles in export order. A name without a definition adds just its separator,
// which keeps the titles in line with the data columns. Only the first character of qualifier and
// separator counts; an empty qualifier means unquoted titles.
QString TTextExportLauf::KopfzeileBilden() const
{
    const QString tq = Einstellungen.textBegrenzer.left(1);
    const QString sep = Einstellungen.trennzeichen.left(1);
    const TFeldzuordnung zuordnung(Einstellungen.feldzuordnungsdatei);
    QString zeile;
    for (const QString &name : Einstellungen.exportFelder) {
        bool da = false;
        for (const TTextExportFeld &f : Felder)
            if (f.AnzeigeText == name) {
                da = true;
                break;
            }
        if (da)
            zeile += tq + zuordnung.SpaltenTitel(name) + tq;
        zeile += sep;
    }
    // Each title has left a separator behind it. With certificate columns it becomes the joint to
    // their header; otherwise it is cut off, so "Name";"Ort"; ends as "Name";"Ort".
    if (ZeugnisModus && Zeugnis)
        zeile += Zeugnis->Header();
    else
        zeile.chop(sep.size());
    return zeile;
}

// Fills m_zeilen with header and data, or returns false with *meldung set. A lookup connection
// that fails to open does not stop the run; it is reported in m_fehler at the end.
bool TTextExportLauf::zeilenBilden(QString *meldung)
{
    using namespace textexport_lauf;
    const TExportWertOptionen optionen = TExportWertOptionen::AusEinstellungen(Einstellungen);
    const QString sep = optionen.Separator;
    QString tabelle = Tabellenname.toLower();
    if (tabelle.isEmpty())
        tabelle = QStringLiteral("schueler");
    // An empty table name counts as "schueler". Teachers and students give one line per driving
    // row; another name is taken as a detail table with a line for each of its rows per student.
    const bool lehrer = tabelle == u"k_lehrer";
    const bool detail = !lehrer && tabelle != u"schueler";

    QString detailTabelle;
    if (detail) {
        detailTabelle = DetailTabellePruefen(*m_con, Tabellenname, Datenart, meldung);
        if (detailTabelle.isEmpty())
            return false;
    }

    // The fields of the choice, in order; a name without definition stays an empty column.
    QList<const TTextExportFeld *> spalten;
    bool mitSql = false;
    for (const QString &name : Einstellungen.exportFelder) {
        const TTextExportFeld *gefunden = nullptr;
        for (const TTextExportFeld &f : Felder)
            if (f.AnzeigeText == name) {
                gefunden = &f;
                break;
            }
        // The pointers lead into Felder, so that list must not change until the last row is built.
        // A null pointer keeps the column's place.
        spalten.append(gefunden);
        mitSql = mitSql ||
                 (gefunden && !gefunden->LookupFeldname.isEmpty() &&
                  gefunden->LookupSQLText.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive));
    }

    // A connection set in LookupVerbindung is used as it is. Otherwise one is opened for this run,
    // and just when a chosen field has a "select" lookup, so plain exports need no second
    // connection.
    std::unique_ptr<db::Connection> eigeneLookup;
    db::Connection *lookup = LookupVerbindung;
    QString lookupFehler;
    if (mitSql && !lookup) {
        eigeneLookup = leseVerbindung(*m_con, &lookupFehler);
        lookup = eigeneLookup.get();
    }
    // One read transaction over all lookups: the database is locked and unlocked once, not per row.
    const bool leseTransaktion = eigeneLookup && eigeneLookup->begin();
    // Being declared after eigeneLookup and before werte, this guard runs once werte is gone and
    // while the connection still exists. Rolling back is enough because the connection is
    // read-only.
    const auto leseEnde = qScopeGuard([&] {
        if (leseTransaktion)
            eigeneLookup->rollback();
    });
    const Schule schule = schuleLesen(*m_con);
    TFeldwertErmittler werte(lookup, Kataloge ? Kataloge : rest::DM_REST, optionen);
    werte.Schuljahr = schule.schuljahr;
    werte.Abschnitt = schule.abschnitt;
    werte.AbschnitteProJahr = schule.abschnitte;
    werte.JahrgaengeProJahr = schule.jgs;
    db::StatementCache cache(*m_con);

    // The driving rows.
    db::ResultSet treiber;
    // Set when the rows come from the teacher object's own query; the rows are then walked there
    // and treiber stays empty.
    db::Query *lehrerListe = nullptr;
    bool lehrerVorherGefiltert = false;
    // Gives the teacher list its filter state back on every way out, including the early error
    // returns.
    auto lehrerZurueck = qScopeGuard([&] {
        if (lehrerListe)
            Lehrer->Filtern(lehrerVorherGefiltert, true);
    });
    if (lehrer) {
        if (Lehrer && Lehrer->Datenquelle()) {
            lehrerListe = Lehrer->Datenquelle();
            if (!lehrerListe->isActive())
                Lehrer->Lese_Alle_Daten();
            // Must be read before the next lines replace the filter, or the earlier state would be
            // lost.
            lehrerVorherGefiltert = lehrerListe->isFiltered() && !lehrerListe->filter().isEmpty();
            lehrerListe->setFiltered(false);
            lehrerListe->setFilter(QStringLiteral("FuerExport='+'"));
            // Without a teacher object the same condition, FuerExport = '+', goes into a query of
            // its own, and the rows take the treiber path below.
            lehrerListe->setFiltered(true);
        } else if (!m_con->select(QStringLiteral("select * from K_Lehrer where FuerExport=? "
                                                 "order by Sortierung, Kuerzel, ID"),
                                  treiber, {QStringLiteral("+")})) {
            *meldung =
                QStringLiteral("Die Lehrkräfte können nicht gelesen werden: %1").arg(m_con->lastErrorText());
            return false;
        }
    } else if (!SchuelerAbfrage.sql.isEmpty() &&
               !m_con->select(SchuelerAbfrage.sql, treiber, SchuelerAbfrage.werte)) {
        *meldung =
            QStringLiteral("Die Schülerliste kann nicht gelesen werden: %1").arg(m_con->lastErrorText());
        return false;
    }
    // Is negative when the rows have no ID column. With an empty SchuelerAbfrage, treiber has no
    // rows and a student export yields at most the header line.
    const int idSpalte = treiber.indexOf(QStringLiteral("ID"));

    // Certificate columns: prepared before the first row, with or without header line.
    if (!ZeugnisVorbereitet) {
        // Decided here unless the caller has set ZeugnisVorbereitet; then ZeugnisModus is taken as
        // it stands and Initialisieren is not called either.
        ZeugnisModus = false;
        if (Zeugnis && Einstellungen.zeugnis.aktiv && !lehrer) {
            QStringList ids;
            for (const QVariantList &r : treiber.rows)
                ids << QString::number(r.value(idSpalte).toLongLong());
            Zeugnis->Schueler_IDs = ids.join(QLatin1Char(','));
            Zeugnis->Einstellen(Einstellungen, schule.schulform);
            if (Zeugnis->Faecher.isEmpty() && !ids.isEmpty()) {
                if (!Zeugnis->FaecherListeHolen()) {
                    *meldung = Zeugnis->Fehler();
                    return false;
                }
                // Applied a second time because the first call ran while Faecher was still empty;
                // AnzahlAktiv below is read after this.
                Zeugnis->Einstellen(Einstellungen, schule.schulform);
            }
            // Subject columns need both an active subject and a chosen subject detail, whereas one
            // section detail is enough by itself. Three active subjects with neither kind of
            // detail give false.
            ZeugnisModus = (Zeugnis->AnzahlAktiv() > 0 && !Einstellungen.zeugnis.faecherFelder.isEmpty()) ||
                           !Einstellungen.zeugnis.abschnittFelder.isEmpty();
        }
    }
    // Has to come before the header line, which already asks Zeugnis for its part.
    if (ZeugnisModus && Zeugnis && !ZeugnisVorbereitet && !Zeugnis->Initialisieren()) {
        *meldung = Zeugnis->Fehler();
        return false;
    }

    if (Einstellungen.feldnamenZeile1)
        m_zeilen.append(KopfzeileBilden());

    // Mirrors KopfzeileBilden: values "a" and "b" give "a;b;", which is cut to "a;b" or continued
    // with the certificate data of schuelerId. A change to the separators here must be made there
    // too.
    const auto zeileBilden = [&](const TExportZeile &zeile, qint64 schuelerId) {
        QString text;
        for (const TTextExportFeld *f : spalten) {
            if (f)
                text += werte.FeldwertErmitteln(*f, zeile);
            text += sep;
        }
        if (!text.isEmpty()) {
            if (ZeugnisModus && Zeugnis)
                text += Zeugnis->ZeugnisDaten(int(schuelerId));
            else
                text.chop(sep.size());
        }
        m_zeilen.append(text);
    };

    if (lehrerListe) {
        const int anzahl = lehrerListe->recordCount();
        TDatasetZeile zeile(lehrerListe);
        int pos = 0;
        // TDatasetZeile is made once on the query, so moving the query's cursor is what moves the
        // row. Teachers have no certificate data, hence the ID 0.
        for (bool ok = lehrerListe->first(); ok; ok = lehrerListe->next()) {
            if (Fortschritt)
                Fortschritt(++pos, anzahl);
            zeileBilden(zeile, 0);
        }
    } else {
        const int anzahl = int(treiber.rows.size());
        TResultSetZeile zeile(&treiber);
        db::ResultSet details;
        TResultSetZeile detailZeile(&details);
        const bool telefone = tabelle == u"schuelertelefone";
        // The table name is the one confirmed by DetailTabellePruefen, and the values are bound.
        // Telephone rows are limited to those whose Gesperrt is "-", which needs the second
        // parameter added in the loop.
        const QString detailSql = QStringLiteral("SELECT * FROM %1 WHERE Schueler_ID=?").arg(detailTabelle) +
                                  (telefone ? QStringLiteral(" AND Gesperrt=?") : QString());
        for (int i = 0; i < anzahl; ++i) {
            if (Fortschritt)
                Fortschritt(i + 1, anzahl);
            const qint64 id = idSpalte < 0 ? 0 : treiber.rows.at(i).value(idSpalte).toLongLong();
            if (!detail) {
                zeile.Setzen(i);
                zeileBilden(zeile, id);
                continue;
            }
            QVariantList p{id};
            if (telefone)
                p << QStringLiteral("-");
            if (!m_con->select(detailSql, details, p)) {
                *meldung = QStringLiteral("Die Daten der Datenart \"%1\" können nicht gelesen werden: %2")
                               .arg(Datenart, m_con->lastErrorText());
                return false;
            }
            // A student without detail rows gets no line: three students with 2, 0 and 1 rows
            // produce three lines.
            for (int d = 0; d < details.rows.size(); ++d) {
                detailZeile.Setzen(&details, d);
                zeileBilden(detailZeile, id);
            }
        }
    }
    if (!lookupFehler.isEmpty() && mitSql)
        m_fehler
            << QStringLiteral("Die Nachschlage-Verbindung kann nicht geöffnet werden: %1").arg(lookupFehler);
    m_fehler << werte.Fehler();
    return true;
}

// Takes the finished text lines apart again: the qualifier is removed and the rest is split at the
// separator, so "Name";"Ort" fills the first two cells of its row.
bool TTextExportLauf::ExcelDateiSchreiben(const QString &separator, QString *fehler) const
{
    const QString tq = Einstellungen.textBegrenzer.left(1);
    SpreadsheetWorkbook wb;
    wb.sheet(0).name = QStringLiteral("Datenexport");
    for (int i = 0; i < m_zeilen.size(); ++i) {
        QString zeile = m_zeilen.at(i);
        if (!tq.isEmpty())
            zeile.remove(tq);
        const QStringList teile = separator.isEmpty() ? QStringList{zeile} : zeile.split(separator);
        // Empty parts write no cell but still count as a column: "a;;c" fills columns 0 and 2.
        for (int j = 0; j < teile.size(); ++j)
            if (!teile.at(j).isEmpty())
                wb.writeText(0, i, j, teile.at(j));
    }
    return wb.saveXlsx(Einstellungen.ausgabedatei, fehler);
}

// Unicode output is UTF-8 with a byte order mark and takes the lines unchanged. For Windows-1252
// the replacements are made in a copy, so m_zeilen keeps the original characters.
bool TTextExportLauf::textDateiSchreiben(QString *fehler)
{
    if (Einstellungen.unicode)
        return util::AnsiTextFile::write(Einstellungen.ausgabedatei, m_zeilen, util::TextEncoding::Utf8Bom,
                                         fehler);
    // Characters the code page lacks are listed and written as "?".
    QStringList zeilen = m_zeilen;
    for (int i = 0; i < zeilen.size(); ++i) {
        QString &z = zeilen[i];
        if (util::canEncodeWindows1252(z))
            continue;
        for (qsizetype k = 0; k < z.size(); ++k) {
            // A character outside the basic plane takes two code units and must be tested and
            // replaced as one. U+1F600 thus becomes a single "?", and the line gets one unit
            // shorter.
            const qsizetype laenge = z.at(k).isHighSurrogate() && k + 1 < z.size() ? 2 : 1;
            const QString zeichen = z.mid(k, laenge);
            if (util::canEncodeWindows1252(zeichen))
                continue;
            // Line numbers start at 1 and include the header line. The code point is padded to
            // four digits, so hex 141 is shown as U+0141.
            m_fehler
                << QStringLiteral("Zeile %1: Das Zeichen \"%2\" (U+%3) gibt es in Windows-1252 nicht; "
                                  "es wurde als \"?\" geschrieben.")
                       .arg(i + 1)
                       .arg(zeichen)
                       .arg(QString::number(zeichen.toUcs4().value(0), 16).toUpper().rightJustified(4, u'0'));
            z.replace(k, laenge, QLatin1Char('?'));
        }
    }
    return util::AnsiTextFile::write(Einstellungen.ausgabedatei, zeilen, util::TextEncoding::Windows1252,
                                     fehler);
}

// Returns true once the file is written. Results of an earlier run are cleared first, and the
// settings are checked before the database is read.
bool TTextExportLauf::ExportAusfuehren()
{
    using namespace textexport_lauf;
    m_meldung.clear();
    m_fehler.clear();
    m_zeilen.clear();
    // Reports 0 of 0 on success and failure alike, so the progress display does not stay at the
    // last row.
    const auto fertig = qScopeGuard([this] {
        if (Fortschritt)
            Fortschritt(0, 0);
    });
    if (Einstellungen.exportFelder.isEmpty()) {
        m_meldung = QStringLiteral("Keine Export-Felder definiert");
        return false;
    }
    if (Einstellungen.ausgabedatei.trimmed().isEmpty()) {
        m_meldung = QStringLiteral("Keine Ausgabedatei definiert");
        return false;
    }
    if (istXls(Einstellungen.ausgabedatei)) {
        m_meldung =
            QStringLiteral("Dateien im alten Excel-Format (.xls) werden nicht geschrieben. Bitte eine "
                           "Ausgabedatei mit der Endung \".xlsx\" wählen.");
        return false;
    }
    // Needed up front: the rows are joined with the separator, and the .xlsx writer finds the
    // cells by it.
    if (Einstellungen.trennzeichen.isEmpty()) {
        m_meldung = QStringLiteral("Kein Feld-Trennzeichen angegeben.");
        return false;
    }
    if (!m_con || !m_con->isOpen()) {
        m_meldung = QStringLiteral("Keine offene Verbindung zur Schuldatenbank.");
        return false;
    }
    if (!zeilenBilden(&m_meldung))
        return false;
    QString fehler;
    const bool ok = istXlsx(Einstellungen.ausgabedatei)
                        ? ExcelDateiSchreiben(Einstellungen.trennzeichen.left(1), &fehler)
                        : textDateiSchreiben(&fehler);
    // The message names the output file; the writer's own error text, if there is one, goes to
    // m_fehler.
    if (!ok) {
        m_meldung =
            QStringLiteral("Ausgabendatei %1 kann nicht geöffnet werden").arg(Einstellungen.ausgabedatei);
        if (!fehler.isEmpty())
            m_fehler << fehler;
        return false;
    }
    m_meldung = QStringLiteral("Fertig");
    return true;
}
