/*
 * Turns rows of SQL queries into lines of columns separated by "|" and writes them to text files
 * or to the sheets of one workbook. DatenExportieren works out the pupil and term lists, then for
 * each file sets the name, query, substitutions and fields and calls Exportieren or
 * BemerkungenExportieren. Both end in dateiExportieren, which runs the query, resolves source
 * columns and has zeileBauen fill the lines. Lookup results are shared through a cache that lasts
 * for one field table, and prepared statements live until the connection closes or changes. The
 * workbook grows over several files and is saved at the end of DatenExportieren.
 */
#include "exchange/tessilexport.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/db/connection.h"
#include "core/db/transactionhandler.h"
#include "core/util/ansitextfile.h"
#include "exchange/exportspalten.h"
#include "ui/spreadsheet.h"

namespace {

// Bound by position in klasse(): first Schueler_ID, then Schuljahresabschnitts_ID. Just the first
// row is read, so the order by K.ID decides which class is taken when several match.
const QString kKlasseSQL = QStringLiteral(
    "select K.Klasse from Klassen K where K.ID in (select A.Klassen_ID from SchuelerLernabschnittsdaten A "
    "where A.Schueler_ID=? and A.Schuljahresabschnitts_ID=? and A.WechselNr=0) order by K.ID");

QString lower(const QString &s)
{
    return s.toLower();
}

// Joins IDs for use inside SQL text, for example 3, 7, 9 as "3,7,9". The input is integers, so no
// quoting is needed; an empty list gives an empty string.
QString ganzzahlListe(const QList<int> &ids)
{
    QStringList l;
    l.reserve(ids.size());
    for (int id : ids)
        l << QString::number(id);
    return l.join(QLatin1Char(','));
}

} // namespace

// Scans the text once, tracking quotes and bracket depth, so that a "from" in a subselect or a
// string literal is passed over. For "select a, b from T where x=1 order by a" the result is
// "select count(*) from T where x=1 ".
QString ZaehlAbfrage(const QString &sql)
{
    // The outermost FROM and ORDER BY, outside brackets and quotes.
    qsizetype von = -1, ordnung = -1;
    // Stays true while replacing the select list cannot change the number of rows. A
    // count(distinct x) in the select list does no harm, because its keyword stands inside
    // brackets.
    bool einfach = true;
    int tiefe = 0;
    // The quote character that opened the current literal, null outside one. A doubled quote
    // inside a literal closes it and opens it again at once, so the state is right afterwards.
    QChar zeichen;
    static const QRegularExpression wort(QStringLiteral("(from|order\\s+by|group\\s+by|union|distinct|having)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!zeichen.isNull()) {
            if (c == zeichen)
                zeichen = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            zeichen = c;
            continue;
        }
        if (c == u'(')
            ++tiefe;
        else if (c == u')')
            --tiefe;
        // A keyword must not continue an identifier: in "valid_from" the character before "from"
        // is an underscore. The opposite case, "from_date", is refused by the \b of the
        // expression.
        if (tiefe != 0 || (i > 0 && (sql.at(i - 1).isLetterOrNumber() || sql.at(i - 1) == u'_')))
            continue;
        // Anchored at i, so the match has to begin exactly here; otherwise the search would run
        // ahead into brackets or quotes that have not been tracked yet.
        const QRegularExpressionMatch m =
            wort.match(sql, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch())
            continue;
        const QString w = m.captured(1).toLower();
        if (w == QLatin1String("from")) {
            // The first outer FROM counts, since everything after it belongs to the part that is
            // kept.
            if (von < 0)
                von = i;
        } else if (w.startsWith(QLatin1String("order"))) {
            ordnung = i;
        } else {
            einfach = false;
        }
    }
    if (!einfach || von < 0)
        return QStringLiteral("select count(*) from (%1) Zeilen").arg(sql);
    // A length of -1 takes the rest of the text, which applies when no ORDER BY follows the FROM.
    return QStringLiteral("select count(*) ") + sql.mid(von, ordnung > von ? ordnung - von : -1);
}

bool SQLSetzen(db::Connection &con, std::unique_ptr<db::Statement> &st, const QString &sql, bool oeffnen,
               TExportRueckmeldung *rueckmeldung, const QVariantMap &werte)
{
    // The assignment destroys the statement held before, so a caller may pass the same pointer
    // again for the next query.
    st = con.prepare(sql);
    if (!st) {
        if (rueckmeldung)
            rueckmeldung->Meldung(con.lastErrorText() + QStringLiteral(": ") + sql);
        return false;
    }
    // Prepared only: werte is ignored in this case, and the caller binds and runs the statement
    // itself.
    if (!oeffnen)
        return true;
    for (auto it = werte.cbegin(); it != werte.cend(); ++it)
        st->bind(it.key(), it.value());
    if (!st->exec()) {
        if (rueckmeldung)
            rueckmeldung->Meldung(st->error().message + QStringLiteral(": ") + sql);
        st.reset();
        return false;
    }
    return true;
}

