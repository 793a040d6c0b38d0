/*
 * Reads and changes the tick-box statements through one borrowed database connection and reports a
 * failure as a false or zero result or a text. A subject travels as one signed key: -1 and -2
 * stand for rows whose Fach_ID is NULL, told apart by istASV 1 or 0, while a positive key is the
 * Fach_ID itself. FilterSql, NaechsteSortierung, Export and Import each carry this mapping, so a
 * change to it concerns all four. Methods that write several rows open an AkTransaktion first and
 * leave on an error before its commit. Export and Import share one column order.
 */
#include "masterdata/ankreuzfloskeln.h"

#include <QFileInfo>
#include <QHash>
#include <optional>

#include "core/db/connection.h"
#include "masterdata/floskeln.h"
#include "ui/spreadsheet.h"

namespace {

// A transaction of its own unless the caller runs one.
class AkTransaktion
{
public:
    explicit AkTransaktion(db::Connection &c)
    {
        // When the caller already has a transaction open, m_t stays empty and commit() reports
        // true without committing; the outcome then rests with the caller's own transaction.
        if (!c.inTransaction())
            m_t.emplace(c);
    }
    bool commit() { return !m_t || m_t->commit(); }

private:
    // Leaving scope without commit() undoes the writes, which the early error returns below rely
    // on.
    std::optional<db::Transaction> m_t;
};

// "?, ?, ?" for the IDs, which are bound one by one.
QString akPlatzhalter(const QList<qint64> &ids, QVariantList &werte)
{
    // Marks and values grow in step, so {7, 9} gives "?, ?" and appends 7 and 9 behind whatever
    // werte already holds. An empty list would lead to "IN ()", so both callers return before this
    // point when they have no IDs.
    QStringList p;
    for (qint64 id : ids) {
        p << QStringLiteral("?");
        werte << id;
    }
    return p.join(QStringLiteral(", "));
}

// Brings a cell of the first sheet to text whatever its kind. A missing and an empty cell both
// become an empty string, which Import takes as its end mark or replaces by a default, depending
// on the column.
QString akZelle(const SpreadsheetWorkbook &wb, int row, int col)
{
    const SpreadsheetWorkbook::Cell *c = wb.cell(0, row, col);
    if (!c || c->kind == SpreadsheetWorkbook::Empty)
        return QString();
    if (c->kind == SpreadsheetWorkbook::Integer)
        return QString::number(c->value.toLongLong());
    if (c->kind == SpreadsheetWorkbook::Number) {
        const double d = c->value.toDouble();
        // Whole numbers take the integer path because QString::number(double) keeps six
        // significant digits: 1234567.0 would turn into "1.23457e+06", which toInt() rejects,
        // instead of "1234567".
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    return wb.displayText(0, row, col);
}

bool akFehler(QString *fehler, const QString &text)
{
    if (fehler)
        *fehler = text;
    return false;
}

} // namespace

qint64 TAnkreuzFloskelnLogik::AnkreuzdatenSicherstellen()
{
    // MIN over an empty table yields one NULL, so a missing row shows as a null value and not as
    // an error. With several rows the lowest ID wins; a result of 0 tells the caller that the
    // insert failed.
    const QVariant id = m_c.scalar(QStringLiteral("SELECT MIN(ID) FROM K_Ankreuzdaten"));
    if (id.isValid() && !id.isNull())
        return id.toLongLong();
    return m_c.execute(QStringLiteral("INSERT INTO K_Ankreuzdaten (ID) VALUES (1)")) ? 1 : 0;
}

QString TAnkreuzFloskelnLogik::BezeichnungSONST()
{
    const QVariant v = m_c.scalar(QStringLiteral("SELECT BezeichnungSONST FROM K_Ankreuzdaten ORDER BY ID"));
    // Trimming makes a name of mere spaces count as unset, so Faecher() then leaves "SONST" out.
    return v.isNull() ? QString() : v.toString().trimmed();
}

QList<TAnkreuzFach> TAnkreuzFloskelnLogik::Faecher()
{
    // ASV is entered without a condition, so the list has at least this entry even when the
    // subject query below fails.
    QList<TAnkreuzFach> l{{-1, QStringLiteral("ASV"), QStringLiteral("Arbeits- und Sozialverhalten"), -10}};
    const QString sonst = BezeichnungSONST();
    if (!sonst.isEmpty())
        l << TAnkreuzFach{-2, QStringLiteral("SONST"), sonst, -5};
    db::ResultSet rs;
    // Primary schools: only the subjects whose certificate data source the tick-box certificate prints.
    const QString grundschule =
        m_sf == sfG
            ? QStringLiteral(" AND Zeugnisdatenquelle_ID IN (100, 110, 500, 600, 700, 900, 1200, 1300)")
            : QString();
    if (m_c.select(
            QStringLiteral("SELECT ID, FachKrz, Bezeichnung, Sortierung FROM EigeneSchule_Faecher WHERE "
                           "AufZeugnis = ?") +
                grundschule + QStringLiteral(" ORDER BY Sortierung"),
            rs, {QStringLiteral("+")}))
        for (const QVariantList &z : rs.rows)
            l << TAnkreuzFach{z[0].toLongLong(), z[1].toString(), z[2].toString(), z[3].toInt()};
    return l;
}

QList<QPair<QString, QString>> TAnkreuzFloskelnLogik::Gliederungen()
{
    QList<QPair<QString, QString>> l;
    db::ResultSet rs;
    if (m_sf == sfG ||
        !m_c.select(
            QStringLiteral("SELECT SGL, Schulform2 FROM EigeneSchule_Schulformen WHERE SGL IS NOT NULL ORDER "
                           "BY Sortierung, SGL"),
            rs))
        return l;
    for (const QVariantList &z : rs.rows)
        if (!z[0].toString().trimmed().isEmpty())
            l.append({z[0].toString().trimmed(), z[1].toString()});
    if (l.size() < 2)
        l.clear();
    return l;
}

QString TAnkreuzFloskelnLogik::FilterSql(qint64 fachKey, bool nurAktive, bool mitGliederung,
                                         QVariantList &werte, const QString &jahrgang,
                                         const QString &gliederung)
{
    QString sql;
    // Each piece of SQL has its value appended right beside it, since the marks are matched by
    // position. Key -1, grade "03" and active only give istASV = ?, Jahrgang = ?, Aktiv = ? with
    // 1, "03", "+".
    if (fachKey == -1 || fachKey == -2) {
        sql = QStringLiteral(
            "SELECT * FROM K_Ankreuzfloskeln WHERE Fach_ID IS NULL AND istASV = ? AND Jahrgang = ?");
        werte << (fachKey == -1 ? 1 : 0) << jahrgang;
    } else {
        sql = QStringLiteral("SELECT * FROM K_Ankreuzfloskeln WHERE Fach_ID = ? AND Jahrgang = ?");
        werte << fachKey << jahrgang;
    }
    if (nurAktive) {
        sql += QStringLiteral(" AND Aktiv = ?");
        werte << QStringLiteral("+");
    }
    if (mitGliederung) {
        sql += QStringLiteral(" AND Gliederung = ?");
        werte << gliederung;
    }
    return sql + QStringLiteral(" ORDER BY Sortierung");
}

int TAnkreuzFloskelnLogik::NaechsteSortierung(qint64 fachKey, const QString &jahrgang)
{
    // The maximum spans inactive rows and all branches too, so the new value also lies above rows
    // that the window's filter hides. MAX is NULL for an empty list and gives 1; a highest value
    // of 30 gives 31.
    const QVariant v =
        fachKey < 0
            ? m_c.scalar(QStringLiteral("SELECT MAX(Sortierung) FROM K_Ankreuzfloskeln WHERE Fach_ID IS NULL "
                                        "AND istASV = ? AND Jahrgang = ?"),
                         {fachKey == -1 ? 1 : 0, jahrgang})
            : m_c.scalar(QStringLiteral("SELECT MAX(Sortierung) FROM K_Ankreuzfloskeln WHERE Fach_ID = ? AND "
                                        "Jahrgang = ?"),
                         {fachKey, jahrgang});
    return (v.isNull() ? 0 : v.toInt()) + 1;
}

bool TAnkreuzFloskelnLogik::Verschieben(const QList<qint64> &ids, qint64 id, int schritte, QString *fehler)
{
    const qsizetype pos = ids.indexOf(id);
    if (schritte == 0 || pos < 0)
        return true;
    QVariantList werte;
    db::ResultSet rs;
    if (!m_c.select(QStringLiteral("SELECT ID, Sortierung FROM K_Ankreuzfloskeln WHERE ID IN (%1)")
                        .arg(akPlatzhalter(ids, werte)),
                    rs, werte))
        return akFehler(fehler, m_c.lastErrorText());
    QHash<qint64, int> sort;
    for (const QVariantList &z : rs.rows)
        sort.insert(z[0].toLongLong(), z[1].toInt());
    // One transaction: a move that reaches the end of the list or an equal sort value changes nothing.
    AkTransaktion t(m_c);
    const QString update = QStringLiteral("UPDATE K_Ankreuzfloskeln SET Sortierung = ? WHERE ID = ?");
    // notiert carries the sort value the moved row would take next. With A, B, C at 10, 20, 30 and
    // A moved by 2, B gets 10, C gets 20, and A is written once at the end with 30, which gives B,
    // C, A.
    int notiert = sort.value(id);
    qsizetype cur = pos;
    const int richtung = schritte < 0 ? -1 : 1;
    for (int i = 0; i < std::abs(schritte); ++i) {
        const qsizetype next = cur + richtung;
        // Exchanging two equal values would leave the order as it was, hence the refusal. The
        // window compares this text word for word to offer renumbering, so both places must change
        // together.
        if (next < 0 || next >= ids.size() || sort.value(ids[next]) == notiert)
            return akFehler(fehler, QStringLiteral("Daten müssen reorganisiert werden")); // rolled back
        const int alt = sort.value(ids[next]);
        if (!m_c.execute(update, {notiert, ids[next]}))
            return akFehler(fehler, m_c.lastErrorText());
        notiert = alt;
        cur = next;
    }
    if (!m_c.execute(update, {notiert, id}) || !t.commit())
        return akFehler(fehler, m_c.lastErrorText());
    return true;
}

bool TAnkreuzFloskelnLogik::SortierungReorganisieren(const QList<qint64> &ids, QString *fehler)
{
    AkTransaktion t(m_c);
    int n = 0;
    for (qint64 id : ids) {
        // Steps of 10 make the values distinct, which Verschieben needs. The 32000th ID reaches
        // 320000, and later ones keep that value.
        n = std::min(n + 10, 320000);
        if (!m_c.execute(QStringLiteral("UPDATE K_Ankreuzfloskeln SET Sortierung = ? WHERE ID = ?"), {n, id}))
            return akFehler(fehler, m_c.lastErrorText());
    }
    return t.commit() || akFehler(fehler, m_c.lastErrorText());
}

bool TAnkreuzFloskelnLogik::Loeschen(const QList<qint64> &ids, QString *fehler)
{
    if (ids.isEmpty())
        return true;
    AkTransaktion t(m_c);
    QVariantList werte;
    const QString in = akPlatzhalter(ids, werte);
    // The ticks go first, so that at no point a tick refers to a statement already deleted. Both
    // commands have the same marks and share werte; the || chain stops at the first failure,
    // before commit().
    if (!m_c.execute(QStringLiteral("DELETE FROM SchuelerAnkreuzfloskeln WHERE Floskel_ID IN (%1)").arg(in),
                     werte) ||
        !m_c.execute(QStringLiteral("DELETE FROM K_Ankreuzfloskeln WHERE ID IN (%1)").arg(in), werte) ||
        !t.commit())
        return akFehler(fehler, m_c.lastErrorText());
    return true;
}

bool TAnkreuzFloskelnLogik::Export(const QString &datei, QString *fehler)
{
    if (QFileInfo(datei).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        return akFehler(fehler,
                        QStringLiteral("Das alte Excel-Format .xls wird nicht geschrieben. Bitte wählen Sie "
                                       ".xlsx."));
    QHash<qint64, QString> kuerzel;
    for (const TAnkreuzFach &f : Faecher())
        kuerzel.insert(f.ID, f.FachKrz);
    db::ResultSet rs;
    if (!m_c.select(
            QStringLiteral("SELECT Fach_ID, Sortierung, Jahrgang, FloskelText, Abschnitt, Gliederung, istASV "
                           "FROM K_Ankreuzfloskeln ORDER BY Jahrgang, Fach_ID, Sortierung"),
            rs))
        return akFehler(fehler, m_c.lastErrorText());
    SpreadsheetWorkbook wb;
    const char *titel[] = {"Jahrgang", "Fach", "Floskeltext", "Sortierung", "Halbjahr", "Gliederung"};
    for (int c = 0; c < 6; ++c)
        wb.writeText(0, 0, c, QString::fromLatin1(titel[c]));
    int row = 1;
    for (const QVariantList &z : rs.rows) {
        // Fach_ID NULL with istASV 1 becomes -1 and is written as "ASV"; with 0 or NULL it becomes
        // -2 and is written as "SONST".
        const qint64 key = !z[0].isNull() ? z[0].toLongLong() : (z[6].toInt() == 1 ? -1 : -2);
        if (!kuerzel.contains(key))
            continue; // a subject the list lacks, or the free section without a name
        wb.writeText(0, row, 0, z[2].toString());
        wb.writeText(0, row, 1, kuerzel.value(key));
        wb.writeText(0, row, 2, z[3].toString());
        wb.writeInteger(0, row, 3, z[1].toLongLong());
        wb.writeInteger(0, row, 4, z[4].toLongLong());
        if (!z[5].isNull() && !z[5].toString().isEmpty())
            wb.writeText(0, row, 5, z[5].toString());
        ++row;
    }
    QString f;
    return wb.saveXlsx(datei, &f) || akFehler(fehler, f);
}

TAnkreuzImportBericht TAnkreuzFloskelnLogik::Import(const QString &datei)
{
    TAnkreuzImportBericht b;
    SpreadsheetWorkbook wb;
    if (!wb.load(datei, &b.fehler)) {
        if (b.fehler.isEmpty())
            b.fehler = QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(datei);
        return b;
    }
    QHash<QString, qint64> faecher;
    for (const TAnkreuzFach &f : Faecher())
        if (f.ID > 0)
            faecher.insert(f.FachKrz, f.ID);
    const QString sonst = BezeichnungSONST();
    AkTransaktion t(m_c);
    const QString insert =
        QStringLiteral("INSERT INTO K_Ankreuzfloskeln (Jahrgang, Fach_ID, FloskelText, Sortierung, "
                       "Abschnitt, Aktiv, Gliederung, istASV) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // Row 0 holds the titles. The first row lacking grade, subject or text ends the import, so
    // rows behind a gap are not read. Messages use row + 1, the number a spreadsheet shows: index
    // 1 is "Zeile 2".
    for (int row = 1;; ++row) {
        const QString a = akZelle(wb, row, 0).trimmed(), fach = akZelle(wb, row, 1).trimmed(),
                      text = akZelle(wb, row, 2);
        if (a.isEmpty() || fach.isEmpty() || text.isEmpty())
            break;
        const QString jahrgang = TFloskeln::JahrgangNormal(a);
        bool ok = false;
        int sortierung = akZelle(wb, row, 3).toInt(&ok);
        if (!ok)
            sortierung = 1;
        int abschnitt = akZelle(wb, row, 4).toInt(&ok);
        if (!ok)
            abschnitt = 0;
        const QString gl = akZelle(wb, row, 5).trimmed();
        const QVariant gliederung = m_sf == sfG || gl.isEmpty() ? QVariant() : QVariant(gl);
        const bool asv = fach.compare(QLatin1String("ASV"), Qt::CaseInsensitive) == 0;
        // The section's own name works as well as "SONST": with the name "Projekte" set, a cell
        // "projekte" leads to Fach_ID NULL and istASV 0.
        const bool allgemein = asv || fach.compare(QLatin1String("SONST"), Qt::CaseInsensitive) == 0 ||
                               (!sonst.isEmpty() && fach.compare(sonst, Qt::CaseInsensitive) == 0);
        QVariant fachId;
        qint64 vorhanden = 0;
        if (allgemein) {
            // Grade, subject and text decide what counts as present; branch, half-year and sort
            // value do not. Rows inserted earlier in this run are visible to the query, so a line
            // repeated in the sheet is caught too.
            vorhanden =
                m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM K_Ankreuzfloskeln WHERE Jahrgang = ? AND "
                                          "Fach_ID IS NULL AND istASV = ? AND FloskelText = ?"),
                           {jahrgang, asv ? 1 : 0, text})
                    .toLongLong();
        } else {
            if (!faecher.contains(fach)) {
                b.uebersprungen << QStringLiteral("Zeile %1: unbekanntes Fach \"%2\"").arg(row + 1).arg(fach);
                continue;
            }
            fachId = faecher.value(fach);
            vorhanden =
                m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM K_Ankreuzfloskeln WHERE Jahrgang = ? AND "
                                          "Fach_ID = ? AND FloskelText = ?"),
                           {jahrgang, fachId, text})
                    .toLongLong();
        }
        if (vorhanden > 0) {
            b.uebersprungen << QStringLiteral("Zeile %1: schon vorhanden").arg(row + 1);
            continue;
        }
        if (!m_c.execute(insert, {jahrgang, fachId, text, sortierung, abschnitt, QStringLiteral("+"),
                                  gliederung, allgemein ? (asv ? 1 : 0) : 0})) {
            // A fresh report replaces b, because its count and skipped lines describe a run that
            // is being undone.
            TAnkreuzImportBericht f;
            f.fehler = QStringLiteral("Fehler in Zeile %1, es wurde nichts importiert: %2")
                           .arg(row + 1)
                           .arg(m_c.lastErrorText());
            return f;
        }
        ++b.neu;
    }
    if (!t.commit()) {
        b.fehler = m_c.lastErrorText();
        return b;
    }
    // Set after the commit alone; neu is counted before that, so callers test ok first.
    b.ok = true;
    return b;
}
