/*
 * Edits which course kind is assigned to the subjects of one section, with a data class over the
 * assignment rows and a grid window on top of it. The window's writes go through Setzen, Loeschen
 * and VorhandeneFaecherUebernehmen, which check the right handed in before they move the shared
 * row cursor or change a row. The same dataset reports changes back to the window through a data
 * source, and that reload waits for the event loop. Zeigen has to run before the window can write,
 * because it stores the right and the section the right belongs to.
 */
#include "selection/zuweisungen.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHash>
#include <QTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "ui/msgdialog.h"

namespace {

// Returns false in every case, so a caller can store the text and leave in one statement. A null
// pointer drops the text.
bool zwFehler(QString *fehler, const QString &text)
{
    if (fehler)
        *fehler = text;
    return false;
}

QString zwKeinRecht()
{
    return QStringLiteral("Sie dürfen die Leistungsdaten dieses Lernabschnitts nicht ändern.");
}

} // namespace

// The first value is the key stored in Kursart, the second the text shown in the grid. Setzen
// refuses a key that is not in this list, so a new kind has to be added here first.
const QList<std::pair<QString, QString>> &ZuweisungsKursarten()
{
    static const QList<std::pair<QString, QString>> arten{
        {QStringLiteral("G"), QStringLiteral("G-Kurs")},
        {QStringLiteral("E"), QStringLiteral("E-Kurs")},
        {QStringLiteral("FFU"), QStringLiteral("Fachbezogener Förderunterricht")},
        {QStringLiteral("FUF"), QStringLiteral("Fachunabhängiger Förderunterricht")},
        {QStringLiteral("EGS1"), QStringLiteral("Ergänzungsstunden")},
        {QStringLiteral("EGSN"), QStringLiteral("Ergänzungsstunden mit Benotung")}};
    return arten;
}

// The ID comes from the current record of the master dataset, in the field named by masterFields,
// and not from the assignment rows, which may be empty. A missing link, a closed or empty master
// or an unknown field gives 0, which Setzen treats as no section.
qint64 TZuweisungenDaten::Abschnitt() const
{
    db::DataSource *m = m_zeilen.masterSource();
    db::Dataset *la = m ? m->dataset() : nullptr;
    db::Field *id = la && la->isActive() && !la->isEmpty() ? la->findField(m_zeilen.masterFields()) : nullptr;
    return id ? id->asLargeInt() : 0;
}

bool TZuweisungenDaten::zeilenOffen(QString *fehler)
{
    if (m_zeilen.isActive() || m_zeilen.open())
        return true;
    return zwFehler(fehler, m_zeilen.lastError());
}

// Goes through the rows by index and takes the abbreviations from a map read once, instead of one
// query per row. A subject ID missing from that map gets an empty abbreviation. A failed read also
// returns an empty list, so only a caller passing fehler can tell it from a section without
// assignments.
QList<TZuweisung> TZuweisungenDaten::Lesen(QString *fehler)
{
    QList<TZuweisung> liste;
    if (!zeilenOffen(fehler))
        return liste;
    QHash<qint64, QString> kuerzel;
    db::ResultSet rs;
    if (!m_c.select(QStringLiteral("select ID, FachKrz from EigeneSchule_Faecher"), rs)) {
        zwFehler(fehler, m_c.lastErrorText());
        return liste;
    }
    for (const QVariantList &r : rs.rows)
        kuerzel.insert(r[0].toLongLong(), r[1].toString());
    const int f = m_zeilen.fieldIndex(QStringLiteral("Fach_ID"));
    const int k = m_zeilen.fieldIndex(QStringLiteral("Kursart"));
    for (int r = 0; f >= 0 && k >= 0 && r < m_zeilen.recordCount(); ++r) {
        const qint64 fach = m_zeilen.rowValue(r, f).toLongLong();
        liste.append({fach, kuerzel.value(fach), m_zeilen.rowValue(r, k).toString()});
    }
    return liste;
}

// The result follows the section's own sort order, which also decides which subject neueZeile
// offers first. A subject with several matching grade rows appears several times.
QList<TZuweisungsFach> TZuweisungenDaten::Faecher(QString *fehler)
{
    QList<TZuweisungsFach> liste;
    db::ResultSet rs;
    if (!m_c.select(QStringLiteral("SELECT L.Fach_ID, F.FachKrz, F.Bezeichnung, L.Kursart FROM "
                                   "SchuelerLeistungsdaten L, EigeneSchule_Faecher F WHERE L.Abschnitt_ID=? "
                                   "and F.ID=L.Fach_ID AND L.Kursart IN ('E', 'E_H', 'G', 'G_H') "
                                   "ORDER BY L.Sortierung"),
                    rs, {Abschnitt()})) {
        zwFehler(fehler, m_c.lastErrorText());
        return liste;
    }
    for (const QVariantList &r : rs.rows)
        liste.append({r[0].toLongLong(), r[1].toString(), r[2].toString(), r[3].toString()});
    return liste;
}