// One output column. FeldHinzu fills the description and parses the source form; the statement,
// the values read in advance and the column indexes are working state filled during an export. An
// empty feld means that the value comes straight from the row, otherwise it is looked up.
struct TTessilExport::Feld
{
    // quelle keeps the source form as given, prefix included, and in that form serves as the
    // substitution key of columns without a lookup.
    QString quelle, header, tabelle, feld, sql;
    // 0 means that the value is not scaled.
    double faktor = 0;
    // parsed
    bool notnull = false, klasse = false, konstant = false, strasse = false;
    QString strassenTrenner = QStringLiteral(" ");
    QString wert;           // the constant
    QStringList quellen;    // source columns
    QList<int> platzhalter; // 1-based source index per "?" of the prepared lookup
    QString sqlVorbereitet;
    // Prepared at the first lookup and reused for later rows; freigeben() may empty it at any
    // time, after which nachschlagen prepares it again.
    std::unique_ptr<db::Statement> st;
    QString vorab;                        // the lookup for all rows at once
    bool vorabGelesen = false;
    QHash<QString, QString> vorabWerte;   // joined key texts -> result
    // Parallel to quellen and rebuilt for each file, because the positions depend on the row
    // query.
    QList<int> spalten; // row column index per source
};

// Reads the current row by column name. It does not own the statement, so it must not be used
// after dateiExportieren has released it.
struct TTessilExport::Zeilenleser
{
    db::Statement *st = nullptr;
    QHash<QString, int> index; // lower-case name -> first column of that name
    int spalte(const QString &name) const { return index.value(lower(name), -1); }
    // An index of -1, the answer of spalte() for an unknown name, reads as a null value.
    QVariant wert(int i) const { return i >= 0 ? st->value(i) : QVariant(); }
};

TTessilExport::TTessilExport(db::Connection *connection, const QString &datenbankFormat)
    : FDatenbankFormat(datenbankFormat)
{
    setConnection(connection);
}

TTessilExport::~TTessilExport()
{
    // Removes the close hook, which captures this; a connection closed later would otherwise call
    // into a destroyed object. It also drops the statements.
    setConnection(nullptr);
}

// Gives up the prepared statements but keeps the field definitions. The lookups prepare theirs
// again on demand, while FqryKl is prepared in setConnection alone.
void TTessilExport::freigeben()
{
    for (Feld &f : FFelder)
        f.st.reset();
    FqryKl.reset();
}

void TTessilExport::setConnection(db::Connection *connection)
{
    // The hook must leave the old connection before FCon is overwritten, as its number has a
    // meaning on that connection only.
    if (FCon && m_hook >= 0)
        FCon->removeCloseHook(m_hook);
    m_hook = -1;
    freigeben();
    // Looked-up values belong to the old database.
    FCache.clear();
    for (Feld &f : FFelder) {
        f.vorabGelesen = false;
        f.vorabWerte.clear();
    }
    FCon = connection;
    if (!FCon)
        return;
    // The dialog's one write (RefPaed) runs through the handler on the exported database.
    if (TransactionHandler)
        TransactionHandler->setConnection(FCon);
    // Runs when the connection closes: statements go first, then the pointer. With FCon null,
    // later exports end with "Keine Datenbankverbindung" and setConnection does not try to remove
    // a hook that has already run.
    m_hook = FCon->addCloseHook([this] {
        freigeben();
        m_hook = -1;
        FCon = nullptr;
    });
    FqryKl = FCon->prepare(kKlasseSQL);
}

// Must come before FeldHinzu and ErsatzwertHinzu, whose entries it discards. Cache keys are made
// of result table, result field and source value, so clearing the cache here confines answers to
// one field table.
void TTessilExport::setTabellenname(const QString &name)
{
    FTabellenname = name;
    FFelder.clear();
    FErsatz.clear();
    FCache.clear();
    FExportListe.clear();
}

// Acts on the field added last, so it has to follow its FeldHinzu directly. Without a field, or
// when that field is no lookup, the call has no effect.
void TTessilExport::VorabAbfrageSetzen(const QString &sql)
{
    if (!FFelder.empty() && !FFelder.back().feld.isEmpty())
        FFelder.back().vorab = sql;
}

namespace {
// The separator keeps composite keys apart: the parts "1","23" and "12","3" would both become
// "123" if joined without one.
QString vorabSchluessel(const QStringList &teile)
{
    return teile.join(QChar(0x1f));
}
} // namespace

