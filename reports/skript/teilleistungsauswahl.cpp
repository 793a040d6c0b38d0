// The choices of the additional report data: subjects with kinds of partial grade, and support
// measures; and the registration of all five report-data dialogs at program start.

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "reports/dmreports.h"
#include "reports/skript/berichtsdatenauswahl.h"
#include "reports/skript/skriptfunktionen.h"
#include "reports/wechselhandler.h"
#include "signin/settings.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace reports::skript::teilleistungsauswahl_detail {

// The student selection comes as a statement with its bound values; it goes into the statement
// as it is, its values bound in place.
bool lesen(db::Connection &con, const QString &sql, const QVariantList &werte, db::MemTable &ziel,
           QString *fehler)
{
    db::ResultSet rs;
    // The select runs into a separate result first, so when it fails the target table keeps the
    // rows it had.
    if (!con.select(sql, rs, werte)) {
        if (fehler)
            *fehler = con.lastErrorText();
        return false;
    }
    ziel.emptyTable();
    ziel.loadRows(rs.rows);
    // Leaves the table on its first record, which GUIDListe relies on when the grid has no current
    // index.
    ziel.first();
    return true;
}

// Joins one column of the ticked rows with commas: rows with 3 and 7 give 3,7 or, with quoten,
// '3','7'. No ticked row gives an empty text. The column number counts hidden columns too, and the
// edit role supplies the stored value rather than its display form.
QString ausgewaehlt(const DataGrid *grid, int spalte, bool quoten)
{
    QStringList out;
    for (int r : grid->checkedRows()) {
        const QString v = grid->model()->index(r, spalte).data(Qt::EditRole).toString();
        out << (quoten ? QLatin1Char('\'') + v + QLatin1Char('\'') : v);
    }
    return out.join(QLatin1Char(','));
}

// Builds a read-only grid with a tick box per row. The parent owns the grid but the table stays
// separate, so whoever deletes the table must first detach it with setDataset(nullptr), as both
// dialog destructors do.
DataGrid *gitter(QWidget *parent, db::MemTable *t, const QString &name)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(name);
    g->setReadOnly(true);
    g->setDataset(t);
    g->setRowCheckBoxes(true);
    g->horizontalHeader()->setStretchLastSection(true);
    // The settings object may not exist; the grid then keeps its default lines.
    if (TessilSettings)
        g->setGridLines(TessilSettings->FPrivateSettings.ColLines, TessilSettings->FPrivateSettings.RowLines);
    return g;
}