// Expects the rows to be in edit or append state already. Success is judged by what the rows hold
// afterwards and not by the result of post.
bool TZuweisungenDaten::speichern(qint64 fach, const QString &kursart)
{
    m_zeilen.fieldByName(QStringLiteral("Abschnitt_ID"))->setValue(Abschnitt());
    m_zeilen.fieldByName(QStringLiteral("Fach_ID"))->setValue(fach);
    m_zeilen.fieldByName(QStringLiteral("Kursart"))->setValue(kursart);
    // the handler writes, reopens the rows and ends the post itself; a failure it has shown
    m_zeilen.post();
    // Still being in edit or insert state means that the post did not go through. The buffer is
    // dropped so that the lookup below sees only stored rows.
    if (m_zeilen.state() != db::DatasetState::Browse)
        m_zeilen.cancel();
    // With kursart "E", a row that still holds "G" counts as a failure. Only the stored side is
    // trimmed here, so callers have to pass kursart already trimmed.
    return m_zeilen.locate(QStringLiteral("Fach_ID"), fach) &&
           m_zeilen.fieldByName(QStringLiteral("Kursart"))->asString().trimmed() == kursart;
}

// The checks on right, kind, subject and section come before the rows are opened, so a refused
// call leaves the dataset untouched. The kind is trimmed first: " E " is accepted and stored as
// "E".
bool TZuweisungenDaten::Setzen(qint64 fach, const QString &kursart, bool darf, QString *fehler)
{
    if (!darf)
        return zwFehler(fehler, zwKeinRecht());
    const QString ka = kursart.trimmed();
    bool bekannt = false;
    for (const auto &[k, t] : ZuweisungsKursarten())
        bekannt = bekannt || k == ka;
    if (!bekannt)
        return zwFehler(fehler, QStringLiteral("Kursart: \"%1\" ist keine der möglichen Kursarten.").arg(ka));
    if (fach <= 0)
        return zwFehler(fehler, QStringLiteral("Fach: Bitte wählen Sie ein Fach aus."));
    if (Abschnitt() <= 0)
        return zwFehler(fehler, QStringLiteral("Für den Schüler ist kein Lernabschnitt ausgewählt"));
    if (!zeilenOffen(fehler))
        return false;
    // The subject acts as the key: an existing row is edited, otherwise one is appended. Setting
    // subject 7 to "G" and later to "E" leaves one row with "E".
    const bool da = m_zeilen.locate(QStringLiteral("Fach_ID"), fach);
    if (!(da ? m_zeilen.edit() : m_zeilen.append()))
        return zwFehler(fehler, m_zeilen.lastError());
    if (!speichern(fach, ka))
        return zwFehler(fehler, QStringLiteral("Die Zuweisung konnte nicht gespeichert werden."));
    return true;
}

bool TZuweisungenDaten::Loeschen(qint64 fach, bool darf, QString *fehler)
{
    if (!darf)
        return zwFehler(fehler, zwKeinRecht());
    if (!zeilenOffen(fehler) || !m_zeilen.locate(QStringLiteral("Fach_ID"), fach))
        return true;
    m_zeilen.remove();
    // The outcome is read from the rows themselves: the deletion failed if the subject can still
    // be found.
    if (m_zeilen.locate(QStringLiteral("Fach_ID"), fach))
        return zwFehler(fehler, QStringLiteral("Die Zuweisung konnte nicht gelöscht werden."));
    return true;
}