// Fills vorabWerte from one statement whose first columns are the keys. On failure it empties
// f.vorab, so zeileBauen uses nachschlagen for the current row and does not try the bulk read
// again.
bool TTessilExport::vorabLesen(Feld &f)
{
    f.vorabGelesen = true;
    f.vorabWerte.clear();
    std::unique_ptr<db::Statement> st;
    // There must be at least one column beyond the keys: with two sources the statement needs
    // three or more.
    if (!SQLSetzen(*FCon, st, f.vorab, true, nullptr, {}) || st->columnCount() <= f.quellen.size()) {
        f.vorab.clear();
        return false;
    }
    ++FLookups;
    const int n = int(f.quellen.size());
    // The result is the column named like feld, searched behind the keys so that a key of the same
    // name is not taken; if none matches, it is the first one after the keys.
    int spalte = n;
    for (int i = n; i < st->columnCount(); ++i)
        if (st->column(i).name.compare(f.feld, Qt::CaseInsensitive) == 0) {
            spalte = i;
            break;
        }
    // Results are collected per key first, since rows of one key need not be adjacent. Rows "A"
    // and "B" of one key end up as "A-B".
    QHash<QString, QStringList> gesammelt;
    QStringList teile;
    while (st->next()) {
        teile.clear();
        for (int i = 0; i < n; ++i)
            teile << AustauschWert(st->value(i));
        gesammelt[vorabSchluessel(teile)] << AustauschWert(st->value(spalte));
    }
    // next() ends the loop on an error as well as at the end. A partial result has to be dropped,
    // because keys not yet read would look like keys without an answer.
    if (!st->error().isEmpty()) {
        f.vorab.clear();
        return false;
    }
    // several rows of one key joined as the single lookup joins them
    for (auto it = gesammelt.cbegin(); it != gesammelt.cend(); ++it)
        f.vorabWerte.insert(it.key(), it.value().join(QLatin1Char('-')));
    return true;
}

// Parses the source form from the outside in: first NOTNULL= or a trailing "#", then CONST=,
// STRASSE= or ANEINANDER=, then the column names between semicolons. "NOTNULL=A;B" thus gives
// notnull and the sources A and B. The column names are checked later, in dateiExportieren.
void TTessilExport::FeldHinzu(const QString &Feldname, const QString &ErgebnisTabelle,
                              const QString &ErgebnisFeldname, const QString &SQLBefehl,
                              const QString &HeaderText, double Faktor)
{
    Feld f;
    f.quelle = Feldname;
    f.tabelle = ErgebnisTabelle;
    f.feld = ErgebnisFeldname;
    f.sql = SQLBefehl;
    f.header = HeaderText;
    f.faktor = Faktor;
    QString s = Feldname;
    if (s.startsWith(QLatin1String("NOTNULL="))) {
        f.notnull = true;
        s = s.mid(8);
    } else if (s.endsWith(QLatin1Char('#'))) {
        f.klasse = true;
        s.chop(1);
    }
    if (s.startsWith(QLatin1String("CONST="))) {
        f.konstant = true;
        f.wert = s.mid(6);
    } else if (s.startsWith(QLatin1String("STRASSE="))) {
        f.strasse = true;
        s = s.mid(8);
    } else if (s.startsWith(QLatin1String("ANEINANDER="))) {
        f.strasse = true;
        f.strassenTrenner.clear();
        s = s.mid(11);
    }
    if (!f.konstant && !s.isEmpty())
        for (const QString &q : s.split(QLatin1Char(';')))
            f.quellen << q.trimmed();
    if (!f.feld.isEmpty()) {
        // ":1", ":2" become bound parameters; the values never enter the SQL text.
        static const QRegularExpression re(QStringLiteral("'?:(\\d+)'?"));
        QString out;
        qsizetype pos = 0;
        auto it = re.globalMatch(f.sql);
        while (it.hasNext()) {
            const auto m = it.next();
            out += f.sql.mid(pos, m.capturedStart() - pos);
            out += QLatin1Char('?');
            // One entry per "?" in text order, so a ":1" used twice is bound twice from the same
            // source.
            f.platzhalter << m.captured(1).toInt();
            pos = m.capturedEnd();
        }
        out += f.sql.mid(pos);
        f.sqlVorbereitet = out;
    }
    FFelder.push_back(std::move(f));
}

// Field and value are stored as one lower-case key, so matching ignores case: "Status" and "J"
// give "status;j". The replacement keeps its own spelling.
void TTessilExport::ErsatzwertHinzu(const QString &Feldname, const QString &Wert, const QString &Ersatzwert)
{
    FErsatz.append({lower(Feldname + QLatin1Char(';') + Wert), Ersatzwert});
}

// The first matching entry wins, so the order of the ErsatzwertHinzu calls matters for duplicates.
// Without a match the value comes back unchanged.
QString TTessilExport::ersetzen(const QString &feld, const QString &wert) const
{
    if (FErsatz.isEmpty())
        return wert;
    const QString key = lower(feld + QLatin1Char(';') + wert);
    for (const auto &e : FErsatz)
        if (e.first == key)
            return e.second;
    return wert;
}

void TTessilExport::meldung(const QString &text)
{
    FMeldungen << text;
    if (Rueckmeldung)
        Rueckmeldung->Meldung(text);
}

