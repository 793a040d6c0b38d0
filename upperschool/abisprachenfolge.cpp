/*
 * Keeps a student's foreign languages as records with start and end grades and answers questions
 * about them from memory. Laden clears the list and fills it from the database, after which Hinzu
 * may add languages known from elsewhere; it keeps one record per first letter of the statistic
 * code, so the entry that comes first wins. The start grade is settled once on entry, and the
 * queries only filter the stored numbers. setConnection must come before Laden, and setSchulform
 * too if the BK filter is to work.
 */
#include "upperschool/abisprachenfolge.h"

#include <cstdlib>

#include "core/db/connection.h"
#include "core/util/tokens.h"

namespace upperschool {

TAbiSprachenfolge::TAbiSprachenfolge() = default;
// Defined here because the header only declares db::Statement, which unique_ptr needs complete to
// delete.
TAbiSprachenfolge::~TAbiSprachenfolge() = default;

void TAbiSprachenfolge::setConnection(db::Connection *connection)
{
    FCon = connection;
    FQry.reset();
    if (FCon)
        FQry = FCon->prepare(QStringLiteral("select SP.Sprache, SP.ASDJahrgangVon, SP.ASDJahrgangBis, "
                                            "SP.ReihenfolgeNr from SchuelerSprachenfolge SP where "
                                            "SP.Schueler_ID=:ID"));
}

// A number other than 0 is taken as it is, so "07" gives 7. All else but EF, Q1 and Q2, an empty
// text included, gives -1.
int TAbiSprachenfolge::JahrgangAusText(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok && v != 0)
        return v;
    if (text == QLatin1String("EF"))
        return 11;
    if (text == QLatin1String("Q1"))
        return 12;
    if (text == QLatin1String("Q2"))
        return 13;
    return -1;
}

bool TAbiSprachenfolge::Laden(int schuelerId, QString *fehler)
{
    Leeren();
    if (!FQry) {
        if (fehler)
            *fehler = QStringLiteral("Die Sprachenfolge kann ohne Datenbankverbindung nicht gelesen werden.");
        return false;
    }
    FQry->reset();
    FQry->bind(QStringLiteral("ID"), schuelerId);
    if (!FQry->exec()) {
        if (fehler)
            *fehler = FQry->error().message;
        return false;
    }
    auto text = [&](int i) { return FQry->storedText(i).trimmed(); };
    while (FQry->next()) {
        const QString sprache = text(0), von = text(1), bis = text(2), rf = text(3);
        if (von.isEmpty())
            continue;
        // Counts grades with both ends: "07" to "09" makes 3 and is dropped, "06" to "09" makes 4
        // and stays.
        if (FSchulform == QLatin1String("BK") && !bis.isEmpty() && von < QLatin1String("10") &&
            !(std::abs(JahrgangAusText(bis) - JahrgangAusText(von)) + 1 > 3))
            continue;
        Hinzu(-1, sprache, sprache, rf, von, bis);
    }
    return true;
}

// Only first letters are compared. The pointer holds until the list next changes.
const TSprachenfolgeRec *TAbiSprachenfolge::eintrag(const QString &krz) const
{
    if (krz.isEmpty())
        return nullptr;
    for (const TSprachenfolgeRec &r : FSPrachenfolgeDaten)
        if (!r.StatKrz.isEmpty() && r.StatKrz.at(0) == krz.at(0))
            return &r;
    return nullptr;
}

