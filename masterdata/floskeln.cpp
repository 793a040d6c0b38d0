/*
 * Manages text phrases in the table Floskeln and their groups in Floskelgruppen; a phrase is
 * addressed by its code together with its group. Bedingung turns a filter into SQL with bound
 * values, and that one condition drives listing, counting, deleting and export alike. Both imports
 * parse their file into numbered phrases and hand them to importieren, which checks and writes
 * them in one transaction. Export picks the text or workbook writer by file suffix, and both get
 * their rows from Lesen. Imports and exports answer with a TFloskelBericht, whose zeilen makes the
 * text for the user.
 */
#include "masterdata/floskeln.h"

#include <QFileInfo>
#include <QSet>
#include <optional>

#include "core/db/connection.h"
#include "core/db/sqlutils.h"
#include "core/util/ansitextfile.h"
#include "ui/spreadsheet.h"

namespace {

// The group that importieren gives to a line without one. It must exist in Floskelgruppen like any
// other group, or the line is skipped as unknown.
const QString &flAlle()
{
    static const QString t = QStringLiteral("ALLG");
    return t;
}

// A bound value: empty text is NULL.
QVariant flWert(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// The counterpart of flWert: NULL is read back as empty text, so the rest of the code tests for
// empty only.
QString flText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The text of a spreadsheet cell as typed: numbers without a decimal part as integers.
QString flZelle(const SpreadsheetWorkbook &wb, int row, int col)
{
    // Reads the first sheet. A cell that is not there counts as empty, which lets TabellenImport
    // read past the last row and find its end.
    const SpreadsheetWorkbook::Cell *c = wb.cell(0, row, col);
    if (!c)
        return QString();
    switch (c->kind) {
    case SpreadsheetWorkbook::Empty:
        return QString();
    case SpreadsheetWorkbook::Integer:
        return QString::number(c->value.toLongLong());
    case SpreadsheetWorkbook::Number: {
        const double d = c->value.toDouble();
        // A cell holding 5.0 gives "5", which the normalising functions can turn into "05"; 2.5
        // stays "2.5".
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    default:
        return wb.displayText(0, row, col);
    }
}

// A transaction of its own unless the caller (a command of the command-line program) runs one.
class FlTransaktion
{
public:
    explicit FlTransaktion(db::Connection &c)
    {
        // When the caller already has a transaction, m_t stays empty: commit then reports success
        // without committing, and leaving early undoes nothing. Both are then the caller's task.
        if (!c.inTransaction())
            m_t.emplace(c);
    }
    bool commit() { return !m_t || m_t->commit(); }

private:
    std::optional<db::Transaction> m_t;
};

} // namespace

QStringList TFloskelBericht::zeilen() const
{
    QStringList z;
    // A failed report shows its error alone; counts are not printed beside it.
    if (!ok) {
        z << fehler;
        return z;
    }
    // The second half prints the line even for 0 when there are no import figures, so an export
    // without matching phrases still gets an answer.
    if (geschrieben > 0 || (neu == 0 && ueberschrieben == 0 && uebersprungen.isEmpty()))
        z << QStringLiteral("Geschriebene Floskeln: %1").arg(geschrieben);
    if (utf8)
        z << QStringLiteral(
            "Die Datei enthält Zeichen außerhalb von Windows-1252 und wurde als UTF-8 geschrieben.");
    // The import part. The heading gives the number of skipped lines, and the reasons collected in
    // uebersprungen follow one by one.
    if (neu > 0 || ueberschrieben > 0 || !uebersprungen.isEmpty()) {
        z << QStringLiteral("Neue Floskeln: %1").arg(neu);
        if (ueberschrieben > 0)
            z << QStringLiteral("Überschriebene Floskeln: %1").arg(ueberschrieben);
        z << QStringLiteral("Übersprungene Zeilen: %1").arg(uebersprungen.size());
        z << uebersprungen;
    }
    return z;
}

// ---------------------------------------------------------------- groups

QList<QPair<QString, QString>> TFloskeln::Hauptgruppen(TSchulForm sf)
{
    QList<QPair<QString, QString>> l{
        {QStringLiteral("ALLG"), QStringLiteral("Allgemein")},
        {QStringLiteral("ASV"), QStringLiteral("Arbeits- und Sozialverhalten")},
        {QStringLiteral("AUE"), QStringLiteral("Außerunterrichtliches Engagement")},
        {QStringLiteral("ZB"), QStringLiteral("Zeugnisbemerkung")},
        {QStringLiteral("VERM"), QStringLiteral("Vermerke")},
        {QStringLiteral("LELS"), QStringLiteral("Lernentwicklung (allgemein)")},
        {QStringLiteral("FACH"), QStringLiteral("Lernentwicklung (fachbezogen)")},
        {QStringLiteral("FÖRD"), QStringLiteral("Fördermaßnahmen")},
        {QStringLiteral("VERS"), QStringLiteral("Bemerkung zur Versetzung")},
        {QStringLiteral("FSP"), QStringLiteral("Bemerkung zum Förderschwerpunkt")}};
    // Only sfG has this main group; StandardgruppenAnlegen applies the same rule and must be
    // changed with it.
    if (sf == sfG)
        l << qMakePair(QStringLiteral("ÜG45"), QStringLiteral("Übergangsempfehlung"));
    return l;
}

int TFloskeln::StandardgruppenAnlegen(TSchulForm sf)
{
    // Plain UTF-8 literals, converted with fromUtf8 when bound; a Latin-1 conversion would spoil
    // the umlauts in codes such as "FÖRD".
    struct G
    {
        const char *kuerzel, *bezeichnung, *haupt;
    };
    // Inserted only into an empty table, so a school that has removed some of these groups does
    // not get them back.
    static const G standard[] = {{"ALLG", "Allgemeine Floskeln", "ALLG"},
                                 {"ASV", "Floskeln für Arbeits- und Sozialverhalten", "ASV"},
                                 {"AUE", "Floskeln für außerunterrichtliches Engagement", "AUE"},
                                 {"ZB", "Floskeln für Zeugnisbemerkungen", "ZB"},
                                 {"FACH", "Fachbezogene Floskeln", "FACH"},
                                 {"VERM", "Floskeln für Vermerke", "VERM"},
                                 {"FÖRD", "Floskeln für Fördermaßnahmen", "FÖRD"}};
    // Checked one by one on every call, also when the table already has groups.
    static const G dazu[] = {{"ÜG45", "Übergangsempfehlung", "ÜG45"},
                             {"VERS", "Bemerkung zur Versetzung", "VERS"},
                             {"FSP", "Bemerkung zum Förderschwerpunkt", "FSP"}};
    FlTransaktion t(m_c);
    const QString insert =
        QStringLiteral("INSERT INTO Floskelgruppen (Kuerzel, Bezeichnung, Hauptgruppe) VALUES (?, ?, ?)");
    // Counts the inserted groups. An empty table gets 7 + 3 = 10 at sfG and 9 at other forms; a
    // repeated call with the groups still there returns 0.
    int n = 0;
    auto anlegen = [&](const G &g) {
        if (!m_c.execute(insert, {QString::fromUtf8(g.kuerzel), QString::fromUtf8(g.bezeichnung),
                                  QString::fromUtf8(g.haupt)}))
            return false;
        ++n;
        return true;
    };
    const QVariant anzahl = m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM Floskelgruppen"));
    // Separates a failed query from a count of 0, which would otherwise start the inserts below.
    if (!anzahl.isValid())
        return -1;
    if (anzahl.toInt() == 0)
        for (const G &g : standard)
            if (!anlegen(g))
                return -1;
    for (const G &g : dazu) {
        // The QByteArray on the right makes this compare the characters; two plain char pointers
        // would compare addresses.
        if (g.kuerzel == QByteArrayLiteral("ÜG45") && sf != sfG)
            continue;
        // Asks for the main group, not the code: a group of the school's own that already covers
        // it is enough, whatever its code.
        if (m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM Floskelgruppen WHERE Hauptgruppe = ?"),
                       {QString::fromUtf8(g.haupt)})
                .toInt() > 0)
            continue;
        // A group of that code with another main group keeps its code; the added one is not made.
        if (m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM Floskelgruppen WHERE Kuerzel = ?"),
                       {QString::fromUtf8(g.kuerzel)})
                .toInt() > 0)
            continue;
        if (!anlegen(g))
            return -1;
    }
    // The count is returned only after a successful commit; -1 stands for failure, as in the
    // earlier exits.
    return t.commit() ? n : -1;
}

