/*
 * Edits the settings of one subject: its own values, plus rows that override them for a school
 * branch or a vocational class. TFachEinstellungenDaten loads these into one memory table, where
 * Typ tells the kinds apart (0 subject, 1 branch, 2 class) and WasSet and Modified steer the
 * saving. The settings dialog shows that table in a grid, gets new branches and classes from the
 * choice dialog and writes changes back on OK, whereas a deletion reaches the database at once.
 * After a successful write the subject-property service is refreshed, so that other code sees the
 * new values.
 */
#include "masterdata/facheinstellungen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/util/messagedialog.h"
#include "masterdata/facheigenschaften.h"
#include "masterdata/faecherverwaltung.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/richedit.h"

namespace {

// Fills the Gliederung column of the subject's own row, where no real branch belongs, and names
// that row in the error message of Speichern.
const QString kGrund = QStringLiteral("Fach-Grundeinstellung");
const QString kGliederungText = QStringLiteral("GrundeinsTellung der Gliederung");

// The value columns of a row in their order (after Gliederung, Fachklasse_ID, FachKlasseText).
const char *const kWerte[] = {"Faechergruppe", "GewichtungAB",  "GewichtungBB",
                              "SchriftlichAB", "SchriftlichBB", "GymOSFach",
                              "ZeugnisBez",    "Lernfelder",    "Sortierung"};
// The subject's own columns of the same values.
const char *const kFachSpalten[] = {"Zeugnisdatenquelle_ID", "GewichtungFHR", "Gewichtung", "IstSchriftlich",
                                    "IstSchriftlichBA",      "BasisFach",     "ZeugnisBez", "Lernfelder",
                                    "SortierungS2"};

// A missing column gives an invalid value, which reads as 0 or empty. Overrides from a table
// without Fachklasse_ID therefore count as branch rows.
QVariant spalte(const db::ResultSet &rs, const QVariantList &row, const char *name)
{
    const int i = rs.indexOf(QLatin1String(name));
    return i >= 0 ? row.value(i) : QVariant();
}

// The flag columns hold "+" or "-"; an empty one is shown and stored as "-".
QVariant flagge(const QVariant &v)
{
    return v.toString().isEmpty() ? QVariant(QStringLiteral("-")) : v;
}

// Text that is no whole number becomes null instead of 0: " 12 " gives 12, while "" and "1.5" give
// null.
QVariant zahlOderNull(const QVariant &v)
{
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

} // namespace

// ---------------------------------------------------------------- table and rules

TFachEinstellungenDaten::TFachEinstellungenDaten(db::Connection &connection, qint64 fachId)
    : m_con(connection), m_fachId(fachId), m_md(std::make_unique<db::MemTable>())
{
    using FT = db::FieldType;
    // The order counts, because zeileAnhaengen fills rows by position: three key columns, the nine
    // values in the order of kWerte, then the five helper columns.
    const struct
    {
        const char *name;
        FT typ;
        int groesse;
    } felder[] = {{"Gliederung", FT::String, 20},      {"Fachklasse_ID", FT::Integer, 0},
                  {"FachKlasseText", FT::String, 100}, {"Faechergruppe", FT::Integer, 0},
                  {"GewichtungAB", FT::Integer, 0},    {"GewichtungBB", FT::Integer, 0},
                  {"SchriftlichAB", FT::String, 1},    {"SchriftlichBB", FT::String, 1},
                  {"GymOSFach", FT::String, 1},        {"ZeugnisBez", FT::String, 130},
                  {"Lernfelder", FT::WideMemo, 0},     {"Sortierung", FT::Integer, 0},
                  {"TextSortierung", FT::String, 60},  {"Typ", FT::Integer, 0},
                  {"WasSet", FT::Integer, 0},          {"IsSet", FT::Integer, 0},
                  {"Modified", FT::Integer, 0}};
    for (const auto &f : felder)
        m_md->addField(QLatin1String(f.name), f.typ, f.groesse);
    // A row posted by the user is marked as changed; loading runs with the controls off.
    m_md->beforePost = [](db::Dataset &d) {
        // Speichern depends on this check too: it posts with the controls off, so the 0 it writes
        // to Modified is not turned back into 1.
        if (!d.controlsDisabled())
            d.findField(QStringLiteral("Modified"))->setValue(1);
    };
}

// Defined here, where MemTable is a complete type, as unique_ptr needs for deleting it.
TFachEinstellungenDaten::~TFachEinstellungenDaten() = default;

void TFachEinstellungenDaten::zeileAnhaengen(int typ, int wasSet, const QString &gliederung,
                                             qint64 fachklasseId, const QString &text,
                                             const QString &sortierung, const QVariantList &werte)
{
    // The row is built in the field order set by the constructor. Within the nine values, 3 to 5
    // are flags, 0 to 2 and 8 are numbers, and 6 and 7 are texts taken as they are.
    QVariantList row{gliederung, fachklasseId, text};
    for (int i = 0; i < 9; ++i) {
        QVariant v = werte.value(i);
        if (i >= 3 && i <= 5)
            v = flagge(v);
        else if (i == 0 || i == 1 || i == 2 || i == 8)
            v = zahlOderNull(v);
        row << v;
    }
    // A row that is not in the database yet (wasSet 0) starts with Modified 1, so that Speichern
    // inserts it even when the user never edits it.
    row << sortierung << typ << wasSet << 0 << (wasSet ? 0 : 1);
    m_md->appendRow(row);
}

bool TFachEinstellungenDaten::hatZeile(const QString &gliederung, qint64 fachklasseId) const
{
    // A negative fachklasseId asks for any row of the branch, be it a branch or a class row. Typ 0
    // is left out because its Gliederung holds a title, not a branch.
    const int gl = m_md->fieldIndex(QStringLiteral("Gliederung"));
    const int fk = m_md->fieldIndex(QStringLiteral("Fachklasse_ID"));
    const int typ = m_md->fieldIndex(QStringLiteral("Typ"));
    for (int r = 0; r < m_md->recordCount(); ++r)
        if (m_md->rowValue(r, typ).toInt() > 0 && m_md->rowValue(r, gl).toString() == gliederung &&
            (fachklasseId < 0 || m_md->rowValue(r, fk).toLongLong() == fachklasseId))
            return true;
    return false;
}

bool TFachEinstellungenDaten::Laden(QString *fehler)
{
    m_md->close();
    if (!m_md->createDataset())
        return false;
    m_def.clear();
    db::ResultSet fach;
    if (!m_con.select(QStringLiteral("select * from EigeneSchule_Faecher where ID=?"), fach, {m_fachId}) ||
        fach.rows.isEmpty()) {
        // No row and no database error means that the subject was deleted in the meantime;
        // otherwise the connection's own message is passed on.
        if (fehler)
            *fehler = fach.rows.isEmpty() && m_con.lastErrorText().isEmpty()
                          ? QStringLiteral("Das Fach gibt es nicht mehr.")
                          : m_con.lastErrorText();
        return false;
    }
    // Read in the order of kFachSpalten, whose entries pair with kWerte by position: value 8, for
    // instance, is SortierungS2 here and Sortierung in the override rows.
    QVariantList eigene;
    for (const char *s : kFachSpalten)
        eigene << spalte(fach, fach.rows.first(), s);
    m_md->disableControls();
    // In character order "#" comes before letters and digits, so the subject's own row stands
    // above the branches.
    zeileAnhaengen(0, 1, kGrund, 0, QString(), QStringLiteral("#"), eigene);
    // Collects the start values for rows added later. Only empty ones are replaced: a missing
    // weight becomes 1 and a missing sort position 32000, while a stored 0 stays 0.
    for (int i = 0; i < 9; ++i) {
        QString d = eigene.value(i).toString();
        if (d.isEmpty() && (i == 1 || i == 2))
            d = QStringLiteral("1");
        if (d.isEmpty() && i == 8)
            d = QStringLiteral("32000");
        m_def << d;
    }

    // The stored rows of the subject, by branch and class.
    db::ResultSet fg;
    m_con.select(QStringLiteral("select * from Fach_Gliederungen where Fach_ID=?"), fg, {m_fachId});
    QMap<QPair<QString, qint64>, QVariantList> gespeichert;
    for (const QVariantList &r : fg.rows) {
        QVariantList werte;
        for (const char *s : kWerte)
            werte << spalte(fg, r, s);
        // A null class turns into 0 here, the same key that marks a branch row.
        gespeichert.insert(
            {spalte(fg, r, "Gliederung").toString(), spalte(fg, r, "Fachklasse_ID").toLongLong()}, werte);
    }
    db::ResultSet gl;
    m_con.select(QStringLiteral("select SGL from EigeneSchule_Schulformen order by SGL"), gl);
    // The rows follow the school's own branches and classes, so an override whose branch or class
    // is no longer listed there does not appear in the table.
    for (const QVariantList &g : gl.rows) {
        const QString sgl = g.value(0).toString();
        if (gespeichert.contains({sgl, 0}))
            zeileAnhaengen(1, 1, sgl, 0, kGliederungText, sgl, gespeichert.value({sgl, 0}));
        db::ResultSet kl;
        m_con.select(QStringLiteral("select ID, FKS, AP, Bezeichnung from EigeneSchule_Fachklassen where "
                                    "BKIndexTyp=? order by FKS, AP"),
                     kl, {sgl});
        for (const QVariantList &k : kl.rows) {
            const qint64 id = k.value(0).toLongLong();
            // Classes without a stored override are left out; they can be added through Einfuegen.
            if (!gespeichert.contains({sgl, id}))
                continue;
            const QString text =
                QStringLiteral("%1-%2: %3")
                    .arg(k.value(1).toString(), k.value(2).toString(), k.value(3).toString().trimmed());
            // A branch row sorts by the branch alone, so it comes before its classes, whose key
            // goes on with the class text. Branch "B" with FKS 12, AP 3 and the name "Koch" gives
            // the text "12-3: Koch" and the key "B12-3: Koch".
            zeileAnhaengen(2, 1, sgl, id, text, sgl + text.left(15), gespeichert.value({sgl, id}));
        }
    }
    m_md->setSortOrder(QStringLiteral("TextSortierung"));
    m_md->enableControls();
    m_md->first();
    return true;
}

QStringList TFachEinstellungenDaten::Einfuegen(const QString &gliederung, const QList<qint64> &klassenIds,
                                               const QStringList &klassenTexte)
{
    // New rows live only in the memory table until Speichern. The result lists the texts of
    // classes that were skipped because they already have a row.
    QStringList schonDa;
    if (gliederung.isEmpty())
        return schonDa;
    // New rows start from the subject's own values as loaded, not from edits made since. Empty
    // ones are passed as null, from which flagge makes "-" for the flags.
    QVariantList werte;
    for (int i = 0; i < 9; ++i)
        werte << (m_def.value(i).isEmpty() ? QVariant() : QVariant(m_def.value(i)));
    // The -1 asks for any row of the branch, so a branch row is added only when the branch does
    // not occur in the table at all.
    if (!hatZeile(gliederung, -1))
        zeileAnhaengen(1, 0, gliederung, 0, kGliederungText, gliederung, werte);
    for (qsizetype i = 0; i < klassenIds.size(); ++i) {
        // IDs and texts belong together by position. Each new row is in the table before the next
        // check, so an ID given twice is caught as well.
        const QString text = klassenTexte.value(i);
        // One row per class: a second one would be refused when saving.
        if (hatZeile(gliederung, klassenIds.at(i))) {
            schonDa << text;
            continue;
        }
        zeileAnhaengen(2, 0, gliederung, klassenIds.at(i), text, gliederung, werte);
    }
    // The order is dropped and set again so that the appended rows are sorted in among the others.
    m_md->setSortOrder(QString());
    m_md->setSortOrder(QStringLiteral("TextSortierung"));
    return schonDa;
}

QString TFachEinstellungenDaten::LoeschenAktuell()
{
    if (m_md->isEmpty())
        return {};
    // The values are taken before the delete, because the current row is gone afterwards. An empty
    // result means success, any other text is the message for the user.
    const int typ = m_md->findField(QStringLiteral("Typ"))->value().toInt();
    const QString gl = m_md->findField(QStringLiteral("Gliederung"))->asString();
    const qint64 fk = m_md->findField(QStringLiteral("Fachklasse_ID"))->value().toLongLong();
    if (typ == 0)
        return QStringLiteral("Das Fach kann hier nicht gelöscht werden");
    TFachTransaktion t(m_con);
    // A branch row takes all overrides of the subject in that branch with it, including class rows
    // that the table does not show; a class row takes only itself. The commit follows right away,
    // so cancelling the dialog later does not bring them back.
    const bool ok =
        typ == 1
            ? m_con.execute(QStringLiteral("delete from Fach_Gliederungen where Gliederung=? and Fach_ID=?"),
                            {gl, m_fachId})
            : m_con.execute(QStringLiteral("delete from Fach_Gliederungen where Gliederung=? and "
                                           "Fachklasse_ID=? and Fach_ID=?"),
                            {gl, fk, m_fachId});
    if (!ok || !t.commit())
        return m_con.lastErrorText();
    // The service holds its own copy of the overrides and would go on answering from the deleted
    // rows.
    FachEigenschaften()->Refresh();
    if (typ == 2) {
        m_md->remove();
        return {};
    }
    // The branch's rows leave the table together.
    m_md->disableControls();
    // The cursor moves on only when nothing was removed, because after a removal the following row
    // has taken its place. Calling next in both cases would skip every second row of the branch.
    for (m_md->first(); !m_md->eof();) {
        if (m_md->findField(QStringLiteral("Typ"))->value().toInt() > 0 &&
            m_md->findField(QStringLiteral("Gliederung"))->asString() == gl)
            m_md->remove();
        else
            m_md->next();
    }
    m_md->enableControls();
    m_md->first();
    return {};
}

QString TFachEinstellungenDaten::Speichern()
{
    // An edit still open in the grid is posted first; otherwise its Modified mark would be missing
    // and the loop below would pass the row over.
    if (m_md->state() == db::DatasetState::Edit || m_md->state() == db::DatasetState::Insert)
        if (!m_md->post())
            return m_md->lastError();
    // All changed rows share one transaction. The first failing row returns before the commit, and
    // the marks in the memory table stay, so the user can correct the input and save again.
    TFachTransaktion t(m_con);
    const auto wert = [this](int r, const char *f) {
        return m_md->rowValue(r, m_md->fieldIndex(QLatin1String(f)));
    };
    for (int r = 0; r < m_md->recordCount(); ++r) {
        if (wert(r, "Modified").toInt() <= 0)
            continue;
        QVariantList werte;
        for (const char *s : kWerte)
            werte << wert(r, s);
        const int typ = wert(r, "Typ").toInt();
        bool ok;
        QString was;
        // The nine values, collected in the order of kWerte, are bound to the subject's own column
        // names by position; the ID comes last for the where clause.
        if (typ == 0) {
            QStringList zuweisung;
            for (const char *s : kFachSpalten)
                zuweisung << QLatin1String(s) + QStringLiteral("=?");
            ok = m_con.execute(QStringLiteral("update EigeneSchule_Faecher set %1 where ID=?")
                                   .arg(zuweisung.join(QStringLiteral(", "))),
                               werte + QVariantList{m_fachId});
            was = kGrund;
        } else {
            // This order serves both statements below: it matches the where clause of the update
            // and the last three columns of the insert.
            const QVariantList schluessel{m_fachId, wert(r, "Gliederung"),
                                          wert(r, "Fachklasse_ID").toLongLong()};
            // WasSet tells whether the row exists in the database: 1 leads to an update, 0 to an
            // insert.
            if (wert(r, "WasSet").toInt() == 1) {
                QStringList zuweisung;
                for (const char *s : kWerte)
                    zuweisung << QLatin1String(s) + QStringLiteral("=?");
                ok = m_con.execute(
                    QStringLiteral("update Fach_Gliederungen set %1 where Fach_ID=? and Gliederung=? "
                                   "and Fachklasse_ID=?")
                        .arg(zuweisung.join(QStringLiteral(", "))),
                    werte + schluessel);
            } else {
                QStringList namen;
                for (const char *s : kWerte)
                    namen << QLatin1String(s);
                // Nine repeated placeholders and the three written out make twelve, one for each
                // of the nine values and the three keys.
                ok = m_con.execute(
                    QStringLiteral("insert into Fach_Gliederungen (%1, Fach_ID, Gliederung, "
                                   "Fachklasse_ID) values (%2?, ?, ?)")
                        .arg(namen.join(QStringLiteral(", ")), QStringLiteral("?, ").repeated(9)),
                    werte + schluessel);
            }
            const QString text = wert(r, "FachKlasseText").toString();
            // Names the failed row for the message: the branch alone for a branch row, the branch
            // and the class text for a class row.
            was = wert(r, "Gliederung").toString() + (typ == 2 ? QStringLiteral(", ") + text : QString());
        }
        if (!ok) {
            // Copied before the transaction object is destroyed on return, which could touch the
            // connection again. A duplicate key gets a message of its own, since another user may
            // have stored the same setting.
            const db::DbError e = m_con.lastError();
            return QStringLiteral("Die Einstellungen wurden nicht gespeichert.\n%1: %2")
                .arg(was,
                     e.isDuplicateKey() ? QStringLiteral("Diese Einstellung gibt es schon.") : e.message);
        }
    }
    if (!t.commit())
        return m_con.lastErrorText();
    // Reports, rules and grids ask the subject-property service: it reads what was stored.
    FachEigenschaften()->Refresh();
    // Stored: the rows count as loaded now.
    m_md->disableControls();
    // With WasSet at 1, a second save updates these rows; without it they would be inserted again
    // and hit their own keys.
    for (m_md->first(); !m_md->eof(); m_md->next()) {
        if (m_md->findField(QStringLiteral("Modified"))->value().toInt() <= 0)
            continue;
        m_md->edit();
        m_md->findField(QStringLiteral("WasSet"))->setValue(1);
        m_md->findField(QStringLiteral("Modified"))->setValue(0);
        m_md->post();
    }
    m_md->enableControls();
    return {};
}

// ---------------------------------------------------------------- branch and class choice

TFrm_GliederungFachKlasseAuswahl::TFrm_GliederungFachKlasseAuswahl(db::Connection &connection,
                                                                   QWidget *parent)
    : QDialog(parent), m_con(connection)
{
    setObjectName(QStringLiteral("Frm_GliederungFachKlasseAuswahl"));
    setWindowTitle(QStringLiteral("Gliederung und Fachklasse auswählen"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Gliederung (obligatorisch)"), this));
    lcbxGliederung = new QComboBox(this);
    lcbxGliederung->setObjectName(QStringLiteral("lcbxGliederung"));
    db::ResultSet rs;
    m_con.select(QStringLiteral("select SGL, Schulform from EigeneSchule_Schulformen order by SGL"), rs);
    for (const QVariantList &r : rs.rows)
        lcbxGliederung->addItem(QStringLiteral("%1 – %2").arg(r.value(0).toString(), r.value(1).toString()),
                                r.value(0));
    // A combo box selects the first item added to it. Taking that back makes the user choose a
    // branch, and as the change signal is connected further down, no classes are read here.
    lcbxGliederung->setCurrentIndex(-1);
    lay->addWidget(lcbxGliederung);
    lay->addWidget(new QLabel(QStringLiteral("Fachklasse (optional)"), this));
    clbFachklassen = new QListWidget(this);
    clbFachklassen->setObjectName(QStringLiteral("clbFachklassen"));
    lay->addWidget(clbFachklassen, 1);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    // Stays off until lcbxGliederungChange sees a chosen branch, so an accepted dialog has one.
    btnOK->setEnabled(false);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnAbbrechen);
    lay->addLayout(knoepfe);
    connect(lcbxGliederung, &QComboBox::currentIndexChanged, this, [this] { lcbxGliederungChange(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 380);
}

void TFrm_GliederungFachKlasseAuswahl::lcbxGliederungChange()
{
    // The list is emptied on each change, and the ticks with it, so ticked classes belong to the
    // branch now chosen.
    clbFachklassen->clear();
    btnOK->setEnabled(lcbxGliederung->currentIndex() >= 0);
    if (lcbxGliederung->currentIndex() < 0)
        return;
    db::ResultSet rs;
    m_con.select(
        QStringLiteral("select ID, FKS, AP, Bezeichnung from EigeneSchule_Fachklassen where BKIndexTyp=? "
                       "order by FKS"),
        rs, {lcbxGliederung->currentData().toString()});
    for (const QVariantList &r : rs.rows) {
        auto *item = new QListWidgetItem(
            QStringLiteral("%1-%2: %3")
                .arg(r.value(1).toString(), r.value(2).toString(), r.value(3).toString().trimmed()),
            clbFachklassen);
        // The ID travels with the item, and FachKlassenIDs reads it from there.
        item->setData(Qt::UserRole, r.value(0));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws the check box only once a check state is set; the checkable flag alone shows
        // none.
        item->setCheckState(Qt::Unchecked);
    }
}

QString TFrm_GliederungFachKlasseAuswahl::Gliederung() const
{
    return lcbxGliederung->currentIndex() >= 0 ? lcbxGliederung->currentData().toString() : QString();
}

QString TFrm_GliederungFachKlasseAuswahl::FachKlassenIDs() const
{
    // Goes through the items in the same order and with the same condition as FachKlassenText, so
    // the parts of both results match by position. Two ticked classes with the IDs 14 and 15 give
    // "14|15".
    QStringList l;
    for (int i = 0; i < clbFachklassen->count(); ++i)
        if (clbFachklassen->item(i)->checkState() == Qt::Checked)
            l << clbFachklassen->item(i)->data(Qt::UserRole).toString();
    return l.join(QLatin1Char('|'));
}

QString TFrm_GliederungFachKlasseAuswahl::FachKlassenText() const
{
    // Item texts are never empty, as they contain at least "-: ", so splitting without empty parts
    // does not shift them against the IDs.
    QStringList l;
    for (int i = 0; i < clbFachklassen->count(); ++i)
        if (clbFachklassen->item(i)->checkState() == Qt::Checked)
            l << clbFachklassen->item(i)->text();
    return l.join(QLatin1Char('|'));
}

// ---------------------------------------------------------------- settings dialog

TFrm_FachEinstellungen::TFrm_FachEinstellungen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_FachEinstellungen"));
    auto *lay = new QVBoxLayout(this);
    auto *nav = new QHBoxLayout;
    btnEinfuegen = new QToolButton(this);
    btnEinfuegen->setObjectName(QStringLiteral("btnEinfuegen"));
    btnEinfuegen->setText(QStringLiteral("+"));
    btnEinfuegen->setToolTip(QStringLiteral("Einfügen"));
    btnLoeschen = new QToolButton(this);
    btnLoeschen->setObjectName(QStringLiteral("btnLoeschen"));
    btnLoeschen->setText(QStringLiteral("−"));
    btnLoeschen->setToolTip(QStringLiteral("Löschen"));
    nav->addWidget(btnEinfuegen);
    nav->addWidget(btnLoeschen);
    nav->addStretch(1);
    lay->addLayout(nav);
    grdFE = new DataGrid(this);
    grdFE->setObjectName(QStringLiteral("grdFE"));
    // Inserting is not among the operations given to the grid: a new row needs a branch and its
    // start values, which it gets through NavigatorEinfuegen.
    grdFE->setAllowedOperations(DataGrid::AllowUpdate | DataGrid::AllowDelete);
    lay->addWidget(grdFE, 1);
    lay->addWidget(new QLabel(
        QStringLiteral("Zur Bearbeitung der Lernfelder Doppelklick in Spalte \"Lernfelder\" ausführen"),
        this));
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnAbbrechen);
    lay->addLayout(knoepfe);
    connect(btnEinfuegen, &QToolButton::clicked, this, [this] { NavigatorEinfuegen(); });
    connect(btnLoeschen, &QToolButton::clicked, this, [this] { NavigatorLoeschen(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdFE, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        // Asks for the field by column instead of comparing a number, so the check does not depend
        // on the field order of the table.
        db::Field *f = grdFE->fieldForColumn(i.column());
        if (f && f->fieldName() == QLatin1String("Lernfelder"))
            LernfelderBearbeiten();
    });
    resize(1100, 420);
}

TFrm_FachEinstellungen::~TFrm_FachEinstellungen()
{
    // The members, and with them the memory table, are destroyed before QWidget deletes the child
    // widgets. Without this line the grid would keep a pointer to a deleted table.
    grdFE->setDataset(nullptr);
}

void TFrm_FachEinstellungen::showEvent(QShowEvent *event)
{
    // Loads on the first showing only, so hiding and showing the dialog again keeps unsaved
    // changes. FCon, FFachID and FWriTelocked must be set before that.
    if (!m_daten)
        FormShow();
    QDialog::showEvent(event);
}

void TFrm_FachEinstellungen::FormShow()
{
    if (!FCon)
        return;
    m_daten = std::make_unique<TFachEinstellungenDaten>(*FCon, FFachID);
    QString fehler;
    if (!m_daten->Laden(&fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return;
    }
    db::MemTable *md = m_daten->mdFE();
    grdFE->setDataset(md);
    const struct
    {
        const char *feld, *titel;
    } spalten[] = {{"Gliederung", "Gliederung"},
                   {"FachKlasseText", "Fachklasse"},
                   {"Faechergruppe", "Bereich auf dem Zeugnis"},
                   {"GewichtungAB", "Gewichtung\nallg.-bild."},
                   {"GewichtungBB", "Gewichtung\nberufsbez."},
                   {"SchriftlichAB", "Schriftlich\nallg.-bild."},
                   {"SchriftlichBB", "Schriftlich\nberufsbez."},
                   {"GymOSFach", "Fach d.\ngymn. OS"},
                   {"Sortierung", "Sortierung\nfür Zeugnis"},
                   {"ZeugnisBez", "Zeugnisbezeichnung"},
                   {"Lernfelder", "Lernfelder"}};
    QHeaderView *h = grdFE->horizontalHeader();
    QSet<int> gezeigt;
    int ziel = 0;
    for (const auto &s : spalten) {
        const int c = md->fieldIndex(QLatin1String(s.feld));
        grdFE->setColumnTitle(QLatin1String(s.feld), QString::fromUtf8(s.titel));
        gezeigt.insert(c);
        // moveSection works with visual positions, so the present place of the column is looked up
        // each time, as earlier moves have shifted it. Sortierung, field 11 counted from 0, ends
        // up at position 8.
        h->moveSection(h->visualIndex(c), ziel++);
    }
    // Hides the fields not listed above, such as Fachklasse_ID, Typ and Modified, which the code
    // needs but the user should not edit.
    for (int c = 0; c < md->fieldCount(); ++c)
        grdFE->setColumnHidden(c, !gezeigt.contains(c));
    // Gliederung is part of the key in the where clause of Speichern; a changed value would no
    // longer find the stored row.
    md->findField(QStringLiteral("Gliederung"))->setReadOnly(true);
    md->findField(QStringLiteral("FachKlasseText"))->setReadOnly(true);
    for (const char *f : {"SchriftlichAB", "SchriftlichBB", "GymOSFach"})
        grdFE->setCheckBoxColumn(QLatin1String(f));
    grdFE->setMemoColumn(QStringLiteral("Lernfelder"));
    DataGrid::ValueList gruppen;
    if (db::MemTable *g = rest::DM_REST ? rest::DM_REST->mtblFachgruppen : nullptr) {
        const int k = g->fieldIndex(QStringLiteral("schluessel"));
        const int t = g->fieldIndex(QStringLiteral("text"));
        // A closed catalogue or a missing column yields no entries, and the column then keeps its
        // plain numbers.
        for (int r = 0; g->isActive() && k >= 0 && t >= 0 && r < g->recordCount(); ++r)
            gruppen.append({g->rowValue(r, k).toString(), g->rowValue(r, t).toString()});
    }
    if (!gruppen.isEmpty())
        grdFE->setValueList(QStringLiteral("Faechergruppe"), gruppen);
    grdFE->setReadOnly(FWriTelocked);
    btnEinfuegen->setVisible(!FWriTelocked);
    btnLoeschen->setVisible(!FWriTelocked);
}

void TFrm_FachEinstellungen::NavigatorEinfuegen()
{
    if (!m_daten || FWriTelocked)
        return;
    TFrm_GliederungFachKlasseAuswahl auswahl(*FCon, this);
    if (ui::execModal(&auswahl) != QDialog::Accepted)
        return;
    QList<qint64> ids;
    // Skipping empty parts matters when no class is ticked: the empty text would otherwise give
    // one ID of 0. The list stays empty and Einfuegen looks only after the branch row.
    for (const QString &id : auswahl.FachKlassenIDs().split(QLatin1Char('|'), Qt::SkipEmptyParts))
        ids << id.toLongLong();
    const QStringList schonDa = m_daten->Einfuegen(
        auswahl.Gliederung(), ids, auswahl.FachKlassenText().split(QLatin1Char('|'), Qt::SkipEmptyParts));
    if (!schonDa.isEmpty())
        ui::MessageDialog(QStringLiteral("Für diese Fachklassen gibt es schon eine Einstellung:\n") +
                              schonDa.join(QLatin1Char('\n')),
                          ui::mtInformation, ui::mbOK);
}

void TFrm_FachEinstellungen::NavigatorLoeschen()
{
    if (!m_daten || FWriTelocked || m_daten->mdFE()->isEmpty())
        return;
    db::MemTable *md = m_daten->mdFE();
    const int typ = md->findField(QStringLiteral("Typ"))->value().toInt();
    // Stops before the question is asked; LoeschenAktuell checks the same again for callers that
    // come without the dialog.
    if (typ == 0) {
        ui::MessageDialog(QStringLiteral("Das Fach kann hier nicht gelöscht werden"), ui::mtError, ui::mbOK);
        return;
    }
    // Deleting a branch row also removes its class rows, so the question speaks of all data for
    // the branch.
    const QString frage = typ == 1
                              ? QStringLiteral("Alle Daten des Faches zur ausgewählten Gliederung löschen?")
                              : QStringLiteral("Datensatz löschen?");
    if (ui::MessageDialog(frage, ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    const QString fehler = m_daten->LoeschenAktuell();
    if (!fehler.isEmpty())
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
}

void TFrm_FachEinstellungen::LernfelderBearbeiten()
{
    if (!m_daten || FWriTelocked || m_daten->mdFE()->isEmpty())
        return;
    db::MemTable *md = m_daten->mdFE();
    TfrmRichEdit editor(this);
    editor.setWindowTitle(QStringLiteral("Lernfelder"));
    editor.setRichText(md->findField(QStringLiteral("Lernfelder"))->asString());
    if (ui::execModal(&editor) != QDialog::Accepted)
        return;
    // If the row is already being edited, the text joins that edit and is posted together with it.
    if (md->state() == db::DatasetState::Browse)
        md->edit();
    md->findField(QStringLiteral("Lernfelder"))->setValue(editor.RichText());
    // The post runs beforePost, which marks the row as changed; the database gets the text when
    // the user presses OK.
    md->post();
}

void TFrm_FachEinstellungen::btnOKClick()
{
    // With nothing loaded or with writing locked, OK only closes the dialog, and the caller sees
    // it as cancelled.
    if (!m_daten || FWriTelocked) {
        reject();
        return;
    }
    const QString fehler = m_daten->Speichern();
    if (!fehler.isEmpty()) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        // The dialog stays open after a failed save, so the input is not lost.
        return;
    }
    accept();
}
