/*
 * Reads the visible rows of EigeneSchule_Jahrgaenge once, in the constructor, and answers
 * successor questions from that list in memory. One instance for the program is kept here and
 * replaced only for another connection, so later changes to the table show up after
 * JahrgangTesterFreigeben() and a new JahrgangTesterErzeugen(). NaechsterJahrgangID() hands its
 * branch to searchCode() through FGliederung and leaves the code it found in m_naechsterAsd, so a
 * call overwrites what the one before it left.
 */
#include "masterdata/jahrgangtester.h"

#include <QStringList>
#include <memory>

#include "core/db/connection.h"

namespace {

std::unique_ptr<TJahrgangTester> g_jahrgangTester;

} // namespace

TJahrgangTester *JahrgangTester()
{
    return g_jahrgangTester.get();
}

TJahrgangTester *JahrgangTesterErzeugen(db::Connection *connection, const QString &schulform)
{
    // Replacing the tester deletes the old one, so pointers handed out earlier must not be kept
    // across a change of connection.
    if (!g_jahrgangTester || g_jahrgangTester->Connection() != connection)
        g_jahrgangTester = std::make_unique<TJahrgangTester>(connection);
    g_jahrgangTester->Schulform = schulform;
    return g_jahrgangTester.get();
}

void JahrgangTesterFreigeben()
{
    g_jahrgangTester.reset();
}

// Made on demand by its users; the start module "uJahrgangVerwalter" (with the grade-level cache
// of the exports) frees what is left at the program end.

TJahrgangTester::TJahrgangTester(db::Connection *connection) : FCon(connection)
{
    // Without an open connection, or when the query fails, the list stays empty and
    // NaechsterJahrgangID() gives -1 for any ID.
    if (!FCon || !FCon->isOpen())
        return;
    db::ResultSet rs;
    if (!FCon->select(
            QStringLiteral("select ID, InternKrz, Folgejahrgang_ID, ASDJahrgang, SekStufe, SGL from "
                           "EigeneSchule_Jahrgaenge where Sichtbar=? order by Sortierung"),
            rs, {QStringLiteral("+")}))
        return;
    FJahrgaenge.reserve(rs.rows.size());
    for (const QVariantList &row : std::as_const(rs.rows)) {
        TJahrgangRec r;
        r.ID = row.at(0).toInt();
        r.InternKrz = row.at(1).toString();
        r.Folgejahrgang_ID = row.at(2).isNull() ? 0 : row.at(2).toInt();
        r.ASDJahrgang = row.at(3).toString();
        r.SekStufe = row.at(4).toString();
        r.Gliederung = row.at(5).toString();
        FJahrgaenge.append(r);
    }
}

TJahrgangTester::~TJahrgangTester() = default;

int TJahrgangTester::indexOfId(int id) const
{
    for (int i = 0; i < FJahrgaenge.size(); ++i)
        if (FJahrgaenge.at(i).ID == id)
            return i;
    return -1;
}

// If a code occurs twice within a branch, the first in sort order wins.
int TJahrgangTester::searchCode(const QString &asd) const
{
    for (int i = 0; i < FJahrgaenge.size(); ++i)
        if (FJahrgaenge.at(i).ASDJahrgang == asd && FJahrgaenge.at(i).Gliederung == FGliederung)
            return i;
    return -1;
}

int TJahrgangTester::NaechsterJahrgangID(int jahrgangId)
{
    m_naechsterAsd.clear();
    const int pos = indexOfId(jahrgangId);
    // Leaving here for the last level also keeps pos + 1 below inside the list.
    if (pos < 0 || pos == FJahrgaenge.size() - 1)
        return -1;
    const TJahrgangRec &cur = FJahrgaenge.at(pos);
    FGliederung = cur.Gliederung;
    const QString &a = cur.ASDJahrgang;

    int found = -1;
    bool viaFolge = false;
    // Needs FGliederung set above. A fixed step that finds no level ends in -1 without trying the
    // configured successor: in school form G, E1 leads to E2 of the same branch or nowhere. A null
    // pointer marks a final stage.
    auto step = [&](const char *next) { found = next ? searchCode(QString::fromLatin1(next)) : -1; };
    if (Schulform == QLatin1String("G") && a == QLatin1String("E1"))
        step("E2");
    else if (Schulform == QLatin1String("G") && (a == QLatin1String("E2") || a == QLatin1String("E3")))
        step("03");
    else if (Schulform == QLatin1String("G") && a == QLatin1String("03"))
        step("04");
    else if (Schulform == QLatin1String("G") && a == QLatin1String("04"))
        step(nullptr);
    else if (Schulform != QLatin1String("G") && a == QLatin1String("EF"))
        step("Q1");
    else if (Schulform != QLatin1String("G") && a == QLatin1String("Q1"))
        step("Q2");
    else if (Schulform != QLatin1String("G") && a == QLatin1String("11"))
        step("12");
    else if (Schulform != QLatin1String("G") && a == QLatin1String("12"))
        step("13");
    else if (Schulform != QLatin1String("G") && (a == QLatin1String("Q2") || a == QLatin1String("13")))
        step(nullptr);
    else if (cur.Folgejahrgang_ID > 0) {
        // A configured successor that is hidden is not in the list, so this gives -1 and not the
        // next row.
        found = indexOfId(cur.Folgejahrgang_ID);
        viaFolge = true;
    } else {
        found = pos + 1;
    }
    if (found < 0)
        return -1;
    const TJahrgangRec &next = FJahrgaenge.at(found);
    // A configured successor may lie in another branch. The next row in sort order may not, or the
    // last level of one branch would run on into the first of another.
    if (!viaFolge && next.Gliederung != FGliederung)
        return -1;
    m_naechsterAsd = next.ASDJahrgang;
    return next.ID;
}

QString TJahrgangTester::GueltigeJahrgang_IDs(const QString &ids) const
{
    QStringList out;
    for (const QString &part : ids.split(QLatin1Char(','))) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        const int pos = ok ? indexOfId(id) : -1;
        // One bad part empties the whole result: with levels 7 and 8 visible, "7, 8" gives "7,8",
        // but "7,99" and "7,,8" give an empty string.
        if (pos < 0)
            return QString();
        out << QString::number(id);
    }
    return out.join(QLatin1Char(','));
}