QList<TFloskelGruppe> TFloskeln::Gruppen()
{
    // A failed query looks the same as an empty table here: the list is empty in both cases.
    QList<TFloskelGruppe> l;
    db::ResultSet rs;
    if (m_c.select(
            QStringLiteral("SELECT Kuerzel, Bezeichnung, Hauptgruppe FROM Floskelgruppen ORDER BY Kuerzel"),
            rs))
        for (const QVariantList &z : rs.rows)
            l << TFloskelGruppe{flText(z[0]), flText(z[1]), flText(z[2])};
    return l;
}

QString TFloskeln::Hauptgruppe(const QString &gruppe)
{
    return flText(
        m_c.scalar(QStringLiteral("SELECT Hauptgruppe FROM Floskelgruppen WHERE Kuerzel = ?"), {gruppe}));
}

QStringList TFloskeln::gruppenKuerzel()
{
    // Read once by importieren to check the group of each line.
    QStringList l;
    for (const TFloskelGruppe &g : Gruppen())
        l << g.Kuerzel;
    return l;
}

// ---------------------------------------------------------------- filter and codes

TFloskelBedingung TFloskeln::Bedingung(const TFloskelFilter &f)
{
    // Conditions and values are added in pairs, so the n-th "?" belongs to the n-th entry of
    // werte. Group "FACH" with subject "M" and level "05" gives "FloskelGruppe = ? AND Floskelfach
    // = ? AND Floskelniveau = ?" with these three values in that order.
    TFloskelBedingung b;
    QStringList teile;
    if (!f.Gruppe.isEmpty()) {
        teile << QStringLiteral("FloskelGruppe = ?");
        b.werte << f.Gruppe;
    }
    // The subject counts only together with the group "FACH"; for another group, or none, it is
    // ignored.
    if (f.Gruppe == QLatin1String("FACH") && !f.Fach.isEmpty()) {
        teile << QStringLiteral("Floskelfach = ?");
        b.werte << f.Fach;
    }
    if (!f.Niveau.isEmpty()) {
        teile << QStringLiteral("Floskelniveau = ?");
        b.werte << f.Niveau;
    }
    if (!f.Jahrgang.isEmpty()) {
        teile << QStringLiteral("Floskeljahrgang = ?");
        b.werte << f.Jahrgang;
    }
    b.sql = teile.join(QStringLiteral(" AND "));
    return b;
}