// Returns the number of rows added, which is 0 when each subject already has one; callers must
// therefore test for a negative value and not for zero.
int TZuweisungenDaten::VorhandeneFaecherUebernehmen(bool darf, QString *fehler)
{
    if (!darf) {
        zwFehler(fehler, zwKeinRecht());
        return -1;
    }
    // A local text, because Faecher returns an empty list both for a failure and for a section
    // without such subjects; only the text tells them apart, even when the caller passed no
    // fehler.
    QString f;
    const QList<TZuweisungsFach> faecher = Faecher(&f);
    if (!f.isEmpty() || !zeilenOffen(&f)) {
        zwFehler(fehler, f);
        return -1;
    }
    // one transaction: a failed subject leaves none of the new rows behind
    int neu = 0;
    {
        // The block limits the lifetime of the transaction: on failure it has ended before the
        // rows are closed and reopened below.
        db::Transaction t(m_c);
        bool ok = t.isActive();
        // only subjects without a row; a subject listed twice gets one row
        for (int i = 0; ok && i < faecher.size(); ++i) {
            const TZuweisungsFach &z = faecher[i];
            // The lookup also sees rows appended earlier in this loop. For the subjects 3, 5, 3
            // with no rows yet, the third pass finds the row of the first, and neu ends at 2.
            if (m_zeilen.locate(QStringLiteral("Fach_ID"), z.Fach_ID))
                continue;
            ok = m_zeilen.append() && speichern(z.Fach_ID, z.Kursart.trimmed());
            neu += ok ? 1 : 0;
        }
        if (ok && t.commit())
            return neu;
    }
    // The dataset may still hold rows appended inside the failed transaction; reopening brings it
    // back in line with the database.
    m_zeilen.close();
    m_zeilen.open();
    zwFehler(fehler, QStringLiteral("Die Fächer konnten nicht übernommen werden: ") + m_c.lastErrorText());
    return -1;
}

