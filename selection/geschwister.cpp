/*
 * Finds students who share surname, street, house number and place with a given student, lists
 * them in a dialog, and offers a second dialog in which status keys are ticked.
 * GeschwisterVorlageLesen fills the pattern that GeschwisterSuchen compares with. The search
 * dialog keeps a copy of that pattern and repeats the query when its checkbox changes.
 * StatusEintraege turns the status catalogue into the list the status dialog's constructor takes,
 * and the ticks come back as one comma-separated string. The catalogue may be null or inactive,
 * and then it simply contributes nothing.
 */
#include "selection/geschwister.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"

// The fixed texts win over the catalogue, so 0 to 3, 6, 8 and 9 work without a dataset. Another
// value, such as 5, is looked up row by row.
QString GeschwisterStatusText(int status, db::Dataset *statusKatalog)
{
    switch (status) {
    case 0: return QStringLiteral("Neuaufnahme");
    case 1: return QStringLiteral("Warteliste");
    case 2: return QStringLiteral("Aktiv");
    case 3: return QStringLiteral("Beurlaubt");
    case 6: return QStringLiteral("Extern");
    case 8: return QStringLiteral("Abschluss");
    case 9: return QStringLiteral("Abgang");
    default: break;
    }
    if (!statusKatalog || !statusKatalog->isActive())
        return QString();
    const int k = statusKatalog->fieldIndex(QStringLiteral("schluessel"));
    const int t = statusKatalog->fieldIndex(QStringLiteral("text"));
    // A missing column ends the lookup with an empty text instead of reading rows with a negative
    // index.
    if (k < 0 || t < 0)
        return QString();
    // With duplicate keys the first row wins. A key that cannot be read as a number turns into 0,
    // which cannot match here because status 0 was answered by the switch.
    for (int r = 0; r < statusKatalog->recordCount(); ++r)
        if (statusKatalog->rowValue(r, k).toInt() == status)
            return statusKatalog->rowValue(r, t).toString();
    return QString();
}

// The result list is emptied before the query, so after a failure it holds no siblings of an
// earlier search. fehler may be null.
bool GeschwisterSuchen(db::Connection &c, const TGeschwisterVorlage &v, bool auchNichtAktive,
                       db::Dataset *statusKatalog, QList<TGeschwister> &out, QString *fehler)
{
    out.clear();
    // S.ID<>? keeps the student out of their own result. The section condition stands in the ON
    // part, so a student without data for the current section still appears, just without a class;
    // in the WHERE part it would drop that student.
    QString sql = QStringLiteral(
        "SELECT S.ID, S.Status, S.Name, S.Vorname, K.Klasse, S.Geburtsdatum, S.Strassenname, S.HausNr, "
        "O.PLZ, O.Bezeichnung AS Ort FROM Schueler S LEFT JOIN SchuelerLernabschnittsdaten A ON "
        "S.ID=A.Schueler_ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID LEFT JOIN Klassen K "
        "ON A.Klassen_ID=K.ID LEFT JOIN K_Ort O ON S.Ort_ID=O.ID WHERE S.ID<>? AND S.Name=? AND "
        "S.Strassenname=? AND S.HausNr=? AND S.Ort_ID=? AND S.Geloescht=?");
    // 2 is the key shown as "Aktiv". The condition has to be added before ORDER BY, or the
    // statement would be malformed.
    if (!auchNichtAktive)
        sql += QStringLiteral(" AND S.Status=2");
    sql += QStringLiteral(" ORDER BY S.Name, S.Vorname");
    // a house number that is not stored matches nothing (a stored one never equals NULL)
    const QVariant hausNr = v.HausNr.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.HausNr.toString());
    db::ResultSet rs;
    // The values follow the order of the six placeholders: ID, Name, Strassenname, HausNr, Ort_ID,
    // Geloescht. A new condition in the SQL needs its value at the same position here.
    if (!c.select(sql, rs,
                  {v.ID, v.Name, v.Strassenname.isNull() ? QString(QLatin1String("")) : v.Strassenname, hausNr,
                   v.Ort_ID, QStringLiteral("-")})) {
        if (fehler)
            *fehler = c.lastErrorText();
        return false;
    }
    for (const QVariantList &r : rs.rows) {
        // The indexes 0 to 9 are the positions in the SELECT list, so a column added or moved
        // there must be followed here.
        TGeschwister g;
        g.ID = r.value(0).toLongLong();
        g.Status = r.value(1).toInt();
        g.StatusText = GeschwisterStatusText(g.Status, statusKatalog);
        g.Name = r.value(2).toString();
        g.Vorname = r.value(3).toString();
        g.Klasse = r.value(4).toString();
        g.Geburtsdatum = r.value(5).toDate();
        // Street and number become one text: "Hauptstr." and "12" give "Hauptstr. 12".
        g.Strasse = r.value(6).toString() + QLatin1Char(' ') + r.value(7).toString();
        g.PLZ = r.value(8).toString();
        g.Ort = r.value(9).toString();
        out.append(g);
    }
    return true;
}

