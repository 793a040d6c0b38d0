/*
 * Small helpers the group grids call: they turn ID lists into bound placeholders, read names and
 * grades from the database and the REST catalogue, and work over whole tables and saves. They keep
 * no state beyond one constant list. Catalogue and settings come from globals that may be null, in
 * which case an empty list or a default is used.
 */
#include "groups/grids/gitterhilfen.h"

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "signin/settings.h"
#include "ui/gridhelpers.h"

namespace groups::gitter {

// Steps through the list in strides of kIdBlock, so 1201 IDs give blocks of 500, 500 and 201, each
// with as many question marks as bound values.
QList<TIdBlock> IdBloecke(const QList<qint64> &ids)
{
    QList<TIdBlock> bloecke;
    if (ids.isEmpty()) {
        bloecke.append({QStringLiteral("NULL"), {}});
        return bloecke;
    }
    for (qsizetype i = 0; i < ids.size(); i += kIdBlock) {
        TIdBlock b;
        QStringList p;
        for (qsizetype j = i; j < std::min<qsizetype>(ids.size(), i + kIdBlock); ++j) {
            p << QStringLiteral("?");
            b.werte << ids.at(j);
        }
        b.platzhalter = p.join(QLatin1Char(','));
        bloecke.append(b);
    }
    return bloecke;
}

QHash<QString, QString> KursartInternBez(db::Connection &c)
{
    QHash<QString, QString> out;
    db::ResultSet rs;
    // A failed select leaves the hash empty, and of two rows with the same Kursart the later one
    // wins.
    if (c.select(QStringLiteral("select Kursart, InternBez from EigeneSchule_Kursart"), rs))
        for (const QVariantList &r : rs.rows)
            if (!r.at(0).toString().isEmpty())
                out.insert(r.at(0).toString(), r.at(1).toString());
    return out;
}

const QStringList &Notationen()
{
    // Built once on the first call; callers get a reference to the same list.
    static const QStringList n{"1+", "1",  "1-", "2+", "2",  "2-", "3+", "3",
                               "3-", "4+", "4",  "4-", "5+", "5",  "5-", "6"};
    return n;
}

QList<QPair<QString, QString>> NotenKatalogListe(const QString &art)
{
    QList<QPair<QString, QString>> out;
    rest::TDM_REST *dm = rest::DM_REST;
    if (!dm || !dm->mtblNoten->isActive())
        return out;
    db::MemTable &n = *dm->mtblNoten;
    const int iKrz = n.fieldIndex(QStringLiteral("kuerzel")), iArt = n.fieldIndex(QStringLiteral("art"));
    for (int r = 0; r < n.recordCount(); ++r) {
        const QString krz = n.rowValue(r, iKrz).toString();
        if (!krz.isEmpty() && (art.isEmpty() || n.rowValue(r, iArt).toString() == art))
            out.append({krz, krz});
    }
    return out;
}

QString NameVorname(const QVariant &name, const QVariant &vorname)
{
    return name.toString() + QStringLiteral(", ") + vorname.toString();
}

QStringList Spalte(db::MemTable &tabelle, const QString &feld)
{
    QStringList out;
    const int i = tabelle.fieldIndex(feld);
    // An unknown field and a closed table both give an empty list.
    if (i < 0 || !tabelle.isActive())
        return out;
    for (int row = 0; row < tabelle.recordCount(); ++row)
        out << tabelle.rowValue(row, i).toString();
    return out;
}

void Gitterlinien(QWidget *fenster)
{
    if (!fenster)
        return;
    const bool spalten = TessilSettings ? TessilSettings->FPrivateSettings.ColLines : true;
    const bool zeilen = TessilSettings ? TessilSettings->FPrivateSettings.RowLines : true;
    ui::SetGridLines(fenster, spalten, zeilen);
}

bool InEinerTransaktion(db::Connection &c, const QString &kopf, QString *fehler,
                        const std::function<QString()> &schreiben)
{
    QString meldung;
    {
        // The block ends the transaction before the outcome is reported; the commit is tried just
        // when schreiben returned an empty text.
        db::Transaction t(c);
        meldung = t.isActive() ? schreiben() : c.lastErrorText();
        if (meldung.isEmpty() && !t.commit())
            meldung = c.lastErrorText();
    }
    if (meldung.isEmpty())
        return true;
    if (fehler)
        *fehler = kopf + QLatin1Char('\n') + meldung;
    return false;
}

void ModifiedLoeschen(db::MemTable &t)
{
    db::Field *modified = t.fieldByName(QStringLiteral("Modified"));
    t.disableControls();
    // The place is kept before the filter goes, because the loop below must reach hidden rows and
    // moves the cursor.
    const db::Bookmark bm = t.bookmark();
    const bool gefiltert = t.isFiltered();
    t.setFiltered(false);
    for (bool ok = t.first(); ok && !t.eof(); ok = t.next())
        if (modified->asBoolean()) {
            t.edit();
            modified->setValue(false);
            t.post();
        }
    t.setFiltered(gefiltert);
    // If the row can't be found again under the restored filter, the first row becomes current.
    if (bm && t.bookmarkValid(bm))
        t.gotoBookmark(bm);
    else
        t.first();
    t.enableControls();
}

} // namespace groups::gitter
