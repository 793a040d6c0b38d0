/*
 * Copies subject rows from one learning section to another and decides row by row which values
 * travel along. Callers obtain a copier through a replaceable factory, with the plain copier here
 * as the fallback. That copier first reads the target when emptiness or duplicates matter, then
 * collects the eligible source rows, and only then inserts them one by one. Prepared statements,
 * the years of terms and the school form stay cached in the copier, so one instance can serve many
 * copies on its connection.
 */
#include "masterdata/faecherkopieren.h"

#include <QHash>
#include <QSet>

#include "core/db/connection.h"
#include "core/util/schoolfunctions.h"

namespace {

// The function-local static is built on first use, so a factory can be installed even during
// static initialisation elsewhere.
TFachKopiererFabrik &fachKopiererFabrik()
{
    static TFachKopiererFabrik fabrik;
    return fabrik;
}

// Blank text becomes SQL null, while other values are passed on as untrimmed text: " 3 " stays " 3
// ".
QVariant textOrNull(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty() ? QVariant() : QVariant(v.toString());
}

// Matching is exact, so the caller trims first. AB3 and AK3 both give "3"; an unlisted kind gives
// an empty string, which textOrNull then stores as null.
QString abiFachVonKursart(const QString &kursart)
{
    if (kursart == QLatin1String("LK1"))
        return QStringLiteral("1");
    if (kursart == QLatin1String("LK2"))
        return QStringLiteral("2");
    if (kursart == QLatin1String("AB3") || kursart == QLatin1String("AK3"))
        return QStringLiteral("3");
    if (kursart == QLatin1String("AB4") || kursart == QLatin1String("AK4"))
        return QStringLiteral("4");
    return QString();
}

// The order must match the select list of the source query, and the last entry bounds the loop
// that reads a row.
enum SourceColumn {
    cID,
    cFach,
    cFachlehrer,
    cKursart,
    cKurs,
    cSortierung,
    cVorherAbgeschl,
    cWochenstunden,
    cNotenKrz,
    cSchulNr,
    cZusatzkraft,
    cWochenstdZusatzkraft,
    cAufZeugnis,
    cGewichtung,
    cLernentw
};

} // namespace

void setFachKopiererFabrik(TFachKopiererFabrik fabrik)
{
    // Affects only copiers created afterwards; those already handed out keep their implementation.
    fachKopiererFabrik() = std::move(fabrik);
}

std::unique_ptr<TFachKopierer> FachKopiererErzeugen(db::Connection *connection)
{
    // Testing the factory first avoids calling an empty std::function, which would throw. A
    // factory that returns null also leads to the plain copier.
    if (fachKopiererFabrik())
        if (auto copier = fachKopiererFabrik()(connection))
            return copier;
    return std::make_unique<TEinfacherFachKopierer>(connection);
}

struct TEinfacherFachKopierer::Private
{
    // Borrowed, not owned: the connection must outlive the use of the copier.
    db::Connection *con = nullptr;
    std::unique_ptr<db::Statement> count, source, insert;
    QHash<int, int> yearOfTerm;
    int bk = -1; // school form BK or SB: -1 unknown

    // The SQL text counts only while the slot is empty, so each slot must always be paired with
    // the same text. A failed preparation leaves the slot empty and is tried again on the next
    // call.
    db::Statement *prepared(std::unique_ptr<db::Statement> &st, const char *sql)
    {
        if (!st)
            st = con->prepare(QString::fromLatin1(sql));
        return st.get();
    }

    int year(int sjaId)
    {
        auto it = yearOfTerm.constFind(sjaId);
        if (it != yearOfTerm.cend())
            return *it;
        const int y =
            con->scalar(QStringLiteral("select Jahr from Schuljahresabschnitte where ID=?"), {sjaId}).toInt();
        yearOfTerm.insert(sjaId, y);
        return y;
    }

    // Asked once per copier; a later change of the school form is not noticed by an existing
    // instance.
    bool berufskolleg()
    {
        if (bk < 0) {
            const QString krz =
                con->scalar(QStringLiteral("select SchulformKrz from EigeneSchule")).toString();
            bk = krz == QLatin1String("BK") || krz == QLatin1String("SB") ? 1 : 0;
        }
        return bk == 1;
    }
};