// Returns text only; whoever runs it must bind b.werte. Without conditions WHERE is left out, as
// it is in Anzahl, Loeschen and Lesen.
QString TFloskeln::AbfrageSql(const TFloskelBedingung &b)
{
    // The columns in the grid's order.
    return QStringLiteral(
               "SELECT FloskelGruppe, Kuerzel, Floskelfach, Floskeljahrgang, Floskeltext, Floskelniveau "
               "FROM Floskeln") +
           (b.leer() ? QString() : QStringLiteral(" WHERE ") + b.sql) + QStringLiteral(" ORDER BY Kuerzel");
}

QString TFloskeln::KuerzelPrefix(const QString &gruppe, const QString &fach)
{
    // Group "ZB" gives "#ZB-"; group "FACH" with subject "M" gives "#FACH-M-". The closing hyphen
    // keeps subject "M" apart from "MU".
    return fach.isEmpty() ? QStringLiteral("#%1-").arg(gruppe) : QStringLiteral("#%1-%2-").arg(gruppe, fach);
}

QString TFloskeln::NaechstesKuerzel(const QString &gruppe, const QString &fach)
{
    // Finds the highest number in use and adds one: "#FACH-M-01" and "#FACH-M-07" lead to
    // "#FACH-M-08". Gaps are not filled, and without a numbered code it starts at 01.
    const QString prefix = KuerzelPrefix(gruppe, fach);
    db::ResultSet rs;
    // LIKE narrows the rows; the prefix itself is compared here, so "%" or "_" in a code do no harm.
    m_c.select(QStringLiteral("SELECT Kuerzel FROM Floskeln WHERE Kuerzel LIKE ?"), rs,
               {prefix + QLatin1Char('%')});
    qint64 hoechste = 0;
    for (const QVariantList &z : rs.rows) {
        const QString k = flText(z.value(0));
        if (!k.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        // The whole rest must be a number. With the prefix "#FACH-" the code "#FACH-M-03" leaves
        // "M-03" and is ignored, so codes with a subject do not raise the count of those without.
        const qint64 n = k.mid(prefix.size()).toLongLong(&ok);
        if (ok && n > hoechste)
            hoechste = n;
    }
    // Two digits are the least, not the most: 99 is followed by 100.
    return prefix + QStringLiteral("%1").arg(hoechste + 1, 2, 10, QLatin1Char('0'));
}

// Empty text gives an invalid QVariant, which is bound as NULL and which Zuweisen takes as nothing
// to do. "5" becomes "05", while "0" and "10" stay as they are. The length is not checked here;
// Zuweisen and importieren do that.
QVariant TFloskeln::NiveauNormal(const QString &niveau)
{
    const QString n = niveau.trimmed();
    if (n.isEmpty())
        return QVariant();
    if (n.size() == 1 && n[0] >= QLatin1Char('1') && n[0] <= QLatin1Char('9'))
        return QString(QLatin1Char('0') + n);
    return n;
}

QString TFloskeln::JahrgangNormal(const QString &jahrgang)
{
    const QString j = jahrgang.trimmed();
    // "E1" and "E2" become "01" and "02", compared with case; "5" becomes "05". Other text comes
    // back trimmed, and empty text stays an empty string.
    if (j == QLatin1String("E1"))
        return QStringLiteral("01");
    if (j == QLatin1String("E2"))
        return QStringLiteral("02");
    if (j.size() == 1 && j[0] >= QLatin1Char('1') && j[0] <= QLatin1Char('9'))
        return QLatin1Char('0') + j;
    return j;
}

bool TFloskeln::VorDemSpeichern(TFloskel &fl, QString *meldung)
{
    // Makes a code only when none was entered; an entered one is left as typed. The phrase is
    // changed in place, so the caller has to save fl after this call, not a copy taken earlier.
    if (fl.Kuerzel.trimmed().isEmpty()) {
        // The subject is part of the code in group "FACH", so without one no code can be formed
        // and saving is refused.
        if (fl.Gruppe == QLatin1String("FACH") && fl.Fach.trimmed().isEmpty()) {
            if (meldung)
                *meldung = QStringLiteral("Bitte wählen Sie ein Fach aus");
            return false;
        }
        fl.Kuerzel = NaechstesKuerzel(fl.Gruppe, fl.Fach.trimmed());
    }
    // Levels are stored in the two-digit form, because the filter compares them for equality: a
    // stored "5" would not be found under "05".
    fl.Niveau = NiveauNormal(fl.Niveau).toString();
    return true;
}

// ---------------------------------------------------------------- commands on many phrases

bool TFloskeln::Zuweisen(TFloskelSpalte spalte, const QString &wert,
                         const QList<QPair<QString, QString>> &floskeln, QString *fehler)
{
    // Sets the optional message and returns false, so an error exit is a single return.
    auto fail = [&](const QString &why) {
        if (fehler)
            *fehler = why;
        return false;
    };
    QVariant neu = wert.trimmed().isEmpty() ? QVariant() : QVariant(wert.trimmed());
    // A column name cannot be bound as a value. It is put into the SQL text below, which is why it
    // comes from fixed literals and not from the caller.
    const char *name = "FloskelGruppe";
    switch (spalte) {
    case TFloskelSpalte::Gruppe:
        name = "FloskelGruppe";
        break;
    case TFloskelSpalte::Fach:
        name = "Floskelfach";
        break;
    case TFloskelSpalte::Jahrgang:
        name = "Floskeljahrgang";
        break;
    case TFloskelSpalte::Niveau:
        name = "Floskelniveau";
        neu = NiveauNormal(wert);
        // Measured after normalising, so "5" counts as the two characters "05".
        if (neu.toString().size() > 2)
            return fail(QStringLiteral("Das Niveau darf höchstens zwei Zeichen lang sein."));
        break;
    }
    // False with an empty message means that nothing was done; false with a text means an error.
    // Callers need both to tell the two apart.
    if (!neu.isValid())
        return fail(QString()); // cancel or empty: nothing changes
    // One transaction for the whole selection: when a phrase fails, the ones changed before it go
    // back too.
    FlTransaktion t(m_c);
    const QString sql = QStringLiteral("UPDATE Floskeln SET %1 = ? WHERE Kuerzel = ? AND FloskelGruppe = ?")
                            .arg(QLatin1String(name));
    // Code and group together pick the row, because the same code may stand in several groups. The
    // group is the present one, also when the group itself is being changed.
    for (const auto &[kuerzel, gruppe] : floskeln)
        if (!m_c.execute(sql, {neu, kuerzel, gruppe}))
            return fail(QStringLiteral("Die Floskel %1 (%2) konnte nicht geändert werden: %3")
                            .arg(kuerzel, gruppe, m_c.lastErrorText()));
    if (!t.commit())
        return fail(m_c.lastErrorText());
    return true;
}

// Uses the same WHERE as Loeschen, so it can tell beforehand how many phrases a delete with this
// condition would hit.
int TFloskeln::Anzahl(const TFloskelBedingung &b)
{
    return m_c
        .scalar(QStringLiteral("SELECT COUNT(*) FROM Floskeln") +
                    (b.leer() ? QString() : QStringLiteral(" WHERE ") + b.sql),
                b.werte)
        .toInt();
}

int TFloskeln::Loeschen(const TFloskelBedingung &b, QString *fehler)
{
    // An empty condition deletes the whole table content, so callers must make sure that this is
    // wanted.
    FlTransaktion t(m_c);
    qint64 n = 0;
    // The commit runs only when the delete succeeded. The return value is the number of deleted
    // rows; 0 means that nothing matched, -1 that it failed.
    if (!m_c.execute(QStringLiteral("DELETE FROM Floskeln") +
                         (b.leer() ? QString() : QStringLiteral(" WHERE ") + b.sql),
                     b.werte, &n) ||
        !t.commit()) {
        if (fehler)
            *fehler = m_c.lastErrorText();
        return -1;
    }
    return int(n);
}

QList<TFloskel> TFloskeln::Lesen(const TFloskelBedingung &b)
{
    QList<TFloskel> l;
    db::ResultSet rs;
    // The column order must match the member order of TFloskel, which is filled by position below;
    // it differs from the order in AbfrageSql.
    if (m_c.select(QStringLiteral("SELECT Kuerzel, Floskeltext, FloskelGruppe, Floskelfach, Floskelniveau, "
                                  "Floskeljahrgang FROM Floskeln") +
                       (b.leer() ? QString() : QStringLiteral(" WHERE ") + b.sql) +
                       QStringLiteral(" ORDER BY Kuerzel"),
                   rs, b.werte))
        for (const QVariantList &z : rs.rows)
            l << TFloskel{flText(z[0]), flText(z[1]), flText(z[2]), flText(z[3]), flText(z[4]), flText(z[5])};
    return l;
}

bool TFloskeln::Existiert(const QString &kuerzel, const QString &gruppe)
{
    // Looks for the pair: the same code in another group does not count.
    return m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM Floskeln WHERE Kuerzel = ? AND FloskelGruppe = ?"),
                      {kuerzel, gruppe})
               .toInt() > 0;
}

