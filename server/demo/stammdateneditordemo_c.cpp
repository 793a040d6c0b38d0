/*
 * Writes demo rows for the subject editors in three steps over one connection, and looks subjects
 * up by their abbreviation. The order matters: the first step sets BasisFach to "+" on the visible
 * subjects of a GY, GE or WB school, and the last step accepts a pair only if its first subject
 * carries that mark. The middle step depends on neither. A missing subject skips its row and the
 * rest goes on.
 */
#include "server/demo/stammdateneditordemo_c.h"

#include "server/demo/demowriter.h"

namespace ovrak::demo {

namespace {

class SubjectEditorWriter : public DemoWriter
{
public:
    explicit SubjectEditorWriter(db::Connection &c) : DemoWriter(c) {}

    void write()
    {
        upperSchoolSubjects();
        partialPerformanceKinds();
        combinations();
    }

private:
    // Gives the lowest ID if several subjects share the abbreviation, and 0 if there is none;
    // callers test for 0 before they use the result as a key.
    qint64 subject(const char *abbreviation)
    {
        const QList<QVariantList> r =
            rows(QStringLiteral("SELECT ID FROM EigeneSchule_Faecher WHERE FachKrz = ? ORDER BY ID"),
                 {QLatin1String(abbreviation)});
        return r.isEmpty() ? 0 : r.first().at(0).toLongLong();
    }

    // At a school with an upper level the subjects taught there are its upper-school subjects.
    void upperSchoolSubjects()
    {
        const QList<QVariantList> schule = rows(QStringLiteral("SELECT SchulformKrz FROM EigeneSchule"));
        const QString form = schule.isEmpty() ? QString() : schule.first().at(0).toString();
        if (form != QLatin1String("GY") && form != QLatin1String("GE") && form != QLatin1String("WB"))
            return;
        exec(QStringLiteral("UPDATE EigeneSchule_Faecher SET BasisFach = '+' WHERE Sichtbar = '+'"));
    }

    // Mathematics and English assess class tests in every course kind, oral work in basic courses
    // only; the kinds the editor offers for the rest stay free.
    void partialPerformanceKinds()
    {
        const QList<QVariantList> kinds =
            rows(QStringLiteral("SELECT ID FROM K_Einzelleistungen ORDER BY Sortierung, ID"));
        // The table below uses positions 0 and 1 of this list, so with fewer than two kinds there
        // is nothing to point at.
        if (kinds.size() < 2)
            return;
        const struct
        {
            const char *fach, *kursart;
            // A position in the sorted list of kinds, not an ID: 0 is the first kind by
            // Sortierung.
            int kind;
        } rowsToWrite[] = {{"M", "GK", 0}, {"M", "LK", 0}, {"M", "GK", 1}, {"E", "GK", 0}, {"E", "LK", 0}};
        for (const auto &r : rowsToWrite) {
            const qint64 fach = subject(r.fach);
            if (!fach)
                continue;
            const QVariant kind = kinds.at(r.kind).at(0);
            // Keeps the triple of subject, kind and course kind single when the row is already
            // there.
            if (m_c.scalar(QStringLiteral(
                               "SELECT COUNT(*) FROM EigeneSchule_FachTeilleistungen WHERE Fach_ID = ? "
                               "AND Teilleistung_ID = ? AND Kursart = ?"),
                           {fach, kind, QLatin1String(r.kursart)})
                    .toInt() > 0)
                continue;
            exec(QStringLiteral(
                     "INSERT INTO EigeneSchule_FachTeilleistungen (Fach_ID, Teilleistung_ID, Kursart) "
                     "VALUES (?, ?, ?)"),
                 {fach, kind, QLatin1String(r.kursart)});
        }
    }

    // Physics and chemistry not both as advanced courses; biology and chemistry taken together.
    void combinations()
    {
        const struct
        {
            const char *typ, *fach1, *kursart1, *fach2, *kursart2, *phase;
        } kombis[] = {{"-", "PH", "LK", "CH", "LK", "Q1Q4"}, {"+", "BI", "", "CH", "", "E1Q4"}};
        for (const auto &k : kombis) {
            const qint64 a = subject(k.fach1), b = subject(k.fach2);
            if (!a || !b)
                continue;
            // Only the first subject of the pair is checked for the mark; its SortierungS2 also
            // becomes the sort value of the new row.
            const QList<QVariantList> basis =
                rows(QStringLiteral(
                         "SELECT SortierungS2 FROM EigeneSchule_Faecher WHERE ID = ? AND BasisFach = '+'"),
                     {a});
            if (basis.isEmpty())
                continue;
            // The key the editor gives a pair: its mirror gets the same one.
            const bool first = a <= b;
            // The smaller ID goes first and takes its course kind along. With PH as 12 and CH as 7
            // the key is "-7-LK-12-LK"; with BI as 5 and CH as 7 and no course kinds it is
            // "+5--7-".
            const QString pk = QStringLiteral("%1%2-%3-%4-%5")
                                   .arg(QLatin1String(k.typ))
                                   .arg(first ? a : b)
                                   .arg(QLatin1String(first ? k.kursart1 : k.kursart2))
                                   .arg(first ? b : a)
                                   .arg(QLatin1String(first ? k.kursart2 : k.kursart1));
            // The columns keep the order of the table above; only the key is sorted by ID.
            exec(QStringLiteral(
                     "INSERT INTO NichtMoeglAbiFachKombi (Fach1_ID, Fach2_ID, Kursart1, Kursart2, Phase, "
                     "Typ, PK, Sortierung) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {a, b, QLatin1String(k.kursart1), QLatin1String(k.kursart2), QLatin1String(k.phase),
                  QLatin1String(k.typ), pk, basis.first().at(0)});
        }
    }
};

} // namespace

void writeSubjectEditorData(db::Connection &connection)
{
    SubjectEditorWriter(connection).write();
}

} // namespace ovrak::demo