TEinfacherFachKopierer::TEinfacherFachKopierer(db::Connection *connection) : d(std::make_unique<Private>())
{
    d->con = connection;
}

// Defined here because unique_ptr needs the complete Private type to delete it.
TEinfacherFachKopierer::~TEinfacherFachKopierer() = default;

// The two unnamed flags have no effect in this copy. A result of 0 can come with a text in Fehler,
// as for identical sections.
int TEinfacherFachKopierer::FaecherKopieren(const TFachKopierInfo &alt, const TFachKopierInfo &neu, bool,
                                            bool PruefeFaecher, bool, bool ForceCopyF, bool FNurWennLeer)
{
    Fehler.clear();
    if (alt.Abschnitt_ID == neu.Abschnitt_ID) {
        Fehler = QStringLiteral("Sie haben als Ursprung und Ziel den gleichen Abschnitt gewählt");
        return 0;
    }
    if (!d->con || !d->con->isOpen()) {
        Fehler = QStringLiteral("Keine Verbindung zur Datenbank");
        return -1;
    }
    // A null statement means that preparing failed, so the message comes from the connection.
    // Fehler is never left empty here.
    auto failed = [this](db::Statement *st) {
        Fehler = st ? st->error().message : d->con->lastErrorText();
        if (Fehler.isEmpty())
            Fehler = QStringLiteral("Die Fächer konnten nicht kopiert werden.");
        return -1;
    };

    // Rows of the target, when they matter.
    QSet<QString> vorhanden;
    if (FNurWennLeer || PruefeFaecher) {
        db::Statement *st = d->prepared(
            d->count, "select Fach_ID, Kursart from SchuelerLeistungsdaten where Abschnitt_ID=? and "
                      "(Hochrechnung=0 or Hochrechnung is null)");
        if (!st)
            return failed(st);
        // An earlier call may have left the cached statement in the middle of its rows.
        st->reset();
        st->bind(0, neu.Abschnitt_ID);
        if (!st->exec())
            return failed(st);
        // With FNurWennLeer the first row found ends the copy. Otherwise subject 12 with kind LK1
        // is remembered as "12|LK1".
        while (st->next()) {
            if (FNurWennLeer)
                return 0;
            vorhanden.insert(st->value(0).toString() + QLatin1Char('|') + st->value(1).toString());
        }
        // The loop also ends when reading fails, so only this check tells an error from the last
        // row.
        if (!st->error().isEmpty())
            return failed(st);
    }
    // Without a filter only ForceCopyF takes rows here; rows with a course are the full copy's.
    if (alt.Faecher.isEmpty() && !ForceCopyF)
        return 0;

    db::Statement *src = d->prepared(
        d->source,
        "select ID, Fach_ID, Fachlehrer_ID, Kursart, Kurs_ID, Sortierung, VorherAbgeschl, "
        "Wochenstunden, NotenKrz, SchulNr, Zusatzkraft_ID, WochenstdZusatzkraft, AufZeugnis, Gewichtung, "
        "Lernentw from SchuelerLeistungsdaten where Abschnitt_ID=? and (Hochrechnung=0 or Hochrechnung is "
        "null) order by ID");
    if (!src)
        return failed(src);
    src->reset();
    src->bind(0, alt.Abschnitt_ID);
    if (!src->exec())
        return failed(src);
    // Collecting first finishes the read before inserts go into the same table.
    QList<QVariantList> rows;
    while (src->next()) {
        QVariantList row;
        for (int i = 0; i <= cLernentw; ++i)
            row << src->value(i);
        const bool mitKurs = !row.at(cKurs).isNull() && row.at(cKurs).toInt() != 0;
        if (mitKurs)
            continue;
        // The enclosing dashes prevent partial hits: the filter "-12-" accepts subject 12 but not
        // 1 or 2.
        if (!alt.Faecher.isEmpty() &&
            !alt.Faecher.contains(QLatin1Char('-') + row.at(cFach).toString() + QLatin1Char('-')))
            continue;
        rows << row;
    }
    if (!src->error().isEmpty())
        return failed(src);
    if (rows.isEmpty())
        return 0;

    // Two terms of the same year differ as sections but are no change of year, so both facts are
    // needed below.
    const bool jahrWechsel = d->year(alt.Schuljahresabschnitts_ID) != d->year(neu.Schuljahresabschnitts_ID);
    const bool gleicherSchueler = alt.Schueler_ID == neu.Schueler_ID;
    const bool andererAbschnitt = alt.Schuljahresabschnitts_ID != neu.Schuljahresabschnitts_ID;
    const bool bk = d->berufskolleg();

    db::Statement *ins = d->prepared(
        d->insert,
        "insert into SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, Hochrechnung, FehlStd, uFehlStd, "
        "Kursart, AbiFach, KursartAllg, Sortierung, Wochenstunden, Fachlehrer_ID, "
        "VorherAbgeschl, NotenKrz, SchulNr, Zusatzkraft_ID, WochenstdZusatzkraft, AufZeugnis, "
        "Gewichtung, Lernentw) values (?, ?, 0, 0, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!ins)
        return failed(ins);
    int copied = 0;
    for (const QVariantList &row : std::as_const(rows)) {
        const bool abgeschlossen = row.at(cVorherAbgeschl).toString() == QLatin1String("+");
        // Concluded subjects are not carried into another year.
        if (abgeschlossen && jahrWechsel)
            continue;
        const QString kursart = row.at(cKursart).toString().trimmed();
        if (PruefeFaecher && vorhanden.contains(row.at(cFach).toString() + QLatin1Char('|') + kursart))
            continue;
        const bool noteUebernehmen = gleicherSchueler && !jahrWechsel && abgeschlossen;
        QVariant stunden = textOrNull(row.at(cWochenstunden));
        // A concluded subject with 3 hours gets 0 in another term of the year, but keeps 3 within
        // the same term.
        if (abgeschlossen && andererAbschnitt)
            stunden = 0;
        QVariant wzk = textOrNull(row.at(cWochenstdZusatzkraft));
        if (wzk.isValid())
            wzk = wzk.toString().replace(QLatin1Char(','), QLatin1Char('.'));
        const QString aufZeugnis = row.at(cAufZeugnis).toString();
        QVariant gewichtung;
        // Only BK and SB store a weight, with 1 replacing a blank one; elsewhere it stays null.
        if (bk)
            gewichtung = textOrNull(row.at(cGewichtung)).isValid() ? row.at(cGewichtung) : QVariant(1);
        ins->reset();
        // The values must follow the order of the placeholders; the three zeros stand in the SQL
        // itself. LK1 fills AbiFach with "1", and a blank kind leaves all three kind columns null.
        ins->bindAll(
            {neu.Abschnitt_ID, row.at(cFach), kursart.isEmpty() ? QVariant() : QVariant(kursart),
             kursart.isEmpty() ? QVariant() : textOrNull(abiFachVonKursart(kursart)),
             kursart.isEmpty() ? QVariant() : textOrNull(LKGKVonKursart(kursart)),
             textOrNull(row.at(cSortierung)), stunden,
             row.at(cFachlehrer).isNull() || row.at(cFachlehrer).toInt() == 0 ? QVariant()
                                                                              : row.at(cFachlehrer),
             abgeschlossen ? QStringLiteral("+") : QStringLiteral("-"),
             noteUebernehmen ? textOrNull(row.at(cNotenKrz)) : QVariant(), textOrNull(row.at(cSchulNr)),
             row.at(cZusatzkraft).isNull() || row.at(cZusatzkraft).toInt() == 0 ? QVariant()
                                                                                : row.at(cZusatzkraft),
             wzk, aufZeugnis.isEmpty() ? QStringLiteral("+") : aufZeugnis, gewichtung,
             noteUebernehmen ? textOrNull(row.at(cLernentw)) : QVariant()});
        // The first failure ends the copy; rows inserted before it are not undone here.
        if (!ins->exec())
            return failed(ins);
        ++copied;
    }
    return copied;
}