TFrm_Zuweisungen::TFrm_Zuweisungen(TZuweisungenDaten &daten, QWidget *parent) : QDialog(parent), m_daten(daten)
{
    setObjectName(QStringLiteral("Frm_Zuweisungen"));
    setWindowTitle(QStringLiteral("Zuweisungen"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *lay = new QVBoxLayout(this);
    auto *kopf = new QLabel(QStringLiteral("Zuweisungen für "), this);
    lay->addWidget(kopf);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont f = lblName->font();
    f.setBold(true);
    lblName->setFont(f);
    lay->addWidget(lblName);
    grd = new QTableWidget(0, 2, this);
    grd->setObjectName(QStringLiteral("grdZuweisungen"));
    grd->setHorizontalHeaderLabels({QStringLiteral("Fach"), QStringLiteral("Kursart")});
    grd->horizontalHeader()->setStretchLastSection(true);
    grd->setColumnWidth(0, 160);
    grd->verticalHeader()->hide();
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    lay->addWidget(grd, 1);
    auto *knoepfe = new QHBoxLayout;
    btnNeu = new QPushButton(QStringLiteral("Hinzufügen"), this);
    btnLoeschen = new QPushButton(QStringLiteral("Löschen"), this);
    btnUebernehmen = new QPushButton(QStringLiteral("Vorhandene Fächer übernehmen"), this);
    btnUebernehmen->setObjectName(QStringLiteral("btnUebernehmen"));
    knoepfe->addWidget(btnNeu);
    knoepfe->addWidget(btnLoeschen);
    knoepfe->addStretch();
    knoepfe->addWidget(btnUebernehmen);
    lay->addLayout(knoepfe);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    box->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
    resize(520, 360);
    connect(btnNeu, &QPushButton::clicked, this, &TFrm_Zuweisungen::neueZeile);
    connect(btnLoeschen, &QPushButton::clicked, this, &TFrm_Zuweisungen::zeileLoeschen);
    connect(btnUebernehmen, &QPushButton::clicked, this, &TFrm_Zuweisungen::uebernehmen);
    // The window owns the data source, so the notifications end with it. A change of one field is
    // ignored, as speichern sets three of them before each post.
    auto *quelle = new db::DataSource(&daten.Zeilen(), this);
    quelle->onDataChange = [this](db::DataSource &, db::Field *feld) {
        if (!feld)
            spaeterLaden();
    };
}

// A single write can report several changes, and the flag folds them into one reload. Running it
// from the event loop keeps neuLaden from reading the rows while the dataset is still changing.
// Reports to a hidden window are dropped, so Zeigen has to load the rows afresh.
void TFrm_Zuweisungen::spaeterLaden()
{
    if (m_ladenGeplant || !isVisible())
        return;
    m_ladenGeplant = true;
    QTimer::singleShot(0, this, [this] {
        m_ladenGeplant = false;
        // the right was given for the section shown; another one is read-only until shown again
        if (m_daten.Abschnitt() != m_abschnitt)
            m_darf = false;
        for (QPushButton *b : {btnNeu, btnLoeschen, btnUebernehmen})
            b->setEnabled(m_darf && m_daten.Abschnitt() > 0);
        neuLaden();
    });
}

// Fills the window but does not make it visible; that is left to the caller. The right is stored
// before neuLaden, which enables the course kind boxes by it.
void TFrm_Zuweisungen::Zeigen(const QString &nachVorname, bool darf)
{
    m_darf = darf;
    m_abschnitt = m_daten.Abschnitt();
    lblName->setText(nachVorname);
    for (QPushButton *b : {btnNeu, btnLoeschen, btnUebernehmen})
        b->setEnabled(darf && m_daten.Abschnitt() > 0);
    neuLaden();
}

// The subjects are read first because each row's box is filled from them. Every cell widget is
// created anew, so a pointer to a box or a row number taken earlier must not be used after this
// call.
void TFrm_Zuweisungen::neuLaden()
{
    m_faecher = m_daten.Faecher();
    const QList<TZuweisung> zeilen = m_daten.Lesen();
    grd->setRowCount(0);
    for (const TZuweisung &z : zeilen) {
        const int r = grd->rowCount();
        grd->insertRow(r);
        auto *fach = new QComboBox(grd);
        for (const TZuweisungsFach &f : m_faecher)
            fach->addItem(f.FachKrz, f.Fach_ID);
        // An assignment may belong to a subject without an E or G course in the section. It is
        // added to this row's box alone, so that the row shows its abbreviation and its ID can
        // still be saved or deleted.
        if (fach->findData(z.Fach_ID) < 0)
            fach->addItem(z.FachKrz, z.Fach_ID);
        fach->setCurrentIndex(fach->findData(z.Fach_ID));
        fach->setEnabled(false); // the subject is the row's key
        auto *art = new QComboBox(grd);
        for (const auto &[k, t] : ZuweisungsKursarten())
            art->addItem(t, k);
        art->setCurrentIndex(art->findData(z.Kursart.trimmed()));
        art->setEnabled(m_darf);
        grd->setCellWidget(r, 0, fach);
        grd->setCellWidget(r, 1, art);
        // The signal comes only from a choice by the user, so setting the index above writes
        // nothing. The row is looked up by its box at that moment, because a stored row number
        // could be outdated.
        connect(art, &QComboBox::activated, this, [this, art] {
            for (int i = 0; i < grd->rowCount(); ++i)
                if (grd->cellWidget(i, 1) == art)
                    ZeileSpeichern(i);
        });
    }
}

// Subject and kind are taken from the data behind the entries, not from the visible texts. After a
// successful save neuLaden replaces both boxes, so fach and art are not to be used past that
// point.
bool TFrm_Zuweisungen::ZeileSpeichern(int zeile)
{
    auto *fach = qobject_cast<QComboBox *>(grd->cellWidget(zeile, 0));
    auto *art = qobject_cast<QComboBox *>(grd->cellWidget(zeile, 1));
    if (!fach || !art)
        return false;
    QString fehler;
    if (!m_daten.Setzen(fach->currentData().toLongLong(), art->currentData().toString(), m_darf, &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return false;
    }
    neuLaden();
    return true;
}

// Takes the first free subject and starts it as "G"; the kind is then changed in the new row. With
// the subjects 3, 5, 8 and a row for 3, the new row gets 5.
void TFrm_Zuweisungen::neueZeile()
{
    // a new row takes a subject of the section that has none yet
    QList<qint64> belegt;
    for (const TZuweisung &z : m_daten.Lesen())
        belegt << z.Fach_ID;
    for (const TZuweisungsFach &f : m_faecher)
        if (!belegt.contains(f.Fach_ID)) {
            QString fehler;
            if (!m_daten.Setzen(f.Fach_ID, QStringLiteral("G"), m_darf, &fehler))
                ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
            neuLaden();
            return;
        }
    ui::MessageDialog(QStringLiteral("Alle Fächer mit E- oder G-Kurs haben bereits eine Zuweisung."),
                      ui::mtInformation, ui::mbOK);
}

// Without a selected row currentRow is -1 and nothing happens. The grid is reloaded after a
// failure too, so it shows what is really stored.
void TFrm_Zuweisungen::zeileLoeschen()
{
    const int r = grd->currentRow();
    auto *fach = r >= 0 ? qobject_cast<QComboBox *>(grd->cellWidget(r, 0)) : nullptr;
    if (!fach)
        return;
    QString fehler;
    if (!m_daten.Loeschen(fach->currentData().toLongLong(), m_darf, &fehler))
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
    neuLaden();
}

void TFrm_Zuweisungen::uebernehmen()
{
    QString fehler;
    if (m_daten.VorhandeneFaecherUebernehmen(m_darf, &fehler) < 0)
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
    neuLaden();
}