// ---------------------------------------------------------------- import

TFloskelBericht TFloskeln::TextImport(const QString &datei)
{
    TFloskelBericht b;
    QStringList zeilen;
    // The reader fills b.fehler, and the report goes back without ok being set, so the caller sees
    // a failed import.
    if (!util::AnsiTextFile::read(datei, zeilen, &b.fehler))
        return b;
    QList<QPair<int, TFloskel>> liste;
    for (int i = 0; i < zeilen.size(); ++i) {
        const QString &zeile = zeilen[i];
        if (zeile.trimmed().isEmpty())
            continue;
        // Splits at the first "=", so the phrase text may contain more of them. A line without "="
        // and one starting with it both lack a code.
        const int gleich = int(zeile.indexOf(QLatin1Char('=')));
        const QString kuerzel = gleich < 0 ? QString() : zeile.left(gleich);
        if (kuerzel.isEmpty()) {
            b.uebersprungen << QStringLiteral("Zeile %1: kein Kürzel").arg(i + 1);
            continue;
        }
        // Order after the code: text, group, subject, level, year. value() gives empty text for
        // missing fields, so "#ZB-01=Gute Arbeit;ZB" is a complete line.
        const QStringList felder = zeile.mid(gleich + 1).split(QLatin1Char(';'));
        TFloskel fl;
        fl.Kuerzel = kuerzel;
        fl.Text = felder.value(0);
        fl.Gruppe = felder.value(1);
        fl.Fach = felder.value(2);
        fl.Niveau = felder.value(3);
        fl.Jahrgang = felder.value(4);
        if (fl.Text.isEmpty()) {
            b.uebersprungen << QStringLiteral("Zeile %1: kein Floskeltext").arg(i + 1);
            continue;
        }
        // Carries the line number as an editor counts it, since skipped lines would otherwise
        // shift the numbers in later messages.
        liste << qMakePair(i + 1, fl);
    }
    // The text form does not overwrite existing phrases and makes no codes; the two flags say so.
    TFloskelBericht e = importieren(liste, false, false);
    // Puts the lines refused while parsing before those refused while writing.
    e.uebersprungen = b.uebersprungen + e.uebersprungen;
    return e;
}