// With both ID columns in the row, the class comes from the database, and a null ID or no match
// gives an empty text without trying the Klasse column. That column is used only when one of the
// ID columns is absent from the query.
QString TTessilExport::klasse(const Zeilenleser &r)
{
    const int sid = r.spalte(QStringLiteral("Schueler_ID"));
    const int sja = r.spalte(QStringLiteral("Schuljahresabschnitts_ID"));
    if (sid >= 0 && sja >= 0) {
        const QVariant s = r.wert(sid), a = r.wert(sja);
        if (s.isNull() || a.isNull() || !FqryKl)
            return {};
        // The statement is shared by all rows, so the previous run has to be ended before new
        // values are bound.
        FqryKl->reset();
        FqryKl->bind(0, s.toLongLong());
        FqryKl->bind(1, a.toLongLong());
        if (FqryKl->exec() && FqryKl->next())
            return AustauschWert(FqryKl->value(0));
        return {};
    }
    const int k = r.spalte(QStringLiteral("Klasse"));
    return k >= 0 ? AustauschWert(r.wert(k)) : QString();
}

// Runs the lookup for one row and joins several result rows with "-". fehler separates a failed
// statement from an empty answer, because the caller may cache only the latter.
QString TTessilExport::nachschlagen(Feld &f, const QVariantList &quellen, bool &fehler)
{
    fehler = false;
    if (!f.st) {
        f.st = FCon ? FCon->prepare(f.sqlVorbereitet) : nullptr;
        if (!f.st) {
            fehler = true;
            return {};
        }
    }
    f.st->reset();
    for (int i = 0; i < f.platzhalter.size(); ++i) {
        const int q = f.platzhalter.at(i) - 1;
        // Placeholders count from 1, sources from 0. A number without a source, such as ":2" with
        // a single source, is bound as null.
        f.st->bind(i, q >= 0 && q < quellen.size() ? quellen.at(q) : QVariant());
    }
    ++FLookups;
    if (!f.st->exec()) {
        fehler = true;
        return {};
    }
    int spalte = -1;
    for (int i = 0; i < f.st->columnCount(); ++i)
        if (f.st->column(i).name.compare(f.feld, Qt::CaseInsensitive) == 0) {
            spalte = i;
            break;
        }
    // If no column is named like feld, for example because the statement uses an expression, the
    // first column supplies the result.
    if (spalte < 0)
        spalte = 0;
    QStringList werte;
    while (f.st->next())
        werte << AustauschWert(f.st->value(spalte));
    return werte.join(QLatin1Char('-'));
}

// Builds one line from the current row. False means that the row is to be left out, because a
// NOTNULL lookup had no result; zeile is then not meant for output.
bool TTessilExport::zeileBauen(Zeilenleser &r, int satz, const QString &fn, QString &zeile)
{
    bool weglassen = false;
    bool erste = true;
    for (Feld &f : FFelder) {
        // The header line skips the same fields, which keeps headers and values aligned.
        if (f.header == QLatin1String("IGNORE"))
            continue;
        QString wert;
        if (f.konstant) {
            wert = f.wert;
        } else if (f.quellen.isEmpty()) {
            // empty column
        } else if (!f.feld.isEmpty()) {
            QStringList quellen;
            QVariantList roh; // bound with their own types, so that the lookups use the keys' indexes
            for (int i : f.spalten) {
                roh << r.wert(i);
                quellen << AustauschWert(roh.last());
            }
            const bool einzeln = quellen.size() == 1;
            // A single empty source is not looked up and leaves the column empty. With several
            // sources the lookup runs even if some are empty.
            if (!(einzeln && quellen.at(0).isEmpty())) {
                // The cache key has room for one source value, so lookups with several sources
                // bypass the cache, as does a source named ID.
                const bool cachebar =
                    einzeln && f.quellen.at(0).compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0;
                const QString key = lower(f.tabelle + QLatin1Char(';') + f.feld + QLatin1Char(';') +
                                          (einzeln ? quellen.at(0) : QString()));
                bool gefunden = false;
                if (cachebar) {
                    auto it = FCache.constFind(key);
                    if (it != FCache.constEnd()) {
                        wert = it.value();
                        gefunden = true;
                    }
                }
                // The bulk read happens when the first row needs it. A key missing from it gives
                // an empty text, the same as a single lookup without rows, so no further statement
                // is run.
                if (!gefunden && !f.vorab.isEmpty() && (f.vorabGelesen || vorabLesen(f))) {
                    wert = f.vorabWerte.value(vorabSchluessel(quellen));
                    gefunden = true;
                }
                if (!gefunden) {
                    bool fehler = false;
                    wert = nachschlagen(f, roh, fehler);
                    if (fehler) {
                        // Without a statement the preparation failed and the connection holds the
                        // error; otherwise the statement does. Counting by text yields one message
                        // per failing statement instead of one per row.
                        const QString text = (f.st ? f.st->error().message : FCon->lastErrorText()) +
                                             QStringLiteral(": ") + f.sql;
                        FLookupFehler[text] += 1;
                    } else if (cachebar) {
                        // An empty answer is kept too: within one file the same statement gives the
                        // same result, and an unknown key would otherwise be asked once per row.
                        FCache.insert(key, wert);
                    }
                }
                if (f.notnull && wert.isEmpty())
                    weglassen = true;
                // Lookups are substituted under the name of the result field, direct columns
                // further down under their source form.
                wert = ersetzen(f.feld, wert);
            }
        } else {
            if (f.strasse) {
                QStringList teile;
                for (int i : f.spalten)
                    teile << AustauschWert(r.wert(i));
                wert = teile.join(f.strassenTrenner).trimmed();
            } else {
                wert = AustauschWert(r.wert(f.spalten.value(0, -1)));
            }
            if (GeschweifteKlammernEntfernen) {
                wert.replace(QLatin1Char('{'), QLatin1Char(' '));
                wert.replace(QLatin1Char('}'), QLatin1Char(' '));
            }
            if (f.faktor != 0) {
                bool ok = false;
                const qlonglong n = wert.toLongLong(&ok);
                // Texts that are not whole numbers stay as they are. The 0.01 lifts positive
                // halves over the tie, which nearbyint by default rounds to the even number: 25
                // with factor 0.1 gives 2.51 and so 3, not 2.
                if (ok)
                    wert = QString::number(qlonglong(std::nearbyint(double(n) * f.faktor + 0.01)));
            }
            QString kl;
            if (f.klasse)
                kl = klasse(r);
            // With a class the value becomes for example "12#7b" and is not substituted; without
            // one it is treated like a plain column.
            if (!kl.isEmpty())
                wert = wert + QLatin1Char('#') + kl;
            else
                wert = ersetzen(f.quelle, wert);
        }
        // "|" separates the columns, here and when insArbeitsbuch splits the line again; one left
        // in a value would shift all columns after it.
        if (wert.contains(QLatin1Char('|'))) {
            wert.replace(QLatin1Char('|'), QLatin1Char(' '));
            meldung(QStringLiteral("%1, Datensatz %2, Spalte „%3“: „|“ durch ein Leerzeichen ersetzt")
                        .arg(fn)
                        .arg(satz)
                        .arg(f.header));
        }
        SpalteAnhaengen(wert, zeile, erste);
        erste = false;
    }
    return !weglassen;
}