// Connects the buttons to accept and reject, which is where the result that the asking functions
// compare with Accepted comes from.
QDialogButtonBox *knoepfe(QDialog *dlg)
{
    auto *k = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    k->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(k, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(k, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return k;
}

} // namespace reports::skript::teilleistungsauswahl_detail

namespace reports::skript {

namespace tla = teilleistungsauswahl_detail;

// Sets up two in-memory tables and the grids that show them; no data is read until Laden. The
// fields stand in the order of the select lists there, so change both together. The ID has to
// remain in column 0, which is hidden here and read by the two ID getters.
TfrmTeilleistungsAuswahl::TfrmTeilleistungsAuswahl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTeilleistungsAuswahl"));
    setWindowTitle(reports::AuswahlTeilleistungen);
    resize(640, 420);
    using T = db::FieldType;
    mtFaecher = new db::MemTable(this);
    mtFaecher->addField(QStringLiteral("ID"), T::Integer);
    mtFaecher->addField(QStringLiteral("FachKrz"), T::String, 20);
    mtFaecher->addField(QStringLiteral("Bezeichnung"), T::String, 255);
    mtFaecher->createDataset();
    mtArten = new db::MemTable(this);
    mtArten->addField(QStringLiteral("ID"), T::Integer);
    mtArten->addField(QStringLiteral("Bezeichnung"), T::String, 255);
    mtArten->createDataset();

    auto *haupt = new QVBoxLayout(this);
    auto *gitterZeile = new QHBoxLayout;
    auto *links = new QGroupBox(QStringLiteral("Fächer auswählen"), this);
    auto *rechts = new QGroupBox(QStringLiteral("Teilleistungsarten auswählen"), this);
    grdFaecher = tla::gitter(links, mtFaecher, QStringLiteral("grdFaecher"));
    grdArten = tla::gitter(rechts, mtArten, QStringLiteral("grdArten"));
    grdFaecher->setColumnHidden(0, true);
    grdFaecher->setColumnTitle(QStringLiteral("FachKrz"), QStringLiteral("Fach"));
    grdArten->setColumnHidden(0, true);
    (new QVBoxLayout(links))->addWidget(grdFaecher);
    (new QVBoxLayout(rechts))->addWidget(grdArten);
    gitterZeile->addWidget(links);
    gitterZeile->addWidget(rechts);
    haupt->addLayout(gitterZeile, 1);
    haupt->addWidget(tla::knoepfe(this));
}

// Tables and grids are both children of the dialog and are deleted after this body. The tables
// were made first, so a grid could still point at a deleted table if it were not detached here.
TfrmTeilleistungsAuswahl::~TfrmTeilleistungsAuswahl()
{
    grdFaecher->setDataset(nullptr);
    grdArten->setDataset(nullptr);
}

// Fills both lists for the students and the section in the question. A subject or kind appears
// only if at least one of those students has a partial grade with it in that section. Call it
// before showing the dialog; on false the lists may be incomplete and fehler, if given, holds the
// database's message.
bool TfrmTeilleistungsAuswahl::Laden(db::Connection &con, const reports::TZusatzAuswahlFrage &frage, QString *fehler)
{
    const QString schueler = frage.SchuelerIDSQLText;
    // The values follow the question marks from left to right: the section's mark stands before
    // the inserted student statement. Section 12 and a student statement with the single value 5
    // give 12, 5. Both selects keep this order and so can share the list.
    QVariantList werte{frage.SJA_ID};
    werte += frage.SchuelerIDWerte;
    // The && skips the second select when the first fails, so the error text of the first is not
    // overwritten.
    const bool ok =
        tla::lesen(con,
                   QStringLiteral("select F.ID, F.FachKrz, F.Bezeichnung from EigeneSchule_Faecher F where F.ID in "
                                  "(select L.Fach_ID from SchuelerLeistungsdaten L, SchuelerLernabschnittsdaten A, "
                                  "SchuelerEinzelleistungen T where L.Abschnitt_ID=A.ID and "
                                  "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and A.Schueler_ID in (%1) and "
                                  "T.Leistung_ID=L.ID) order by F.FachKrz")
                       .arg(schueler),
                   werte, *mtFaecher, fehler) &&
        tla::lesen(con,
                   QStringLiteral("select TA.ID, TA.Bezeichnung from K_Einzelleistungen TA where TA.ID in (select "
                                  "T.Art_ID from SchuelerEinzelleistungen T, SchuelerLeistungsdaten L, "
                                  "SchuelerLernabschnittsdaten A where L.Abschnitt_ID=A.ID and "
                                  "A.Schuljahresabschnitts_ID=? and A.WechselNr=0 and A.Schueler_ID in (%1) and "
                                  "T.Leistung_ID=L.ID) order by TA.Sortierung")
                       .arg(schueler),
                   werte, *mtArten, fehler);
    // every row starts chosen
    grdFaecher->selectAll();
    grdArten->selectAll();
    return ok;
}

// The ticked subjects as plain numbers with commas between them; empty when none is ticked.
QString TfrmTeilleistungsAuswahl::Faecher_IDs() const
{
    return tla::ausgewaehlt(grdFaecher, 0, false);
}

QString TfrmTeilleistungsAuswahl::TeilleistungsArten_IDs() const
{
    return tla::ausgewaehlt(grdArten, 0, false);
}

// Builds the table, the choice between current and all measures, and the grid. Column positions
// matter beyond the display: 3 is the hidden key that GUIDListe reads and 6 the mark that colours
// a row. A new field must therefore go behind them, or those numbers and the select list in lesen
// must change too.
TfrmFoerderAuswahl::TfrmFoerderAuswahl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFoerderAuswahl"));
    setWindowTitle(reports::AuswahlFoerdermassnahmen);
    resize(720, 420);
    using T = db::FieldType;
    mtFoerder = new db::MemTable(this);
    mtFoerder->addField(QStringLiteral("Name"), T::String, 120);
    mtFoerder->addField(QStringLiteral("Vorname"), T::String, 80);
    mtFoerder->addField(QStringLiteral("Klasse"), T::String, 15);
    mtFoerder->addField(QStringLiteral("GU_ID"), T::String, 40);
    mtFoerder->addField(QStringLiteral("DatumAngelegt"), T::Date);
    mtFoerder->addField(QStringLiteral("Faecher"), T::String, 255);
    mtFoerder->addField(QStringLiteral("Abgeschlossen"), T::String, 1);
    mtFoerder->createDataset();

    auto *haupt = new QVBoxLayout(this);
    auto *anzeige = new QHBoxLayout;
    anzeige->addWidget(new QLabel(QStringLiteral("Anzeige:"), this));
    rbAktuell = new QRadioButton(QStringLiteral("Fördermaßnahmen im aktuellen Abschnitt"), this);
    rbAlle = new QRadioButton(QStringLiteral("Alle Fördermaßnahmen"), this);
    // Set before the signal is connected, so building the dialog starts no read.
    rbAktuell->setChecked(true);
    anzeige->addWidget(rbAktuell);
    anzeige->addWidget(rbAlle);
    anzeige->addStretch(1);
    haupt->addLayout(anzeige);
    grdFoerder = tla::gitter(this, mtFoerder, QStringLiteral("grdFoerder"));
    grdFoerder->setColumnHidden(3, true);
    grdFoerder->setColumnTitle(QStringLiteral("DatumAngelegt"), QStringLiteral("Angelegt am"));
    grdFoerder->setColumnTitle(QStringLiteral("Faecher"), QStringLiteral("Fächer"));
    // closed measures stand back in the button colour
    grdFoerder->OnGetCellParams = [this](int row, int, QStyleOptionViewItem &option) {
        // A "+" in the field Abgeschlossen marks a closed measure; any other content leaves the
        // normal background.
        if (grdFoerder->model()->index(row, 6).data(Qt::EditRole).toString() == QLatin1String("+"))
            option.backgroundBrush = palette().button();
    };
    haupt->addWidget(grdFoerder, 1);
    haupt->addWidget(tla::knoepfe(this));
    // One connection is enough: the two buttons exclude each other, so each switch toggles this
    // one exactly once, on or off. Until Laden has set the connection there is nothing to read
    // from.
    connect(rbAktuell, &QRadioButton::toggled, this, [this] {
        if (m_con)
            lesen();
    });
}