TFloskelBericht TFloskeln::TabellenImport(const QString &datei, bool ueberschreiben)
{
    TFloskelBericht b;
    SpreadsheetWorkbook wb;
    QString fehler;
    // Uses the loader's own message and falls back to a general one, so that a failed report is
    // not left without text.
    if (!wb.load(datei, &fehler)) {
        b.fehler =
            fehler.isEmpty() ? QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(datei) : fehler;
        return b;
    }
    QList<QPair<int, TFloskel>> liste;
    // Starts below the heading row. The loop has no upper limit and ends at the first row where
    // text and group are both empty; a code alone does not keep it going, and rows after such a
    // gap are not read.
    for (int row = 1;; ++row) {
        TFloskel fl;
        fl.Kuerzel = flZelle(wb, row, 0).trimmed();
        fl.Text = flZelle(wb, row, 1);
        fl.Gruppe = flZelle(wb, row, 2);
        if (fl.Text.isEmpty() && fl.Gruppe.isEmpty())
            break;
        fl.Fach = flZelle(wb, row, 3).trimmed();
        fl.Niveau = flZelle(wb, row, 4);
        fl.Jahrgang = JahrgangNormal(flZelle(wb, row, 5));
        liste << qMakePair(row + 1, fl);
    }
    return importieren(liste, true, ueberschreiben);
}