bool TTessilExport::Exportieren(const QString &fn, bool del)
{
    return dateiExportieren(fn, del, QString(), QString());
}

bool TTessilExport::BemerkungenExportieren(const QString &fn, bool del, const QString &atag,
                                           const QString &atextfeld)
{
    return dateiExportieren(fn, del, atag, atextfeld);
}

// Collects the whole output in FExportListe and writes it at the end, so a query error leaves a
// file already on disk untouched. An empty atextfeld means an export without remark blocks.
bool TTessilExport::dateiExportieren(const QString &fn, bool del, const QString &atag,
                                     const QString &atextfeld)
{
    // A set XLSDatei sends the lines to a sheet; fn then serves only to name the file in messages.
    const bool arbeitsbuch = !XLSDatei.isEmpty();
    const bool bemerkungen = !atextfeld.isEmpty();
    QString kopf;
    bool erste = true;
    for (const Feld &f : FFelder)
        if (f.header != QLatin1String("IGNORE")) {
            SpalteAnhaengen(f.header, kopf, erste);
            erste = false;
        }
    FExportListe.clear();
    FExportListe << kopf;
    if (!arbeitsbuch && !del && QFile::exists(fn)) {
        QString fehler;
        QStringList alt;
        // The old lines replace the new header, as they bring their own; new records are appended
        // behind them.
        if (AustauschDateiLesen(fn, alt, &fehler))
            FExportListe = alt;
        else
            meldung(fehler);
    }
    QList<int> bemerkungsZeilen;
    FLookupFehler.clear();

    auto zuruecksetzen = [this] {
        if (Rueckmeldung) {
            Rueckmeldung->Fortschritt(0, 0);
            Rueckmeldung->Anzeige(QString());
        }
    };
    if (!FCon) {
        FFehler = QStringLiteral("Keine Datenbankverbindung");
        return false;
    }
    std::unique_ptr<db::Statement> st;
    if (!SQLSetzen(*FCon, st, AbfrageText, true, nullptr, AbfrageWerte)) {
        FFehler = QStringLiteral("%1 (%2): %3")
                      .arg(QFileInfo(fn).fileName(), TabellennameAnzeige,
                           FCon->lastErrorText().isEmpty() ? QStringLiteral("Abfragefehler")
                                                           : FCon->lastErrorText());
        if (st)
            FFehler += QStringLiteral(" ") + st->error().message;
        zuruecksetzen();
        return false;
    }
    Zeilenleser r;
    r.st = st.get();
    // Runs backwards so that of several columns with the same name the first one is inserted last
    // and stays.
    for (int i = st->columnCount() - 1; i >= 0; --i)
        r.index.insert(lower(st->column(i).name), i);
    // Every source column must exist in the row query.
    for (Feld &f : FFelder) {
        f.spalten.clear();
        for (const QString &q : f.quellen) {
            const int i = r.spalte(q);
            if (i < 0) {
                FFehler = QStringLiteral("%1 (%2): Die Abfrage enthält die Spalte „%3“ nicht.")
                              .arg(QFileInfo(fn).fileName(), TabellennameAnzeige, q);
                zuruecksetzen();
                return false;
            }
            f.spalten << i;
        }
    }
    const int textSpalte = bemerkungen ? r.spalte(atextfeld) : -1;
    if (bemerkungen && textSpalte < 0) {
        FFehler = QStringLiteral("%1 (%2): Die Abfrage enthält die Spalte „%3“ nicht.")
                      .arg(QFileInfo(fn).fileName(), TabellennameAnzeige, atextfeld);
        zuruecksetzen();
        return false;
    }
    int maximum = 0;
    if (Rueckmeldung) {
        Rueckmeldung->Anzeige(QString());
        Rueckmeldung->Anzeige(TabellennameAnzeige);
        if (Rueckmeldung->MitMaximum())
            maximum = zeilenAnzahl();
    }
    // satz counts the rows of the query and is the number shown in messages; datensaetze counts
    // the records put out. They differ when rows are left out.
    int satz = 0, datensaetze = 0;
    const QString name = QFileInfo(fn).fileName();
    QStringList ansiBetroffen;
    while (st->next()) {
        ++satz;
        if (Rueckmeldung)
            Rueckmeldung->Fortschritt(satz, std::max(maximum, satz));
        QString text;
        if (bemerkungen) {
            text = r.wert(textSpalte).toString();
            // A row with a blank remark is dropped altogether, including its record line.
            if (text.trimmed().isEmpty())
                continue;
        }
        QString zeile;
        if (!zeileBauen(r, satz, name, zeile))
            continue;
        // Gathered here and reported after the query has ended without error. The first three
        // columns identify the record in the message.
        if (!UTF8 && !arbeitsbuch && (!Ansi1252Darstellbar(zeile) || !Ansi1252Darstellbar(text)))
            ansiBetroffen << QStringLiteral("%1, Datensatz %2: %3")
                                 .arg(name)
                                 .arg(satz)
                                 .arg(zeile.section(QLatin1Char('|'), 0, 2));
        FExportListe << zeile;
        ++datensaetze;
        if (bemerkungen) {
            if (arbeitsbuch) {
                // A cell breaks lines at LF alone.
                bemerkungsZeilen << FExportListe.size();
                FExportListe << util::AnsiTextFile::splitLines(text).join(QLatin1Char('\n'));
            } else {
                FExportListe << QLatin1Char('<') + atag + QLatin1Char('>');
                FExportListe << util::AnsiTextFile::splitLines(text);
                FExportListe << QStringLiteral("</") + atag + QLatin1Char('>');
            }
        }
        if (Rueckmeldung)
            Rueckmeldung->Verarbeiten();
    }
    // Read before the statement is released. The row loop ends the same way at the last row and on
    // an error, so only this tells a complete result from a broken one.
    const bool abfrageFehler = !st->error().isEmpty();
    const QString abfrageFehlerText = st->error().message;
    st.reset();
    zuruecksetzen();
    for (auto it = FLookupFehler.cbegin(); it != FLookupFehler.cend(); ++it)
        meldung(QStringLiteral("%1: Nachschlagen fehlgeschlagen in %2 Zeilen: %3")
                    .arg(name)
                    .arg(it.value())
                    .arg(it.key()));
    if (abfrageFehler) {
        FFehler = QStringLiteral("%1 (%2): %3").arg(name, TabellennameAnzeige, abfrageFehlerText);
        return false;
    }
    for (const QString &a : ansiBetroffen)
        meldung(a + QStringLiteral(" – Zeichen außerhalb von Windows-1252 als „?“ geschrieben"));

    if (arbeitsbuch) {
        // A header alone gets no sheet, yet the table is still listed in FGeschrieben with 0
        // records.
        if (FExportListe.size() >= 2)
            insArbeitsbuch(FExportListe, bemerkungsZeilen);
        FGeschrieben.append({TabellennameAnzeige, datensaetze});
        return true;
    }
    QString fehler;
    // A file that cannot be saved is recorded and the function still returns true, so
    // DatenExportieren goes on with the next file.
    if (!AustauschDateiSchreiben(fn, FExportListe, UTF8, NurEigentuemer, &fehler)) {
        meldung(fehler);
        FNichtGespeichert.append({fn, fehler});
    } else
        FGeschrieben.append({fn, datensaetze});
    return true;
}