// Same reason as in the other dialog: the table is an older child than the grid and must be
// detached before the children go.
TfrmFoerderAuswahl::~TfrmFoerderAuswahl()
{
    grdFoerder->setDataset(nullptr);
}

// Keeps the connection's address and a copy of the question, because switching the display reads
// again while the dialog is open. The connection must therefore outlive the dialog.
bool TfrmFoerderAuswahl::Laden(db::Connection &con, const reports::TZusatzAuswahlFrage &frage, QString *fehler)
{
    m_con = &con;
    m_frage = frage;
    const bool ok = lesen();
    // lesen passes no error target on, so the text is fetched from the connection here, before
    // another statement can replace it.
    if (!ok && fehler)
        *fehler = con.lastErrorText();
    return ok;
}

// Builds the statement from the stored question and the current radio button, for the first load
// and for each switch.
bool TfrmFoerderAuswahl::lesen()
{
    QString sql = QStringLiteral("select S.Name, S.Vorname, K.Klasse, FE.GU_ID, FE.DatumAngelegt, FE.Faecher, "
                                 "FE.Abgeschlossen from Schueler S, SchuelerFoerderempfehlungen FE, Klassen K, "
                                 "SchuelerLernabschnittsdaten A where S.ID in (%1) and A.Schueler_ID=S.ID")
                      .arg(m_frage.SchuelerIDSQLText);
    // Here the student values come first, because their statement stands ahead of the section's
    // question mark. With student value 5 and section 12 the list is 5, 12, the reverse of the
    // other dialog. Without the section condition its value must be left out as well, or marks and
    // values no longer match in number.
    QVariantList werte = m_frage.SchuelerIDWerte;
    if (rbAktuell->isChecked()) {
        sql += QStringLiteral(" and A.Schuljahresabschnitts_ID=?");
        werte << m_frage.SJA_ID;
    }
    sql += QStringLiteral(" and FE.Abschnitt_ID=A.ID and K.ID=A.Klassen_ID order by K.Klasse, S.Name, S.Vorname, "
                          "FE.DatumAngelegt desc");
    // The selection belongs to the rows shown so far; it is dropped before they are replaced so
    // that it cannot settle on other measures in the new list.
    grdFoerder->clearSelection();
    return tla::lesen(*m_con, sql, werte, *mtFoerder, nullptr);
}

