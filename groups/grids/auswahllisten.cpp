/*
 * Fills combo boxes with rows from the database or given texts, showing a readable text while the
 * key sits in the item data. The loaders with one text and one key per row share a helper; the
 * subject list runs its own loop because its items carry two more roles. The search and read
 * functions at the end work on that key, so they fit any box filled here. A failed select is not
 * reported to the caller.
 */
#include "groups/grids/auswahllisten.h"

#include <QComboBox>
#include <functional>

#include "core/db/connection.h"
#include "core/util/schoolfunctions.h"

namespace groups::listen {

namespace {

// Column 0 of the statement has to be the key, since it becomes the item data; `text` gets the
// whole row and builds the caption. The box is cleared before the select, so on failure it holds
// at most the blank entry.
void fuellen(QComboBox *box, db::Connection &con, const QString &sql, const QVariantList &werte, bool leer,
             const std::function<QString(const QVariantList &)> &text)
{
    box->clear();
    if (leer)
        box->addItem(QString(), QVariant());
    db::ResultSet rs;
    if (!con.select(sql, rs, werte))
        return;
    for (const QVariantList &r : std::as_const(rs.rows))
        box->addItem(text(r), r.at(0));
}

} // namespace

void Abschnitte(QComboBox *box, db::Connection &con, int vorwahl)
{
    fuellen(box, con,
            QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr desc, "
                           "Abschnitt desc"),
            {}, false,
            [](const QVariantList &r) { return SchuljahrAbschnittKurz(r.at(1).toInt(), r.at(2).toInt()); });
    // Has to follow the filling, since it searches the items. Without a match the current item
    // stays as it was.
    Waehle(box, vorwahl);
}

void Faecher(QComboBox *box, db::Connection &con, bool leer)
{
    box->clear();
    if (leer)
        box->addItem(QString(), QVariant());
    db::ResultSet rs;
    if (!con.select(QStringLiteral("select ID, FachKrz, Bezeichnung, AufZeugnis from EigeneSchule_Faecher "
                                   "where ID>0 order by Sortierung, FachKrz"),
                    rs))
        return;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        box->addItem(r.at(1).toString(), r.at(0));
        // `count() - 1` is the item just appended, so both roles belong to the same subject as its
        // key.
        box->setItemData(box->count() - 1, r.at(2).toString(), Qt::ToolTipRole);
        box->setItemData(box->count() - 1, r.at(3).toString(), Qt::UserRole + 1);
    }
}

void Kursarten(QComboBox *box, db::Connection &con, bool leer, const QString &nurAllgemein)
{
    QString sql = QStringLiteral("select Kursart, InternBez from EigeneSchule_Kursart");
    QVariantList werte;
    if (!nurAllgemein.isEmpty()) {
        sql += QStringLiteral(" where KursartAllg=?");
        werte << nurAllgemein;
    }
    // Appended last because the optional where clause must stand before it.
    sql += QStringLiteral(" order by Sortierung, Kursart");
    fuellen(box, con, sql, werte, leer, [](const QVariantList &r) {
        // A course kind with no InternBez, NULL included, shows its code instead of a blank line.
        const QString bez = r.at(1).toString();
        return bez.isEmpty() ? r.at(0).toString() : bez;
    });
}

void Lehrer(QComboBox *box, db::Connection &con, bool leer)
{
    fuellen(box, con,
            QStringLiteral("select ID, Kuerzel, Nachname, Vorname from K_Lehrer where Sichtbar=? and "
                           "PersonTyp=? order by Kuerzel"),
            {QStringLiteral("+"), QStringLiteral("LEHRKRAFT")}, leer,
            [](const QVariantList &r) { return r.at(1).toString(); });
}

void Schulen(QComboBox *box, db::Connection &con, bool leer)
{
    fuellen(box, con,
            QStringLiteral("select SchulNr, Kuerzel, Name from K_Schule where Kuerzel is not null and "
                           "Kuerzel<>? order by Kuerzel"),
            {QString()}, leer, [](const QVariantList &r) {
                return r.at(1).toString() + QStringLiteral("  ") + r.at(2).toString();
            });
}

void Texte(QComboBox *box, const QStringList &texte)
{
    box->clear();
    for (const QString &t : texte)
        box->addItem(t, t.isEmpty() ? QVariant() : QVariant(t));
}

bool Waehle(QComboBox *box, const QVariant &schluessel)
{
    // Keys are compared as text, so the number 12 finds a key stored as "12". Items with an
    // invalid key are skipped; otherwise an empty search value would match the blank entry. The
    // first match wins.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).isValid() && box->itemData(i).toString() == schluessel.toString()) {
            box->setCurrentIndex(i);
            return true;
        }
    return false;
}

QVariant Schluessel(const QComboBox *box)
{
    return box->currentIndex() < 0 ? QVariant() : box->currentData();
}

int SchluesselInt(const QComboBox *box)
{
    // Gives 0 for no selection, for the blank entry and for a key that is not a number.
    const QVariant v = Schluessel(box);
    return v.isValid() ? v.toInt() : 0;
}

QString SchluesselText(const QComboBox *box)
{
    const QVariant v = Schluessel(box);
    return v.isValid() ? v.toString() : QString();
}

} // namespace groups::listen