// The rows of the file's query, counted with the same bound values; 0 when the count fails
// (the bar then only runs).
int TTessilExport::zeilenAnzahl()
{
    std::unique_ptr<db::Statement> st;
    // Errors are not reported, since the count serves the progress display only.
    if (!SQLSetzen(*FCon, st, ZaehlAbfrage(AbfrageText), true, nullptr, AbfrageWerte) || !st->next())
        return 0;
    return st->value(0).toInt();
}

// Adds one table to the workbook, which is created at the first call and kept for the following
// ones. Line k becomes row k of the sheet.
bool TTessilExport::insArbeitsbuch(const QStringList &zeilen, const QList<int> &bemerkungsZeilen)
{
    if (!FXls) {
        FXls = std::make_unique<SpreadsheetWorkbook>();
        FXls->clear();
        FBlattnamen.clear();
        FErstesBlattBenutzt = false;
    }
    int blatt = 0;
    const QString basis = QStringLiteral("Schüler-Basisdaten");
    // The first table with this name takes sheet 0, whenever its turn comes; any further one gets
    // a sheet of its own.
    if (TabellennameAnzeige.compare(basis, Qt::CaseInsensitive) == 0 && !FErstesBlattBenutzt) {
        FErstesBlattBenutzt = true;
        FXls->sheet(0).name = ArbeitsblattName(basis, FBlattnamen);
        FBlattnamen << FXls->sheet(0).name;
    } else {
        // The first sheet waits for the base data; until then it keeps a placeholder name.
        const QString name = ArbeitsblattName(TabellennameAnzeige, FBlattnamen);
        FBlattnamen << name;
        FXls->addSheet(name);
        blatt = FXls->sheetCount() - 1;
    }
    for (int k = 0; k < zeilen.size(); ++k) {
        // A remark is written whole into the first cell; splitting it would tear apart text that
        // contains "|".
        if (bemerkungsZeilen.contains(k)) {
            FXls->writeText(blatt, k, 0, zeilen.at(k));
            continue;
        }
        const QStringList werte = zeilen.at(k).split(QLatin1Char('|'));
        for (int j = 0; j < werte.size(); ++j)
            FXls->writeText(blatt, k, j, werte.at(j), k == 0);
    }
    return true;
}