TFloskelBericht TFloskeln::importieren(const QList<QPair<int, TFloskel>> &zeilen, bool tabelle,
                                       bool ueberschreiben)
{
    // Returns a report with ok set only after the commit. Lines with unusable content are skipped
    // with a reason, while a database error ends the whole import.
    TFloskelBericht b;
    const QStringList gruppen = gruppenKuerzel();
    FlTransaktion t(m_c);
    db::StatementCache cache(m_c); // the per-line statements are prepared once
    // The phrases there are, read once; keys compare as the database does.
    auto schluessel = [this](const QString &kuerzel, const QString &gruppe) {
        // The separator keeps different pairs apart: without it, code "A" with group "BC" would
        // equal code "AB" with group "C".
        return SqlVergleichsText(m_c.kind(), kuerzel) + QChar(0x1f) + SqlVergleichsText(m_c.kind(), gruppe);
    };
    // Also takes in the phrases written by this run, so a code repeated within the file is treated
    // as existing the second time.
    QSet<QString> vorhanden;
    {
        db::ResultSet rs;
        if (!m_c.select(
                QStringLiteral("SELECT Kuerzel, FloskelGruppe FROM Floskeln WHERE Kuerzel IS NOT NULL "
                               "AND FloskelGruppe IS NOT NULL"),
                rs)) {
            b.fehler = QStringLiteral("Es wurde nichts importiert: %1").arg(m_c.lastErrorText());
            return b;
        }
        for (const QVariantList &r : std::as_const(rs.rows))
            vorhanden.insert(schluessel(r.at(0).toString(), r.at(1).toString()));
    }
    // The starting point for generated codes, not a guarantee that the next number is free;
    // codeFrei decides that.
    int anzahl = m_c.scalar(QStringLiteral("SELECT COUNT(Kuerzel) FROM Floskeln")).toInt();
    const QString insert =
        QStringLiteral("INSERT INTO Floskeln (Kuerzel, Floskeltext, FloskelGruppe, Floskelfach, "
                       "Floskelniveau, Floskeljahrgang) VALUES (?, ?, ?, ?, ?, ?)");
    const QString update =
        QStringLiteral("UPDATE Floskeln SET Floskeltext = ?, Floskelfach = ?, Floskelniveau = ?, "
                       "Floskeljahrgang = ? WHERE Kuerzel = ? AND FloskelGruppe = ?");
    // Asks the database on the same connection, so codes inserted earlier in this run count as
    // used. The group does not matter here: a generated code must be new in the whole table.
    auto codeFrei = [&](const QString &k) {
        return m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM Floskeln WHERE Kuerzel = ?"), {k}).toInt() ==
               0;
    };
    for (const auto &[nr, roh] : zeilen) {
        TFloskel fl = roh;
        // Cuts to four characters after trimming, so " allgemein" becomes "ALLG". The existence
        // test must come after this, as it compares the shortened form.
        fl.Gruppe = fl.Gruppe.trimmed().left(4).toUpper();
        if (fl.Gruppe.isEmpty())
            fl.Gruppe = flAlle();
        if (!gruppen.contains(fl.Gruppe)) {
            b.uebersprungen << QStringLiteral("Zeile %1: unbekannte Gruppe \"%2\"").arg(nr).arg(fl.Gruppe);
            continue;
        }
        // Longer subjects are cut without a message, unlike level, year and code, which cause the
        // line to be skipped.
        fl.Fach = fl.Fach.left(20);
        const QVariant niveau = NiveauNormal(fl.Niveau);
        if (niveau.toString().size() > 2 || fl.Jahrgang.trimmed().size() > 2) {
            b.uebersprungen
                << QStringLiteral("Zeile %1: Niveau oder Jahrgang länger als zwei Zeichen").arg(nr);
            continue;
        }
        if (fl.Kuerzel.isEmpty() && tabelle) {
            // A generated code from the count, moved on until it is not in use.
            int n = anzahl + 1;
            // With 41 codes present the first try is "#0042", then "#0043" and so on until one is
            // free. The number has at least four digits.
            do
                fl.Kuerzel = QStringLiteral("#%1").arg(n++, 4, 10, QLatin1Char('0'));
            while (!codeFrei(fl.Kuerzel));
        }
        if (fl.Kuerzel.size() > 10) {
            b.uebersprungen
                << QStringLiteral("Zeile %1: Kürzel \"%2\" länger als zehn Zeichen").arg(nr).arg(fl.Kuerzel);
            continue;
        }
        // In the order of the insert. The update below takes positions 3 and 5 from here, so a
        // change of order must be made there too.
        const QVariantList werte{fl.Kuerzel,      fl.Text, fl.Gruppe,
                                 flWert(fl.Fach), niveau,  flWert(fl.Jahrgang.trimmed())};
        bool ok = true;
        const QString schl = schluessel(fl.Kuerzel, fl.Gruppe);
        if (vorhanden.contains(schl)) {
            // Overwriting needs both a workbook import and the caller's consent; otherwise the
            // existing phrase stays and the line is listed.
            if (!tabelle || !ueberschreiben) {
                b.uebersprungen << QStringLiteral("Zeile %1: Floskel %2 (%3) ist schon vorhanden")
                                       .arg(nr)
                                       .arg(fl.Kuerzel, fl.Gruppe);
                continue;
            }
            // Code and group are the search key and stay unchanged; the other four columns are
            // replaced, with empty ones set to NULL.
            ok = m_c.execute(update, {fl.Text, werte[3], niveau, werte[5], fl.Kuerzel, fl.Gruppe});
            b.ueberschrieben += ok ? 1 : 0;
        } else {
            ok = m_c.execute(insert, werte);
            b.neu += ok ? 1 : 0;
            vorhanden.insert(schl);
        }
        if (!ok) {
            // A fresh report, so that counts of rows that are taken back do not reach the user.
            TFloskelBericht f;
            f.fehler = QStringLiteral("Fehler in Zeile %1, es wurde nichts importiert: %2")
                           .arg(nr)
                           .arg(m_c.lastErrorText());
            return f; // the transaction rolls back
        }
        // Also rises for overwritten lines, which just makes the next generated code start higher.
        ++anzahl;
    }
    if (!t.commit()) {
        TFloskelBericht f;
        f.fehler =
            QStringLiteral("Der Import konnte nicht abgeschlossen werden: %1").arg(m_c.lastErrorText());
        return f;
    }
    b.ok = true;
    return b;
}