// A failed query and an unknown ID both give false, and v then stays as it was, since it is first
// written once a row is there.
bool GeschwisterVorlageLesen(db::Connection &c, qint64 schuelerId, TGeschwisterVorlage &v)
{
    db::ResultSet rs;
    if (!c.select(QStringLiteral("SELECT ID, Name, Strassenname, HausNr, Ort_ID FROM Schueler WHERE ID=?"), rs,
                  {schuelerId}) ||
        rs.rows.isEmpty())
        return false;
    const QVariantList &r = rs.rows.first();
    v.ID = r.value(0).toLongLong();
    v.Name = r.value(1).toString();
    v.Strassenname = r.value(2).toString();
    // Kept as a QVariant so that a NULL survives until GeschwisterSuchen, which binds it
    // differently from a stored number.
    v.HausNr = r.value(3);
    v.Ort_ID = r.value(4).toLongLong();
    return true;
}

// The first search runs at the end, because Aktualisieren() uses the checkbox, the table and the
// label. The checkbox starts unticked, so that search covers active students.
TFrm_GeschwisterSuchen::TFrm_GeschwisterSuchen(db::Connection &c, const TGeschwisterVorlage &v,
                                               db::Dataset *statusKatalog, QWidget *parent)
    : QDialog(parent), m_con(c), m_vorlage(v), m_katalog(statusKatalog)
{
    setObjectName(QStringLiteral("TFrm_GeschwisterSuchen"));
    setWindowTitle(QStringLiteral("Geschwister suchen"));
    auto *lay = new QVBoxLayout(this);
    chbxNichtAktive = new QCheckBox(QStringLiteral("Auch nicht-aktive Geschwister berücksichtigen"), this);
    chbxNichtAktive->setObjectName(QStringLiteral("chbxNichtAktive"));
    lay->addWidget(chbxNichtAktive);
    grdGeschwister = new QTableWidget(0, 8, this);
    grdGeschwister->setObjectName(QStringLiteral("grdGeschwister"));
    grdGeschwister->setHorizontalHeaderLabels({QStringLiteral("Status"), QStringLiteral("Name"),
                                               QStringLiteral("Vorname"), QStringLiteral("Klasse"),
                                               QStringLiteral("Geburtsdatum"), QStringLiteral("Strasse"),
                                               QStringLiteral("PLZ"), QStringLiteral("Ort")});
    grdGeschwister->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdGeschwister->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdGeschwister->verticalHeader()->hide();
    grdGeschwister->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(grdGeschwister, 1);
    lblKeine = new QLabel(QStringLiteral("Keine Geschwister gefunden"), this);
    lblKeine->setObjectName(QStringLiteral("lblKeine"));
    lay->addWidget(lblKeine);
    auto *knoepfe = new QDialogButtonBox(this);
    knoepfe->addButton(QStringLiteral("Schließen"), QDialogButtonBox::AcceptRole);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    lay->addWidget(knoepfe);
    connect(chbxNichtAktive, &QCheckBox::toggled, this, [this] { Aktualisieren(); });
    resize(820, 320);
    Aktualisieren();
}