// Rewrites the selection to fetch IDs alone: "select Schueler.* from ..." becomes "select
// Schueler.ID from ...". A selection without that text gives a message and an empty list, while a
// failed query also sets FFehler, which is what makes the caller stop.
QList<int> TTessilExport::schuelerIDs(bool &ok)
{
    ok = true;
    QList<int> ids;
    QString sql = SQLAbfrage.sql;
    const qsizetype pos = sql.indexOf(QLatin1String("Schueler.*"), 0, Qt::CaseInsensitive);
    if (pos < 0) {
        ok = false;
        meldung(QStringLiteral("Die Schülerauswahl enthält kein „Schueler.*“; die Schülerdaten werden nicht "
                               "exportiert."));
        return ids;
    }
    sql.replace(pos, 10, QStringLiteral("Schueler.ID"));
    std::unique_ptr<db::Statement> st;
    if (!SQLSetzen(*FCon, st, sql, true, nullptr, SQLAbfrage.werte)) {
        ok = false;
        FFehler = QStringLiteral("Schülerauswahl: ") + FCon->lastErrorText();
        return ids;
    }
    int spalte = 0;
    for (int i = 0; i < st->columnCount(); ++i)
        if (st->column(i).name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
            spalte = i;
            break;
        }
    while (st->next()) {
        bool zahl = false;
        const int id = st->value(spalte).toString().toInt(&zahl);
        // A join in the selection can repeat a pupil; the first occurrence keeps its place and the
        // others are dropped.
        if (zahl && !ids.contains(id))
            ids << id;
    }
    return ids;
}

// Finds the terms between the two bounds by time, not by ID. Year and section form one number, so
// section 2 of 2023 is 20232 and lies before 20241.
QList<int> TTessilExport::abschnitte()
{
    auto schluessel = [this](int id, int ersatz) {
        db::ResultSet rs;
        if (FCon->select(QStringLiteral("select Jahr, Abschnitt from Schuljahresabschnitte where ID=?"), rs,
                         {id}) &&
            !rs.rows.isEmpty() && !rs.rows.at(0).at(0).isNull())
            return rs.rows.at(0).at(0).toInt() * 10 + rs.rows.at(0).at(1).toInt();
        return ersatz;
    };
    // A bound whose ID is not in the table falls back to 20001 below, or to section 4 of the
    // current year above. Bounds given in reverse order are swapped in the query.
    const int von = schluessel(AbschnittIDvon, 2000 * 10 + 1);
    const int bis = schluessel(AbschnittIDbis, QDate::currentDate().year() * 10 + 4);
    QList<int> ids;
    db::ResultSet rs;
    if (FCon->select(
            QStringLiteral("select ID from Schuljahresabschnitte where Jahr*10+Abschnitt between ? and ? "
                           "order by Jahr, Abschnitt, ID"),
            rs, {qMin(von, bis), qMax(von, bis)}))
        for (const auto &row : rs.rows)
            ids << row.at(0).toInt();
    return ids;
}