// ---------------------------------------------------------------- export

TFloskelBericht TFloskeln::Export(const QString &datei, const TFloskelBedingung &b)
{
    // Compared in lower case, so "Liste.TXT" is written as text. Another suffix gives an error
    // before a file is touched.
    const QString endung = QFileInfo(datei).suffix().toLower();
    if (endung == QLatin1String("txt"))
        return TextExport(datei, b);
    if (endung == QLatin1String("xlsx"))
        return TabellenExport(datei, b);
    TFloskelBericht e;
    e.fehler =
        endung == QLatin1String("xls")
            ? QStringLiteral("Das alte Excel-Format .xls wird nicht geschrieben. Bitte wählen Sie .xlsx.")
            : QStringLiteral("Unbekanntes Dateiformat: bitte .xlsx oder .txt wählen.");
    return e;
}

TFloskelBericht TFloskeln::TextExport(const QString &datei, const TFloskelBedingung &b)
{
    TFloskelBericht e;
    QStringList zeilen;
    // Takes a copy of each phrase because the text is changed for the file; the database keeps the
    // original.
    for (TFloskel fl : Lesen(b)) {
        // Phrases whose code does not start with "#" are left out, so geschrieben can be lower
        // than Anzahl for the same condition.
        if (!fl.Kuerzel.startsWith(QLatin1Char('#')))
            continue;
        // An entry must fit on one line. The pair is replaced first; done the other way round, a
        // lone carriage return would stay in the text.
        fl.Text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        fl.Text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The semicolon separates the fields, and TextImport would cut the phrase there. The
        // change stays after a round trip: "Gut; weiter so" comes back as "Gut, weiter so".
        fl.Text.replace(QLatin1Char(';'), QLatin1Char(','));
        // A single arg call with all values fills the markers in one pass, so a "%1" inside a
        // phrase is not taken for a marker.
        zeilen << QStringLiteral("%1=%2;%3;%4;%5;%6")
                      .arg(fl.Kuerzel, fl.Text, fl.Gruppe, fl.Fach, fl.Niveau, fl.Jahrgang);
    }
    // Windows-1252 as the Windows clients read it; a phrase it cannot hold makes the file UTF-8.
    e.utf8 = !util::canEncodeWindows1252(zeilen.join(QLatin1Char('\n')));
    QString fehler;
    if (!util::AnsiTextFile::write(
            datei, zeilen, e.utf8 ? util::TextEncoding::Utf8Bom : util::TextEncoding::Windows1252, &fehler)) {
        e.fehler = fehler.isEmpty()
                       ? QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(datei)
                       : fehler;
        return e;
    }
    e.geschrieben = int(zeilen.size());
    e.ok = true;
    return e;
}