// Returns the chosen keys in single quotes, for two ticked rows 'A1','B2'. Ticked rows take
// precedence over the current row, and an empty table gives an empty text.
QString TfrmFoerderAuswahl::GUIDListe() const
{
    const QString gewaehlt = tla::ausgewaehlt(grdFoerder, 3, true);
    if (!gewaehlt.isEmpty())
        return gewaehlt;
    // nothing ticked: the current row
    if (mtFoerder->isEmpty())
        return {};
    // Without a current cell in the grid, the table's current record decides.
    const QModelIndex i = grdFoerder->currentIndex();
    const QString guid = i.isValid() ? grdFoerder->model()->index(i.row(), 3).data(Qt::EditRole).toString()
                                     : mtFoerder->fieldByName(QStringLiteral("GU_ID"))->asString();
    // An empty key gives an empty text, not a pair of quotes, so the caller can still test for
    // "nothing chosen".
    return guid.isEmpty() ? QString() : QLatin1Char('\'') + guid + QLatin1Char('\'');
}

namespace teilleistungsauswahl_detail {

// Asks with the dialog and hands back two texts: subjects first, kinds of partial grade second.
// Without a connection, after a failed load or on cancel it returns false and leaves listen as it
// was. Accepting with nothing ticked still returns true, with empty texts.
bool teilleistungenFragen(const reports::TZusatzAuswahlFrage &frage, QStringList &listen)
{
    if (!frage.Verbindung)
        return false;
    TfrmTeilleistungsAuswahl dlg;
    if (!dlg.Laden(*frage.Verbindung, frage) || ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    listen = QStringList{dlg.Faecher_IDs(), dlg.TeilleistungsArten_IDs()};
    return true;
}

// Follows the same pattern with a single text, the quoted keys. It is empty if the dialog is
// accepted while the list has no rows.
bool foerderFragen(const reports::TZusatzAuswahlFrage &frage, QStringList &listen)
{
    if (!frage.Verbindung)
        return false;
    TfrmFoerderAuswahl dlg;
    if (!dlg.Laden(*frage.Verbindung, frage) || ui::execModal(&dlg) != QDialog::Accepted)
        return false;
    listen = QStringList{dlg.GUIDListe()};
    return true;
}

// The printer's course step takes the IDs and builds qryKurse from them.
bool kurseFragen(TdmReports &dm, QList<int> &ids)
{
    // Emptied first so that the test below sees only IDs from this call; success needs both a
    // non-empty return value and at least one ID.
    ids.clear();
    return !KursauswahlZeigen(dm, nullptr, &ids).isEmpty() && !ids.isEmpty();
}

// The constant exists so that its initialiser runs at program start. It only records the two
// functions; the dialogs are registered when FamilienZustaendeAnlegen calls the first one.
const bool zustand = FamilienZustandRegistrieren(&BerichtsdatenDialogeAnmelden, &BerichtsdatenDialogeAbmelden);

} // namespace teilleistungsauswahl_detail

// The captions serve as keys for the additional choices and are also the window titles of the
// dialogs. Whatever is registered here needs its counterpart in BerichtsdatenDialogeAbmelden.
void BerichtsdatenDialogeAnmelden()
{
    reports::ZusatzAuswahlAnmelden(reports::AuswahlTeilleistungen, &tla::teilleistungenFragen);
    reports::ZusatzAuswahlAnmelden(reports::AuswahlFoerdermassnahmen, &tla::foerderFragen);
    reports::KursAuswahlRegistrieren(&tla::kurseFragen);
    LernplattformAuswahlRegistrieren([](TdmReports &dm) { return LernplattformAuswaehlen(dm); });
}

// Registers empty handlers under the same keys, so no function of this module stays reachable
// through them after the family states are freed.
void BerichtsdatenDialogeAbmelden()
{
    reports::ZusatzAuswahlAnmelden(reports::AuswahlTeilleistungen, {});
    reports::ZusatzAuswahlAnmelden(reports::AuswahlFoerdermassnahmen, {});
    reports::KursAuswahlRegistrieren({});
    LernplattformAuswahlRegistrieren({});
}

} // namespace reports::skript