// Runs the chosen kinds in the order of DatenartenSchreibfolge and stops at the first file that
// fails with an error. Kinds lacking pupils or terms are skipped, with one message for each of the
// two reasons.
bool TTessilExport::DatenExportieren(const QString &dir)
{
    FFehler.clear();
    FGeschrieben.clear();
    FNichtGespeichert.clear();
    if (!FCon) {
        FFehler = QStringLiteral("Keine Datenbankverbindung");
        return false;
    }
    bool schuelerNoetig = false, abschnitteNoetig = false;
    // The pupil selection is queried only if a chosen kind needs it, so other exports do not
    // depend on a valid SQLAbfrage.
    for (TImportExportDatenart a : DatenartenSchreibfolge())
        if (Datenarten.contains(a)) {
            schuelerNoetig |= DatenartInfo(a).schuelerArt;
            abschnitteNoetig |= BrauchtAbschnittListe(a);
        }
    TExportKontext k;
    QList<int> ids;
    if (schuelerNoetig) {
        bool ok = true;
        ids = schuelerIDs(ok);
        if (!FFehler.isEmpty())
            return false;
    }
    FSJAbschnitte = abschnitte();
    k.idListe = ganzzahlListe(ids);
    k.sjaListe = ganzzahlListe(FSJAbschnitte);
    k.aktAbschnitt =
        FCon->scalar(QStringLiteral("select Schuljahresabschnitts_ID from EigeneSchule order by ID")).toInt();
    k.nurSichtbar = NurSichtbar;
    k.art = Exportart;
    k.schulform = Schulform;
    k.schulnr = Schulnr;
    k.klasseZunamen = KlasseZunamenHinzu;
    bool keineSchuelerGemeldet = false, keinAbschnittGemeldet = false;
    Q_UNUSED(abschnitteNoetig);

    for (TImportExportDatenart a : DatenartenSchreibfolge()) {
        if (!Datenarten.contains(a))
            continue;
        const TDatenartInfo &info = DatenartInfo(a);
        if (info.schuelerArt && ids.isEmpty()) {
            if (!keineSchuelerGemeldet)
                meldung(QStringLiteral("Keine Schüler ausgewählt"));
            keineSchuelerGemeldet = true;
            continue;
        }
        if (BrauchtAbschnittListe(a) && FSJAbschnitte.isEmpty()) {
            if (!keinAbschnittGemeldet)
                meldung(QStringLiteral("Kein Schuljahresabschnitt"));
            keinAbschnittGemeldet = true;
            continue;
        }
        for (const TExportDateiDef &d : ExportDateien(a, k)) {
            // Comes first for each file, because it empties the field table and substitutions
            // filled below.
            setTabellenname(d.datei.datei);
            TabellennameAnzeige = d.datei.anzeige;
            if (d.schuelerAbfrage) {
                AbfrageText = SchuelerAbfrage.sql;
                AbfrageWerte = SchuelerAbfrage.werte;
            } else {
                AbfrageText = d.abfrage;
                AbfrageWerte = d.werte;
            }
            // Set for each file and taken back after the kind and on failure, so that a later
            // direct call of Exportieren does not inherit it.
            NurEigentuemer = info.zugangsdaten;
            for (const auto &e : d.ersatz)
                ErsatzwertHinzu(e[0], e[1], e[2]);
            for (const TExportFeld &f : d.felder) {
                FeldHinzu(f.quelle, f.tabelle, f.feld, f.sql, f.header);
                if (!f.vorab.isEmpty())
                    VorabAbfrageSetzen(f.vorab);
            }
            // The remark column is entered as a field so that it is checked like the other
            // sources, but IGNORE keeps it out of header and lines.
            if (d.datei.bemerkungen)
                FeldHinzu(d.datei.bemerkungsfeld, QString(), QString(), QString(), QStringLiteral("IGNORE"));
            const QString fn = QDir(dir).filePath(d.datei.datei);
            const bool ok =
                d.datei.bemerkungen
                    ? BemerkungenExportieren(fn, !d.anhaengen, QStringLiteral("V"), d.datei.bemerkungsfeld)
                    : Exportieren(fn, !d.anhaengen);
            if (!ok) {
                NurEigentuemer = false;
                return false;
            }
        }
        NurEigentuemer = false;
    }
    if (FXls) {
        QString fehler;
        // Sheets 1 and up are copied into a new workbook, the first of them into the sheet that
        // exists after clear(). A placeholder followed by A and B thus becomes A and B.
        if (!FErstesBlattBenutzt && FXls->sheetCount() > 1) {
            // No base data: the empty first sheet goes.
            SpreadsheetWorkbook neu;
            neu.clear();
            bool erstes = true;
            for (int i = 1; i < FXls->sheetCount(); ++i) {
                if (erstes) {
                    neu.sheet(0) = FXls->sheet(i);
                    erstes = false;
                } else {
                    neu.addSheet(FXls->sheet(i).name) = FXls->sheet(i);
                }
            }
            *FXls = neu;
        }
        // A workbook holding one of these two kinds is restricted to its owner as a whole, since
        // the sheets share one file; this takes the place of NurEigentuemer for text files.
        bool zugang =
            Datenarten.contains(ieLehrerLernplattformen) || Datenarten.contains(ieSchuelerLernplattformen);
        if (!FXls->saveXlsx(XLSDatei, &fehler)) {
            const QString text =
                QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: %2").arg(XLSDatei, fehler);
            meldung(text);
            FNichtGespeichert.append({XLSDatei, text});
        } else if (zugang) {
            QFile::setPermissions(XLSDatei, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // Ends the workbook: the next export starts without sheets and writes text files unless
        // XLSDatei is set again.
        FXls.reset();
        XLSDatei.clear();
    }
    return true;
}