// Rebuilds the table from a new search, so row r of the table shows entry r of Ergebnis().
void TFrm_GeschwisterSuchen::Aktualisieren()
{
    QString fehler;
    if (!GeschwisterSuchen(m_con, m_vorlage, chbxNichtAktive->isChecked(), m_katalog, m_ergebnis, &fehler))
        m_ergebnis.clear();
    // The row count comes first: setItem needs an existing row, and shrinking removes rows left
    // from a longer result.
    grdGeschwister->setRowCount(int(m_ergebnis.size()));
    for (int r = 0; r < m_ergebnis.size(); ++r) {
        const TGeschwister &g = m_ergebnis.at(r);
        // The order must match the header labels set in the constructor. A student without a valid
        // birth date gets an empty cell.
        const QStringList werte{g.StatusText, g.Name, g.Vorname, g.Klasse,
                                g.Geburtsdatum.isValid() ? g.Geburtsdatum.toString(QStringLiteral("dd.MM.yyyy"))
                                                         : QString(),
                                g.Strasse, g.PLZ, g.Ort};
        for (int s = 0; s < werte.size(); ++s)
            grdGeschwister->setItem(r, s, new QTableWidgetItem(werte.at(s)));
    }
    grdGeschwister->resizeColumnsToContents();
    lblKeine->setVisible(m_ergebnis.isEmpty());
}

// Rows are taken over unfiltered, duplicates included. Without an active catalogue, or without one
// of its two columns, the list is empty.
QList<QPair<int, QString>> StatusEintraege(db::Dataset *statusKatalog)
{
    QList<QPair<int, QString>> out;
    if (!statusKatalog || !statusKatalog->isActive())
        return out;
    const int k = statusKatalog->fieldIndex(QStringLiteral("schluessel"));
    const int t = statusKatalog->fieldIndex(QStringLiteral("text"));
    if (k < 0 || t < 0)
        return out;
    for (int r = 0; r < statusKatalog->recordCount(); ++r)
        out.append({statusKatalog->rowValue(r, k).toInt(), statusKatalog->rowValue(r, t).toString()});
    return out;
}

// The entries become checkable lines; the choice is read afterwards through GeschwisterStatus().
TFrm_GeschwisterStatus::TFrm_GeschwisterStatus(const QList<QPair<int, QString>> &stati, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_GeschwisterStatus"));
    setWindowTitle(QStringLiteral("Status der Geschwister"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Welchen Status sollen die Geschwister haben?"), this));
    lstStatus = new QListWidget(this);
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    for (const auto &[key, text] : stati) {
        auto *item = new QListWidgetItem(text, lstStatus);
        // The key travels with the item, so GeschwisterStatus() does not depend on the text shown.
        item->setData(Qt::UserRole, key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a state also makes the box appear; the flag alone would not show one. If the
        // list has no key 2, nothing is ticked at first.
        item->setCheckState(key == 2 ? Qt::Checked : Qt::Unchecked);
    }
    lay->addWidget(lstStatus, 1);
    auto *knoepfe = new QDialogButtonBox(this);
    QPushButton *ok = knoepfe->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(knoepfe);
    resize(340, 300);
}

// Ticks on 2 and 6 give "2,6", no tick gives an empty string. The ticks are read as they stand,
// even after "Abbrechen", so the caller has to check the dialog's result first.
QString TFrm_GeschwisterStatus::GeschwisterStatus() const
{
    QStringList keys;
    for (int i = 0; i < lstStatus->count(); ++i)
        if (lstStatus->item(i)->checkState() == Qt::Checked)
            keys << QString::number(lstStatus->item(i)->data(Qt::UserRole).toInt());
    return keys.join(QLatin1Char(','));
}