TFloskelBericht TFloskeln::TabellenExport(const QString &datei, const TFloskelBedingung &b)
{
    TFloskelBericht e;
    SpreadsheetWorkbook wb;
    // The columns must stay in the order in which TabellenImport reads them by number; the titles
    // themselves are not checked there.
    const char *titel[] = {"Kürzel", "Floskeltext", "Gruppe", "Fach", "Niveau", "Jahrgang"};
    for (int c = 0; c < 6; ++c)
        wb.writeText(0, 0, c, QString::fromUtf8(titel[c]));
    int row = 1;
    // Writes every phrase of the condition with its text unchanged, unlike the text export, which
    // needs a "#" code and replaces characters.
    for (const TFloskel &fl : Lesen(b)) {
        const QString werte[] = {fl.Kuerzel, fl.Text, fl.Gruppe, fl.Fach, fl.Niveau, fl.Jahrgang};
        // Empty values leave the cell out, and flZelle reads a missing cell as empty text again.
        for (int c = 0; c < 6; ++c)
            if (!werte[c].isEmpty())
                wb.writeText(0, row, c, werte[c]);
        ++row;
    }
    QString fehler;
    if (!wb.saveXlsx(datei, &fehler)) {
        e.fehler = fehler.isEmpty()
                       ? QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(datei)
                       : fehler;
        return e;
    }
    // row points to the next free row and the heading takes row 0: three phrases end with row 4
    // and give 3.
    e.geschrieben = row - 1;
    e.ok = true;
    return e;
}