void TAbiSprachenfolge::Hinzu(int f_ID, const QString &s_Krz, const QString &f_Krz, const QString &Rf,
                              const QString &ASDJGvon, const QString &ASDJGBis)
{
    for (TSprachenfolgeRec &r : FSPrachenfolgeDaten) {
        if (s_Krz.isEmpty() || r.StatKrz.isEmpty() || r.StatKrz.at(0) != s_Krz.at(0))
            continue;
        // Rows from Laden carry -1, so a later call can add the subject without touching the
        // grades.
        if (r.Fach_ID <= 0)
            r.Fach_ID = f_ID;
        return;
    }
    int beginn;
    if (s_Krz.size() < 2) {
        beginn = JahrgangAusText(ASDJGvon);
    } else {
        // The code's second character goes before the grade text: "F7" gives 7, "F0" 10 and "F1"
        // 11.
        const QChar c = s_Krz.at(1);
        if (c == QLatin1Char('0'))
            beginn = 10;
        else if (c == QLatin1Char('1'))
            beginn = 11;
        else if (c.isDigit())
            beginn = c.digitValue();
        else
            beginn = JahrgangAusText(ASDJGvon);
    }
    const int ende = ASDJGBis.isEmpty() ? 0 : JahrgangAusText(ASDJGBis);
    // Order 1 also rescues an unreadable start, since -1 is below 5.
    if (Rf == QLatin1String("N") || Rf == QLatin1String("P"))
        beginn = 10;
    else if (Rf == QLatin1String("1") && beginn < 5)
        beginn = 5;
    if (beginn <= 0)
        return;
    FSPrachenfolgeDaten.push_back(TSprachenfolgeRec{f_ID, f_Krz, s_Krz, Rf, beginn, ende});
}

QString TAbiSprachenfolge::ReihenfolgeVon(const QString &krz) const
{
    const TSprachenfolgeRec *r = eintrag(krz);
    return r ? r->Reihenfolge : QString();
}

int TAbiSprachenfolge::BeginnJGVon(const QString &krz) const
{
    const TSprachenfolgeRec *r = eintrag(krz);
    return r ? r->BeginnJg : 0;
}

// Fails only on a known end that is too early; 0 and -1 lie outside the tested ranges and pass.
// Begun in 7 and ended in 9 fails, ended in 10 passes.
bool TAbiSprachenfolge::Sek1LangGenug(const TSprachenfolgeRec &r)
{
    const int e = r.EndJg;
    if (r.BeginnJg == 5 || r.BeginnJg == 6)
        return !(e >= 5 && e <= 8);
    if (r.BeginnJg == 7)
        return !(e >= 5 && e <= 9);
    if (r.BeginnJg == 8 || r.BeginnJg == 9)
        return !(e >= 5 && e <= 10);
    return true;
}

QString TAbiSprachenfolge::liste(int von, int bis, bool faecher) const
{
    QString out;
    for (const TSprachenfolgeRec &r : FSPrachenfolgeDaten) {
        if (r.BeginnJg < von || r.BeginnJg > bis || !Sek1LangGenug(r))
            continue;
        if (faecher)
            AddToList(out, r.FachKrz);
        else if (!r.StatKrz.isEmpty())
            AddToList(out, r.StatKrz.left(1));
    }
    return out;
}

QString TAbiSprachenfolge::Sek1Sprachen() const
{
    return liste(5, 9, false);
}

QString TAbiSprachenfolge::Sek1Sprachen5bis7() const
{
    return liste(5, 7, false);
}

QString TAbiSprachenfolge::Sek1Sprachen8und9() const
{
    return liste(8, 9, false);
}

QString TAbiSprachenfolge::Sek1SprachFaecher5bis7() const
{
    return liste(5, 7, true);
}

QString TAbiSprachenfolge::Sek1SprachFaecher8und9() const
{
    return liste(8, 9, true);
}

QString TAbiSprachenfolge::LateinBeginnJG() const
{
    QString out;
    // No early exit: with several matches the last one counts. Grade 7 comes out as "07", no match
    // as an empty text.
    for (const TSprachenfolgeRec &r : FSPrachenfolgeDaten)
        if (r.StatKrz.startsWith(QLatin1Char('L'), Qt::CaseInsensitive))
            out = QStringLiteral("%1").arg(r.BeginnJg, 2, 10, QLatin1Char('0'));
    return out;
}

bool TAbiSprachenfolge::SprachnachweisVorhanden() const
{
    for (const TSprachenfolgeRec &r : FSPrachenfolgeDaten)
        if (r.Reihenfolge == QLatin1String("N") || r.Reihenfolge == QLatin1String("P"))
            return true;
    return false;
}

} // namespace upperschool
