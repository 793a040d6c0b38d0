/*
 * Builds the account dialog, the group editor dialog and the user administration page in code and
 * turns their clicks into calls on TBenutzerVerwaltung and TBenutzergruppenEditor, which do the
 * actual work. The page follows the account query: a scroll handler copies the current row to the
 * right side, and the group ticks shown there later serve as the old groups when an account is
 * edited. Group lists carry the group ID in the user role of each item, so the ticks can be read
 * back as IDs. Every action first asks for administrator rights, then opens a dialog or a
 * question, and shows the messages of the worker object when a call fails. Both the page and the
 * group editor must let go of their datasets on closing, because those belong to the data module
 * and not to the windows.
 */
#include "signin/useradminwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/rest/resthandler.h"
#include "signin/dmuseradmin.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "ui/datagrid.h"
#include "ui/messagelist.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// Only these columns, in this order and width; the others (the hash above all) stay hidden.
void spaltenZeigen(DataGrid *grid, const QList<QPair<QString, QString>> &spalten, const QList<int> &breiten)
{
    // Holds its lists by value because it runs again after this function has returned. Without a
    // dataset it does nothing, so callers bind the grid first and call this function afterwards.
    const auto anwenden = [grid, spalten, breiten] {
        db::Dataset *d = grid->dataset();
        for (int c = 0; d && c < d->fieldCount(); ++c) {
            int pos = -1;
            // The position in the list becomes the target position in the grid; a field that is
            // not listed keeps -1 and is hidden. With the list Benutzername, AnzeigeName,
            // IstAdmin, a field spelled "ANZEIGENAME" gets 1, since case is ignored.
            for (int k = 0; k < spalten.size(); ++k)
                if (spalten[k].first.compare(d->field(c)->fieldName(), Qt::CaseInsensitive) == 0)
                    pos = k;
            grid->setColumnHidden(c, pos < 0);
            if (pos >= 0) {
                // moveSection counts visible positions while c is the logical column, and earlier
                // moves may already have shifted it. The visual index is therefore looked up anew
                // for each column.
                grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(c), pos);
                if (pos < breiten.size())
                    grid->setColumnWidth(c, breiten[pos]);
            }
        }
    };
    for (const auto &s : spalten)
        grid->setColumnTitle(s.first, s.second);
    anwenden();
    // A model reset can bring other columns, so hiding, order and widths are applied again each
    // time. The grid is the context object of the connection, which ends with it. A grid without a
    // model is laid out just once.
    if (grid->model())
        QObject::connect(grid->model(), &QAbstractItemModel::modelReset, grid, anwenden);
}

void fehler(const QString &text)
{
    ui::MessageDialog(text, ui::mtError, ui::mbOK);
}

QListWidget *gruppenListe(QWidget *parent)
{
    auto *l = new QListWidget(parent);
    l->setObjectName(QStringLiteral("clbGruppen"));
    return l;
}

// Rebuilds the list with every box empty, so whoever needs ticks has to set them again afterwards.
// The group ID goes into the user role; GruppenAnkreuzen, Benutzergruppen and angekreuzteGruppen
// rely on finding it there.
void gruppenEintragen(QListWidget *liste, const TGruppenListe &gruppen, bool nurAnzeige)
{
    liste->clear();
    for (const auto &g : gruppen) {
        // Giving the list as parent both appends the item and hands over its ownership; clear()
        // above deletes the items of the previous fill.
        auto *item = new QListWidgetItem(g.second, liste);
        item->setData(Qt::UserRole, g.first);
        item->setCheckState(Qt::Unchecked);
        // The user window only shows the groups: no item takes a click.
        item->setFlags(nurAnzeige ? Qt::ItemFlags(Qt::NoItemFlags)
                                  : (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
    }
}

} // namespace

// ---------------------------------------------------------------- account dialog

TFrmNewUser::TFrmNewUser(const TGruppenListe &gruppen, db::Dataset *lehrer, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmNewUser"));
    setWindowTitle(QStringLiteral("Neue Person anlegen"));
    auto *lay = new QVBoxLayout(this);

    lay->addWidget(new QLabel(QStringLiteral("Art"), this));
    cbArt = new QComboBox(this);
    cbArt->setObjectName(QStringLiteral("cbArt"));
    // The order of the entries is part of the data: BenutzerTyp() returns the index as it is, so 0
    // must stay the general person and 1 the teacher.
    cbArt->addItems(
        {QStringLiteral("Allgemeine Benutzerin/allgemeiner Benutzer"), QStringLiteral("Lehrkraft")});
    cbArt->setPlaceholderText(QStringLiteral("<Bitte auswählen>"));
    // Filling an empty combo box selects its first entry. Going back to -1 shows the placeholder
    // and forces a choice, because Pruefen turns down a negative index.
    cbArt->setCurrentIndex(-1);
    lay->addWidget(cbArt);

    // The teacher area sits at the general area's place.
    pnlAllgemein = new QWidget(this);
    pnlAllgemein->setObjectName(QStringLiteral("pnlAllgemein"));
    auto *la = new QVBoxLayout(pnlAllgemein);
    la->setContentsMargins(0, 0, 0, 0);
    la->addWidget(new QLabel(QStringLiteral("Anzeigename"), pnlAllgemein));
    edAnzeigename = new QLineEdit(pnlAllgemein);
    edAnzeigename->setObjectName(QStringLiteral("edAnzeigename"));
    edAnzeigename->setMaxLength(255);
    la->addWidget(edAnzeigename);
    lay->addWidget(pnlAllgemein);

    pnlLehrer = new QWidget(this);
    pnlLehrer->setObjectName(QStringLiteral("pnlLehrer"));
    auto *ll = new QVBoxLayout(pnlLehrer);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new QLabel(QStringLiteral("Name der Lehrkraft"), pnlLehrer));
    cbLehrer = new QComboBox(pnlLehrer);
    cbLehrer->setObjectName(QStringLiteral("cbLehrer"));
    ll->addWidget(cbLehrer);
    lay->addWidget(pnlLehrer);
    pnlLehrer->hide();
    // Without an open teacher dataset the box just stays empty. That is the case when an existing
    // account is edited, where no teacher is chosen.
    if (lehrer && lehrer->isActive()) {
        // A ready-made NachVorname field is preferred; otherwise the entry is put together from
        // the two name fields, for example "Muster, Eva".
        db::Field *fNachVor = lehrer->findField(QStringLiteral("NachVorname"));
        const int fId = lehrer->fieldIndex(QStringLiteral("ID"));
        const int fK = lehrer->fieldIndex(QStringLiteral("Kuerzel"));
        const int fN = lehrer->fieldIndex(QStringLiteral("Nachname"));
        const int fV = lehrer->fieldIndex(QStringLiteral("Vorname"));
        for (int row = 0; row < lehrer->recordCount(); ++row) {
            const QString name = fNachVor
                                     ? lehrer->rowValue(row, fNachVor->index()).toString()
                                     : QStringLiteral("%1, %2").arg(lehrer->rowValue(row, fN).toString(),
                                                                    lehrer->rowValue(row, fV).toString());
            // Each entry carries two values: the teacher's ID in the default role, read by
            // Lehrer_ID(), and the Kuerzel one role further, which lehrerGewaehlt proposes as
            // login name.
            cbLehrer->addItem(name, lehrer->rowValue(row, fId));
            cbLehrer->setItemData(cbLehrer->count() - 1, lehrer->rowValue(row, fK), Qt::UserRole + 1);
        }
    }
    cbLehrer->setCurrentIndex(-1);

    lay->addWidget(new QLabel(QStringLiteral("Benutzername"), this));
    edBenutzername = new QLineEdit(this);
    edBenutzername->setObjectName(QStringLiteral("edBenutzername"));
    edBenutzername->setMaxLength(255);
    lay->addWidget(edBenutzername);

    lay->addWidget(new QLabel(QStringLiteral("Benutzergruppen (Kompetenzen)"), this));
    clbGruppen = gruppenListe(this);
    gruppenEintragen(clbGruppen, gruppen, false);
    lay->addWidget(clbGruppen);
    chbxAdmin = new QCheckBox(QStringLiteral("Hat Admin-Berechtigung"), this);
    chbxAdmin->setObjectName(QStringLiteral("chbxAdmin"));
    chbxAdmin->hide();
    lay->addWidget(chbxAdmin);

    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnAbbrechen);
    lay->addLayout(knoepfe);

    // The signals are connected after both combo boxes are filled and reset, so the filling
    // triggers neither artGewaehlt nor lehrerGewaehlt. OK leads to the dialog's own accept, which
    // checks the input before it closes.
    connect(btnOK, &QPushButton::clicked, this, &TFrmNewUser::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbArt, &QComboBox::currentIndexChanged, this, &TFrmNewUser::artGewaehlt);
    connect(cbLehrer, &QComboBox::currentIndexChanged, this, &TFrmNewUser::lehrerGewaehlt);
    resize(420, 460);
}

TFrmNewUser::~TFrmNewUser() = default;

// A dialog can get several show events. Only the first one may run FormShow, as a later run would
// overwrite what has been typed since. BenutzerBearbeiten calls FormShow itself beforehand, and
// then no show event repeats it.
void TFrmNewUser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_gezeigt)
        FormShow();
}

// Switches the dialog to editing when FBenutzertyp is 0 or more, and leaves it as the form for a
// new account when it is negative. The F fields must therefore be set before this runs.
void TFrmNewUser::FormShow()
{
    m_gezeigt = true;
    if (FBenutzertyp >= 0) {
        setWindowTitle(QStringLiteral("Person bearbeiten"));
        // Setting the index calls artGewaehlt while the box is still enabled, so for a teacher
        // (index 1) the teacher area appears and the general one vanishes. The lines after it undo
        // that, as editing uses the general area for both types. Disabling the box makes later
        // calls of artGewaehlt return at once.
        cbArt->setCurrentIndex(FBenutzertyp == 0 ? 0 : 1);
        cbArt->setEnabled(false);
        pnlLehrer->hide();
        pnlAllgemein->show();
        edBenutzername->setText(FBenutzername);
        edAnzeigename->setText(FAnzeigename);
        // Only a general person's display name can be changed here; for a teacher it is shown but
        // locked.
        edAnzeigename->setReadOnly(FBenutzertyp != 0);
    }
    chbxAdmin->setChecked(FIstAdmin != 0);
    // The test is for a beginning in any case, so "admin2" counts as well as "Admin". It looks at
    // the text present when the dialog opens; a name typed later is covered by Benutzergruppen(),
    // which tests again when it is read.
    if (edBenutzername->text().startsWith(QLatin1String("Admin"), Qt::CaseInsensitive)) {
        edBenutzername->setEnabled(false);
        chbxAdmin->setChecked(true);
        chbxAdmin->setEnabled(false);
    }
}

void TFrmNewUser::artGewaehlt(int index)
{
    if (!cbArt->isEnabled())
        return;
    pnlAllgemein->setVisible(index == 0);
    pnlLehrer->setVisible(index == 1);
}

// Proposes the Kuerzel as login name each time another teacher is chosen, replacing what stood in
// the field. An existing account keeps its name, and an index of -1 means that no teacher is
// selected.
void TFrmNewUser::lehrerGewaehlt(int index)
{
    if (FBenutzertyp >= 0 || index < 0)
        return;
    edBenutzername->setText(cbLehrer->itemData(index, Qt::UserRole + 1).toString());
}

void TFrmNewUser::GruppenAnkreuzen(const QList<int> &ids)
{
    for (int i = 0; i < clbGruppen->count(); ++i) {
        QListWidgetItem *item = clbGruppen->item(i);
        item->setCheckState(ids.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

// Goes through the required entries and shows a single message if one is missing. A new teacher
// account needs a chosen teacher but no display name, while an edited one (FBenutzertyp 1) needs a
// display name but no chosen teacher. A login name and at least one ticked group are needed in
// both cases.
bool TFrmNewUser::Pruefen()
{
    bool ok = cbArt->currentIndex() >= 0;
    if (ok && (FBenutzertyp >= 0 || cbArt->currentIndex() == 0))
        ok = !edAnzeigename->text().trimmed().isEmpty();
    if (ok && FBenutzertyp < 0 && cbArt->currentIndex() == 1)
        ok = cbLehrer->currentIndex() >= 0;
    ok = ok && !edBenutzername->text().trimmed().isEmpty();
    bool gruppe = false;
    for (int i = 0; i < clbGruppen->count(); ++i)
        gruppe = gruppe || clbGruppen->item(i)->checkState() == Qt::Checked;
    ok = ok && gruppe;
    if (!ok)
        fehler(QStringLiteral("Unzureichende Angaben"));
    return ok;
}

void TFrmNewUser::accept()
{
    if (Pruefen())
        QDialog::accept();
}

// The trimmed text is what leaves the dialog, in line with Pruefen, which treats a name made of
// spaces as empty.
QString TFrmNewUser::Benutzername() const
{
    return edBenutzername->text().trimmed();
}

QString TFrmNewUser::Anzeigename() const
{
    return edAnzeigename->text().trimmed();
}

QString TFrmNewUser::Benutzergruppen() const
{
    // An administrator account always keeps the administrator groups.
    const bool admin = Benutzername().startsWith(QLatin1String("Admin"), Qt::CaseInsensitive);
    // The IDs come out in list order. With 3 and 7 ticked the result is "3,7"; if the login is
    // "Admin" and an unticked group "Administrator" with ID 1 stands first, it is "1,3,7".
    QStringList ids;
    for (int i = 0; i < clbGruppen->count(); ++i) {
        QListWidgetItem *item = clbGruppen->item(i);
        if (item->checkState() == Qt::Checked ||
            (admin && item->text().startsWith(QLatin1String("Admin"), Qt::CaseInsensitive)))
            ids << QString::number(item->data(Qt::UserRole).toInt());
    }
    return ids.join(QLatin1Char(','));
}

int TFrmNewUser::BenutzerTyp() const
{
    return cbArt->currentIndex();
}

// Gives -1 for a general person and also when an account is edited, since the teacher box has no
// entries then. A caller must not take -1 for a real teacher.
qint64 TFrmNewUser::Lehrer_ID() const
{
    return BenutzerTyp() == 1 && cbLehrer->currentIndex() >= 0 ? cbLehrer->currentData().toLongLong() : -1;
}

int TFrmNewUser::IstAdmin() const
{
    return chbxAdmin->isChecked() ? 1 : 0;
}

TBenutzerAngaben TFrmNewUser::Angaben() const
{
    TBenutzerAngaben a;
    a.BenutzerTyp = BenutzerTyp();
    a.Lehrer_ID = Lehrer_ID();
    a.Benutzername = Benutzername();
    a.Anzeigename = Anzeigename();
    a.Benutzergruppen = Benutzergruppen();
    return a;
}

// ---------------------------------------------------------------- group editor

TfrmUserGroups::TfrmUserGroups(TDMUserAdmin &dm, db::Dataset *kompetenzgruppen, db::Dataset *kompetenzen,
                               QWidget *parent)
    : QDialog(parent), m_dm(dm), m_editor(dm, kompetenzgruppen, kompetenzen)
{
    setObjectName(QStringLiteral("frmUserGroups"));
    setWindowTitle(QStringLiteral("Benutzergruppen bearbeiten"));
    auto *lay = new QHBoxLayout(this);

    auto *links = new QVBoxLayout;
    grdGruppen = new DataGrid(this);
    grdGruppen->setObjectName(QStringLiteral("grdGruppen"));
    grdGruppen->setReadOnly(true);
    links->addWidget(grdGruppen);
    auto *knoepfe = new QHBoxLayout;
    btnGruppeLoeschen = new QPushButton(QStringLiteral("Gruppe löschen"), this);
    btnGruppeLoeschen->setObjectName(QStringLiteral("btnGruppeLoeschen"));
    btnNeueGruppe = new QPushButton(QStringLiteral("Neue Gruppe"), this);
    btnNeueGruppe->setObjectName(QStringLiteral("btnNeueGruppe"));
    knoepfe->addWidget(btnGruppeLoeschen);
    knoepfe->addWidget(btnNeueGruppe);
    links->addLayout(knoepfe);
    lay->addLayout(links, 2);

    gbEigenschaften = new QGroupBox(QStringLiteral("Eigenschaften der ausgewählten Gruppe"), this);
    gbEigenschaften->setObjectName(QStringLiteral("gbEigenschaften"));
    auto *rechts = new QVBoxLayout(gbEigenschaften);
    lblGruppe = new QLabel(QStringLiteral("Benutzergruppe"), gbEigenschaften);
    rechts->addWidget(lblGruppe);
    auto *zeile = new QHBoxLayout;
    edBezeichnung = new QLineEdit(gbEigenschaften);
    edBezeichnung->setObjectName(QStringLiteral("edBezeichnung"));
    edBezeichnung->setMaxLength(255);
    zeile->addWidget(edBezeichnung, 1);
    chbxAdmin = new QCheckBox(QStringLiteral("Admin-Gruppe"), gbEigenschaften);
    chbxAdmin->setObjectName(QStringLiteral("chbxAdmin"));
    zeile->addWidget(chbxAdmin);
    rechts->addLayout(zeile);
    grdRechte = new DataGrid(gbEigenschaften);
    grdRechte->setObjectName(QStringLiteral("grdRechte"));
    grdRechte->setAllowedOperations(DataGrid::AllowUpdate);
    grdRechte->setToggleOnClick(true);
    rechts->addWidget(grdRechte);
    lay->addWidget(gbEigenschaften, 3);

    connect(btnNeueGruppe, &QPushButton::clicked, this, &TfrmUserGroups::NeueGruppe);
    connect(btnGruppeLoeschen, &QPushButton::clicked, this, &TfrmUserGroups::GruppeLoeschen);
    // Uses clicked and not toggled, because steuerelementeSetzen sets the box itself and would
    // otherwise come back here. The refresh afterwards shows the mark the editor now reports,
    // which need not be the one clicked.
    connect(chbxAdmin, &QCheckBox::clicked, this, [this](bool an) {
        m_editor.AdminGruppeGeklickt(an);
        steuerelementeSetzen();
    });
    // textEdited fires for typing only. The setText in steuerelementeSetzen does not trigger it,
    // so merely showing a group does not put its row into edit mode.
    connect(edBezeichnung, &QLineEdit::textEdited, this, [this](const QString &text) {
        db::Query *q = m_dm.qryBenutzergruppen;
        if (!q->isActive() || q->isEmpty() || m_editor.IstGeschuetzt())
            return;
        // Only a row in browse state has to be switched to editing; after the first keystroke it
        // already is, and further ones just replace the value. If edit() fails, the keystroke is
        // not written to the row. Nothing is posted here.
        if (q->state() == db::DatasetState::Browse && !q->edit())
            return;
        q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(text);
    });
    // Both callbacks are there before FormShow opens the editor, so its first load can already set
    // the controls.
    m_editor.Geladen = [this] { steuerelementeSetzen(); };
    m_editor.FehlerMelden = [](const QString &text) { fehler(text); };
    resize(820, 480);
}

// Closes first, while the callbacks can still report a failed save and the controls exist.
// Afterwards they are cleared, because m_editor is destroyed only after this body and must not
// call into a window that is half gone.
TfrmUserGroups::~TfrmUserGroups()
{
    FormClose();
    m_editor.Geladen = nullptr;
    m_editor.FehlerMelden = nullptr;
}

void TfrmUserGroups::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_offen)
        FormShow();
}

// OK, cancel and closing the window all end in done, so this is the one place where the editor is
// closed before the dialog ends. The destructor covers a dialog that goes away without it.
void TfrmUserGroups::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TfrmUserGroups::FormShow()
{
    if (m_offen)
        return;
    m_offen = true;
    if (TessilSettings) {
        const auto &p = TessilSettings->FPrivateSettings;
        grdGruppen->setGridLines(p.ColLines, p.RowLines);
        grdRechte->setGridLines(p.ColLines, p.RowLines);
    }
    // Has to come before the grids are bound: spaltenZeigen looks for the fields of the dataset,
    // and the widths below are measured on the rows of the filled rights grid.
    m_editor.Oeffnen();
    grdGruppen->setDataset(m_dm.qryBenutzergruppen);
    spaltenZeigen(grdGruppen, {{QStringLiteral("Bezeichnung"), QStringLiteral("Benutzergruppe")}}, {260});
    grdGruppen->horizontalHeader()->setStretchLastSection(true);
    grdRechte->setDataset(m_dm.mtKompGrid);
    // The names of the rights show whole: each column as wide as its longest entry.
    const auto breite = [this](const char *feld, const QString &titel, int mindestens) {
        const QFontMetrics fm(grdRechte->font());
        int w = grdRechte->horizontalHeader()->fontMetrics().horizontalAdvance(titel);
        const int f = m_dm.mtKompGrid->fieldIndex(QString::fromLatin1(feld));
        for (int row = 0; f >= 0 && row < m_dm.mtKompGrid->recordCount(); ++row)
            w = std::max(w, fm.horizontalAdvance(m_dm.mtKompGrid->rowValue(row, f).toString()));
        return std::max(mindestens, w + 16);
    };
    const int kg = breite("KG_Bezeichnung", QStringLiteral("Kompetenzgruppe"), 140);
    const int ko = breite("KO_Bezeichnung", QStringLiteral("Kompetenz"), 170);
    spaltenZeigen(grdRechte,
                  {{QStringLiteral("KG_Bezeichnung"), QStringLiteral("Kompetenzgruppe")},
                   {QStringLiteral("KO_Bezeichnung"), QStringLiteral("Kompetenz")},
                   {QStringLiteral("StatusNeu"), QStringLiteral("Erteilt")}},
                  {kg, ko, 55});
    grdRechte->horizontalHeader()->setStretchLastSection(true);
    // The minimum is the sum of the three columns plus row header, scroll bar and both frame
    // edges. With kg 196 and ko 170 the columns alone need 196 + 170 + 55 = 421 pixels.
    grdRechte->setMinimumWidth(kg + ko + 55 + grdRechte->verticalHeader()->sizeHint().width() +
                               grdRechte->verticalScrollBar()->sizeHint().width() +
                               2 * grdRechte->frameWidth() + 4);
    // The larger minimum of the grid raises the size hint of the dialog. The window is widened to
    // it if needed but not made narrower.
    resize(std::max(width(), sizeHint().width()), height());
    // Of the three columns shown, this leaves StatusNeu as the one to edit, so the names of the
    // catalogue cannot be overwritten in the grid.
    for (const char *nurLesen : {"KG_Bezeichnung", "KO_Bezeichnung"})
        m_dm.mtKompGrid->fieldByName(QString::fromLatin1(nurLesen))->setReadOnly(true);
    // Read-only until the first group is loaded.
    grdGruppen->setReadOnly(m_dm.qryBenutzergruppen->isEmpty());
    steuerelementeSetzen();
}

// Runs from done and again from the destructor; clearing m_offen makes the second call do nothing.
// The grids are detached first, so they no longer show the datasets while the editor saves and
// closes them.
void TfrmUserGroups::FormClose()
{
    if (!m_offen)
        return;
    m_offen = false;
    grdRechte->setDataset(nullptr);
    grdGruppen->setDataset(nullptr);
    m_editor.Schliessen();
}

// The one place that brings the controls in line with the current group; it runs after loads,
// clicks, additions and deletions. Without a group everything is locked and the name is empty. For
// the protected group, deletion, name and mark are locked, whereas the rights follow
// RechteNurLesen().
void TfrmUserGroups::steuerelementeSetzen()
{
    db::Query *q = m_dm.qryBenutzergruppen;
    const bool da = q->isActive() && !q->isEmpty();
    const bool geschuetzt = m_editor.IstGeschuetzt();
    const bool admin = m_editor.IstAdminGruppe();
    grdGruppen->setReadOnly(!da || geschuetzt);
    btnGruppeLoeschen->setEnabled(da && !geschuetzt);
    chbxAdmin->setEnabled(da && !geschuetzt);
    lblGruppe->setEnabled(da && !geschuetzt);
    edBezeichnung->setEnabled(da && !geschuetzt);
    chbxAdmin->setChecked(admin);
    edBezeichnung->setText(da ? q->fieldByName(QStringLiteral("Bezeichnung"))->asString() : QString());
    grdRechte->setReadOnly(!da || m_editor.RechteNurLesen());
    grdRechte->viewport()->update();
}

void TfrmUserGroups::NeueGruppe()
{
    // Serves as both the suggested text and the place where the answer is returned.
    QString name = QStringLiteral("Neue Gruppe");
    if (!ui::askText(this, QStringLiteral("Neue Benutzergruppe"), QStringLiteral("Name der Gruppe"), name))
        return;
    if (!m_editor.NeueGruppe(name))
        fehler(m_editor.Fehler());
    steuerelementeSetzen();
}

void TfrmUserGroups::GruppeLoeschen()
{
    db::Query *q = m_dm.qryBenutzergruppen;
    if (!q->isActive() || q->isEmpty())
        return;
    const QString name = q->fieldByName(QStringLiteral("Bezeichnung"))->asString();
    if (ui::MessageDialog(QStringLiteral("Soll die Gruppe \"%1\" wirklich gelöscht werden?").arg(name),
                          ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    if (!m_editor.GruppeLoeschen())
        fehler(m_editor.Fehler());
    // Needed after a failure as well as a success: either way the controls must match the group
    // that is current now.
    steuerelementeSetzen();
}

// ---------------------------------------------------------------- user window

TFrmUserAdmin::TFrmUserAdmin(TDMUserAdmin &dm, QWidget *parent)
    : QWidget(parent), m_dm(dm), m_verwaltung(std::make_unique<TBenutzerVerwaltung>(dm))
{
    setObjectName(QStringLiteral("FrmUserAdmin"));
    setWindowTitle(QStringLiteral("Benutzer-Verwaltung für Tessil-Kelv"));
    auto *aussen = new QVBoxLayout(this);
    auto *layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->addWidget(layMain);
    auto *lay = new QVBoxLayout(layMain);

    auto *titel = new QLabel(QStringLiteral("Benutzer-Verwaltung für Tessil-Kelv"), layMain);
    QFont fett = titel->font();
    fett.setBold(true);
    fett.setPointSizeF(fett.pointSizeF() * 1.2);
    titel->setFont(fett);
    lay->addWidget(titel);

    auto *teiler = new QSplitter(Qt::Horizontal, layMain);
    lay->addWidget(teiler, 1);

    auto *links = new QWidget(teiler);
    auto *ll = new QVBoxLayout(links);
    ll->setContentsMargins(0, 0, 0, 0);
    grdBenutzer = new DataGrid(links);
    grdBenutzer->setObjectName(QStringLiteral("grdBenutzer"));
    grdBenutzer->setReadOnly(true);
    grdBenutzer->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdBenutzer->setContextMenuPolicy(Qt::CustomContextMenu);
    ll->addWidget(grdBenutzer, 1);
    lblHinweis = new QLabel(
        QStringLiteral("Optionen für Einzelbearbeitung (z.B. Neueingabe) über rechte Maustaste aufrufen"),
        links);
    lblHinweis->setObjectName(QStringLiteral("lblHinweis"));
    lblHinweis->setWordWrap(true);
    ll->addWidget(lblHinweis);
    auto *knoepfe = new QHBoxLayout;
    btnGruppen = new QPushButton(QStringLiteral("Benutzergruppen bearbeiten"), links);
    btnGruppen->setObjectName(QStringLiteral("btnGruppen"));
    btnLehrkraefte = new QPushButton(QStringLiteral("Alle Lehrkräfte übernehmen"), links);
    btnLehrkraefte->setObjectName(QStringLiteral("btnLehrkraefte"));
    btnZurueck = new QPushButton(QStringLiteral("Zurück"), links);
    btnZurueck->setObjectName(QStringLiteral("btnZurueck"));
    btnZurueck->hide();
    knoepfe->addWidget(btnGruppen);
    knoepfe->addWidget(btnLehrkraefte);
    knoepfe->addStretch();
    knoepfe->addWidget(btnZurueck);
    ll->addLayout(knoepfe);
    teiler->addWidget(links);

    auto *rechts = new QWidget(teiler);
    auto *lr = new QVBoxLayout(rechts);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addWidget(new QLabel(QStringLiteral("Benutzername"), rechts));
    edBenutzername = new QLineEdit(rechts);
    edBenutzername->setObjectName(QStringLiteral("edBenutzername"));
    edBenutzername->setReadOnly(true);
    lr->addWidget(edBenutzername);
    lr->addWidget(new QLabel(QStringLiteral("Anzeigename"), rechts));
    edAnzeigename = new QLineEdit(rechts);
    edAnzeigename->setObjectName(QStringLiteral("edAnzeigename"));
    edAnzeigename->setReadOnly(true);
    lr->addWidget(edAnzeigename);
    lr->addWidget(new QLabel(QStringLiteral("Benutzergruppen (Kompetenzen)"), rechts));
    clbGruppen = gruppenListe(rechts);
    lr->addWidget(clbGruppen, 1);
    chbxLogins = new QCheckBox(QStringLiteral("Login-Historie zeigen"), rechts);
    chbxLogins->setObjectName(QStringLiteral("chbxLogins"));
    lr->addWidget(chbxLogins);
    grdLogins = new DataGrid(rechts);
    grdLogins->setObjectName(QStringLiteral("grdLogins"));
    grdLogins->setReadOnly(true);
    grdLogins->hide();
    lr->addWidget(grdLogins, 1);
    teiler->addWidget(rechts);
    teiler->setStretchFactor(0, 3);
    teiler->setStretchFactor(1, 2);

    pmBenutzer = new QMenu(this);
    pmBenutzer->setObjectName(QStringLiteral("pmBenutzer"));
    actKennwortAendern = pmBenutzer->addAction(QStringLiteral("Kennwort ändern"));
    actBenutzerLoeschen = pmBenutzer->addAction(QStringLiteral("Benutzer löschen"));
    actBenutzerBearbeiten = pmBenutzer->addAction(QStringLiteral("Benutzer bearbeiten"));
    actNeuerBenutzer = pmBenutzer->addAction(QStringLiteral("Neuen Benutzer anlegen"));

    // For a scroll area such as the grid, the position of the signal refers to the viewport and
    // not to the outer frame. It is mapped from there, or the menu would open shifted by the
    // headers.
    connect(grdBenutzer, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pmBenutzer->popup(grdBenutzer->viewport()->mapToGlobal(p)); });
    connect(actKennwortAendern, &QAction::triggered, this, &TFrmUserAdmin::KennwortAendern);
    connect(actBenutzerLoeschen, &QAction::triggered, this, &TFrmUserAdmin::BenutzerLoeschen);
    connect(actBenutzerBearbeiten, &QAction::triggered, this, &TFrmUserAdmin::BenutzerBearbeiten);
    connect(actNeuerBenutzer, &QAction::triggered, this, &TFrmUserAdmin::NeuenBenutzerAnlegen);
    connect(btnGruppen, &QPushButton::clicked, this, &TFrmUserAdmin::BenutzergruppenBearbeiten);
    connect(btnLehrkraefte, &QPushButton::clicked, this, &TFrmUserAdmin::AlleLehrkraefteUebernehmen);
    // Zurueck is an optional callback set from outside; the button is created hidden, and a click
    // without a callback does nothing.
    connect(btnZurueck, &QPushButton::clicked, this, [this] {
        if (Zurueck)
            Zurueck();
    });
    // NachDemScrollen skips the login history while the box is off, so switching it on has to load
    // the entries of the current account. Switching it off just hides the grid.
    connect(chbxLogins, &QCheckBox::toggled, this, [this](bool an) {
        grdLogins->setVisible(an);
        if (an)
            m_dm.LoginsLaden(aktuelleId());
    });
}

// All six actions of the page call this first, so a new one must do the same. When
// IstAdministrator is set, it decides alone and MtnUser is not asked; without it, a missing
// MtnUser counts as no permission.
bool TFrmUserAdmin::darf()
{
    // Fail closed: without a signed-in administrator nothing here runs.
    if (IstAdministrator ? IstAdministrator() : (MtnUser && MtnUser->IsAdmin()))
        return true;
    fehler(QStringLiteral("Die Benutzerverwaltung ist nur Administratoren erlaubt."));
    return false;
}

TFrmUserAdmin::~TFrmUserAdmin()
{
    FormClose();
}

// Replaces the whole worker object, so its password rules fall back to 8 and 3 and its messages
// are gone. FormShow sets the rules of the school, so this belongs before it.
void TFrmUserAdmin::setRESTHandler(rest::TTessilRESTHandler *handler)
{
    m_verwaltung = std::make_unique<TBenutzerVerwaltung>(m_dm, handler);
}

// The -1 for a closed or empty list is what the actions and NachDemScrollen test before they read
// a field of the row.
int TFrmUserAdmin::aktuelleId() const
{
    db::Query *q = m_dm.qryBenutzer;
    return q->isActive() && !q->isEmpty() ? q->fieldByName(QStringLiteral("ID"))->asInteger() : -1;
}

// m_gruppen also supplies the account dialog and the search for the teacher group, so list and
// member are renewed together. The new items have no ticks until NachDemScrollen runs.
void TFrmUserAdmin::GruppenFuellen()
{
    m_gruppen = m_verwaltung->Gruppen();
    gruppenEintragen(clbGruppen, m_gruppen, true);
}

void TFrmUserAdmin::FormShow()
{
    if (MtnUser) {
        m_verwaltung->MinLaenge = MtnUser->MinLengthPW();
        m_verwaltung->MinQualitaet = MtnUser->MinQualityPW();
    }
    // The groups come before the account query is opened, because NachDemScrollen can tick only
    // items that already exist.
    GruppenFuellen();
    m_dm.qryBenutzer->afterScroll = [this](db::Dataset &) { NachDemScrollen(); };
    // Closing first makes open read the accounts again even if the query was already open.
    m_dm.qryBenutzer->close();
    m_dm.qryBenutzer->open();
    grdBenutzer->setDataset(m_dm.qryBenutzer);
    spaltenZeigen(grdBenutzer,
                  {{QStringLiteral("Benutzername"), QStringLiteral("Benutzername")},
                   {QStringLiteral("AnzeigeName"), QStringLiteral("Anzeigename")},
                   {QStringLiteral("IstAdmin"), QStringLiteral("Admin")}},
                  {160, 170, 60});
    grdBenutzer->horizontalHeader()->setStretchLastSection(true);
    grdLogins->setDataset(m_dm.qryLogins);
    // Both times show whole: the right side keeps the room of the login grid's two columns.
    const int zeit =
        std::max(
            grdLogins->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")),
            grdLogins->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("Abmeldung"))) +
        16;
    // Each column is as wide as a full time or the heading, whichever is wider, plus 16. If the
    // sample time takes 130 pixels, zeit is 146 and the right side reserves 292 for both columns
    // plus header, scroll bar and frame.
    spaltenZeigen(grdLogins,
                  {{QStringLiteral("LI_LoginTime"), QStringLiteral("Anmeldung")},
                   {QStringLiteral("LI_LogoffTime"), QStringLiteral("Abmeldung")}},
                  {zeit, zeit});
    if (QWidget *rechts = grdLogins->parentWidget())
        rechts->setMinimumWidth(2 * zeit + grdLogins->verticalHeader()->sizeHint().width() +
                                grdLogins->verticalScrollBar()->sizeHint().width() +
                                2 * grdLogins->frameWidth() + 4);
    // Called once directly so the right side matches the current row, or is emptied and its menu
    // entries disabled when there are no accounts.
    NachDemScrollen();
}

// The scroll handler holds a pointer to this window, so it must be removed before the window goes.
// As the destructor comes through here, the data module has to outlive the page. Calling it twice
// does no harm, since it only sets null values.
void TFrmUserAdmin::FormClose()
{
    m_dm.qryBenutzer->afterScroll = nullptr;
    grdBenutzer->setDataset(nullptr);
    grdLogins->setDataset(nullptr);
}

void TFrmUserAdmin::NachDemScrollen()
{
    db::Query *q = m_dm.qryBenutzer;
    // While the controls of the query are disabled, its row may move many times. Leaving here
    // saves the group and login queries for each of those rows.
    if (q->controlsDisabled())
        return;
    const int id = aktuelleId();
    const QList<int> gruppen = id >= 0 ? m_verwaltung->GruppenDesBenutzers(id) : QList<int>();
    for (int i = 0; i < clbGruppen->count(); ++i) {
        QListWidgetItem *item = clbGruppen->item(i);
        item->setCheckState(gruppen.contains(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
    const QString login = id >= 0 ? q->fieldByName(QStringLiteral("Benutzername"))->asString() : QString();
    edBenutzername->setText(login);
    edAnzeigename->setText(id >= 0 ? q->fieldByName(QStringLiteral("AnzeigeName"))->asString() : QString());
    if (chbxLogins->isChecked())
        m_dm.LoginsLaden(id);
    // The built-in administrator can be neither deleted nor edited, but changing its password
    // stays possible. Without a current account all three entries are off, and only creating one
    // remains.
    const bool geschuetzt = TBenutzerVerwaltung::IstAdminKonto(login);
    actBenutzerLoeschen->setEnabled(id >= 0 && !geschuetzt);
    actBenutzerBearbeiten->setEnabled(id >= 0 && !geschuetzt);
    actKennwortAendern->setEnabled(id >= 0);
}

// Reads the ticks of the display list and not the database. They are right only if NachDemScrollen
// has run for the current account; BenutzerBearbeiten passes them on as the old groups, so stale
// ticks would falsify the comparison values.
QList<int> TFrmUserAdmin::angekreuzteGruppen() const
{
    QList<int> ids;
    for (int i = 0; i < clbGruppen->count(); ++i)
        if (clbGruppen->item(i)->checkState() == Qt::Checked)
            ids << clbGruppen->item(i)->data(Qt::UserRole).toInt();
    return ids;
}

void TFrmUserAdmin::fehlerZeigen(const QStringList &bloecke)
{
    for (const QString &b : bloecke)
        fehler(b);
}

// Never returns null, which lets AlleLehrkraefteUebernehmen dereference the result. A dataset
// given from outside is opened only if closed and keeps its rows; the page's own query is created
// on first use and read anew at each call. The caller does not own the result.
db::Dataset *TFrmUserAdmin::lehrer()
{
    if (Lehrer) {
        if (!Lehrer->isActive())
            Lehrer->open();
        return Lehrer;
    }
    if (!m_eigeneLehrer) {
        m_eigeneLehrer = std::make_unique<db::Query>(m_dm.Connection());
        m_eigeneLehrer->setSql(QStringLiteral("select * from K_Lehrer order by Nachname, Vorname"));
        m_eigeneLehrer->setReadOnly(true);
    }
    m_eigeneLehrer->close();
    m_eigeneLehrer->open();
    return m_eigeneLehrer.get();
}

void TFrmUserAdmin::NeuenBenutzerAnlegen()
{
    if (!darf())
        return;
    TFrmNewUser dlg(m_gruppen, lehrer(), this);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return;
    TNeuesKonto konto;
    // dlg is still alive here, so its fields can be read after it has closed. konto, with the
    // generated password, is shown only if the call succeeded.
    if (!m_verwaltung->Anlegen(dlg.Angaben(), konto)) {
        fehlerZeigen(m_verwaltung->Fehler());
        return;
    }
    // Shown this once and nowhere stored: the holder replaces it at the first sign-in.
    ui::MessageDialog(QStringLiteral("Der Benutzer \"%1\" wurde angelegt.\r\n\r\nAnfangskennwort: %2\r\n\r\n"
                                     "Das Kennwort wird nur jetzt angezeigt. Bei der ersten Anmeldung muss "
                                     "ein eigenes Kennwort festgelegt werden.")
                          .arg(konto.Benutzername, konto.Kennwort),
                      ui::mtInformation, ui::mbOK);
}

void TFrmUserAdmin::BenutzerBearbeiten()
{
    if (!darf())
        return;
    db::Query *q = m_dm.qryBenutzer;
    const int id = aktuelleId();
    if (id < 0)
        return;
    const QString login = q->fieldByName(QStringLiteral("Benutzername"))->asString();
    // The menu entry is already disabled for this account; the repeated test keeps the rule when
    // the method is reached another way.
    if (TBenutzerVerwaltung::IstAdminKonto(login))
        return;
    // Type, names and groups are read before the dialog opens, so they describe the account in id
    // even if the list moves while the dialog's event loop runs.
    const int typ = q->fieldByName(QStringLiteral("Typ"))->asInteger();
    const QString anzeige = q->fieldByName(QStringLiteral("AnzeigeName"))->asString();
    const QList<int> alt = angekreuzteGruppen();
    TFrmNewUser dlg(m_gruppen, nullptr, this);
    dlg.FBenutzertyp = typ;
    dlg.FBenutzername = login;
    dlg.FAnzeigename = anzeige;
    dlg.FIstAdmin = q->fieldByName(QStringLiteral("IstAdmin"))->asInteger();
    dlg.GruppenAnkreuzen(alt);
    // All F fields must be set by now. Called ahead of the first show event, it has the dialog
    // filled before it appears, and the ticks set above stay untouched.
    dlg.FormShow();
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return;
    TBenutzerAngaben neu = dlg.Angaben();
    if (!m_verwaltung->Bearbeiten(id, typ, login, anzeige, alt, neu))
        fehlerZeigen(m_verwaltung->Fehler());
}

void TFrmUserAdmin::BenutzerLoeschen()
{
    if (!darf())
        return;
    db::Query *q = m_dm.qryBenutzer;
    const int id = aktuelleId();
    if (id < 0)
        return;
    const QString login = q->fieldByName(QStringLiteral("Benutzername"))->asString();
    if (TBenutzerVerwaltung::IstAdminKonto(login)) {
        ui::MessageDialog(QStringLiteral("Der Benutzer \"Admin\" kann nicht gelöscht werden!"),
                          ui::mtInformation, ui::mbOK);
        return;
    }
    const QString anzeige = q->fieldByName(QStringLiteral("AnzeigeName"))->asString();
    // Both values go in with one arg call, so a login name that itself contains "%2" is shown as
    // it is and not replaced by the display name.
    if (ui::MessageDialog(QStringLiteral("Soll \"%1 (%2)\" gelöscht werden?").arg(login, anzeige),
                          ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    if (!m_verwaltung->Loeschen(id, login))
        fehlerZeigen(m_verwaltung->Fehler());
}

void TFrmUserAdmin::KennwortAendern()
{
    if (!darf())
        return;
    db::Query *q = m_dm.qryBenutzer;
    const int id = aktuelleId();
    // MtnUser needs its own test: when IstAdministrator has granted access, darf() has not looked
    // at it.
    if (id < 0 || !MtnUser)
        return;
    MtnUser->KennwortBearbeiten(id, QString(), q->fieldByName(QStringLiteral("Benutzername"))->asString(),
                                q->fieldByName(QStringLiteral("AnzeigeName"))->asString(), false);
}

void TFrmUserAdmin::AlleLehrkraefteUebernehmen()
{
    if (!darf())
        return;
    // The search runs on the groups last read by GruppenFuellen. Without a matching group nothing
    // is created, since the new accounts would have no group to go to.
    const int gruppe = TBenutzerVerwaltung::LehrerGruppe(m_gruppen);
    if (gruppe < 0) {
        fehler(QStringLiteral("Es wurde keine Benutzergruppe \"Lehrkräfte\" oder \"Lehrer\" gefunden."));
        return;
    }
    QString name;
    for (const auto &g : std::as_const(m_gruppen))
        if (g.first == gruppe)
            name = g.second;
    if (ui::MessageDialog(QStringLiteral("Es werden jetzt alle Lehrkräfte als Benutzer eingetragen und der "
                                         "Gruppe \"%1\" zugewiesen")
                              .arg(name),
                          ui::mtInformation, ui::mbOKCancel) != ui::mrOk)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Other input waits meanwhile: no second action starts during the run.
    setEnabled(false);
    // The callback runs after each teacher and lets the window repaint during a long run, while
    // user input is held back. Cursor and window state are restored right after the call, before
    // the result is shown.
    const TLehrerUebernahme ergebnis = m_verwaltung->AlleLehrkraefteUebernehmen(
        *lehrer(), gruppe, [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    setEnabled(true);
    QApplication::restoreOverrideCursor();

    QStringList zeilen;
    // Three outcomes are told apart. With nothing created and no failures, all teachers already
    // had an account. With nothing created but two failures, the report says so and the two lines
    // follow below. Otherwise the new accounts are listed with their passwords.
    if (ergebnis.Angelegt.isEmpty()) {
        zeilen << (ergebnis.Fehler.isEmpty()
                       ? QStringLiteral("Alle Lehrkräfte haben bereits ein Benutzerkonto.")
                       : QStringLiteral("Es wurden keine neuen Benutzerkonten angelegt."));
    } else {
        zeilen << QStringLiteral("Neue Benutzerkonten der Lehrkräfte (Gruppe \"%1\")").arg(name)
               << QStringLiteral(
                      "Die Anfangskennwörter werden nur jetzt angezeigt: bitte ausdrucken oder speichern")
               << QStringLiteral(
                      "und den Lehrkräften aushändigen. Bei der ersten Anmeldung legt jede Lehrkraft")
               << QStringLiteral("ein eigenes Kennwort fest.") << QString();
        // Padding to 10 and 30 characters lines up the columns: "mus" gets seven spaces. Longer
        // names are not cut, they only push the rest of their line to the right.
        for (const TNeuesKonto &k : ergebnis.Angelegt)
            zeilen << QStringLiteral("%1  %2  Kennwort: %3")
                          .arg(k.Benutzername.leftJustified(10), k.Anzeigename.leftJustified(30), k.Kennwort);
    }
    // Failures are added below either kind of report, so a partly successful run shows the new
    // passwords and the teachers left out together.
    if (!ergebnis.Fehler.isEmpty())
        zeilen << QString() << QStringLiteral("Nicht übernommen:") << ergebnis.Fehler;
    TFrm_MessageList liste(this);
    liste.setWindowTitle(QStringLiteral("Alle Lehrkräfte übernehmen"));
    liste.setLines(zeilen);
    ui::execModal(&liste);
}

// Datasets given from outside are kept only if both are set; if one is missing, both are taken
// from DM_REST, so groups and rights come from the same source. Without DM_REST the pointers stay
// as they were and can be null, hence the tests in the caller.
void TFrmUserAdmin::kompetenzenBereitstellen()
{
    if (Kompetenzgruppen && Kompetenzen)
        return;
    if (!rest::DM_REST)
        return;
    Kompetenzgruppen = rest::DM_REST->mtblKompetenzgruppen;
    Kompetenzen = rest::DM_REST->mtblKompetenzen;
}

void TFrmUserAdmin::BenutzergruppenBearbeiten()
{
    if (!darf())
        return;
    kompetenzenBereitstellen();
    // The catalogue comes from the server the first time it is needed.
    rest::TTessilRESTHandler *h = rest::RESTHandler;
    // A catalogue that is open and has rows is not fetched again; a closed or empty one is.
    if (h && Kompetenzgruppen && (!Kompetenzgruppen->isActive() || Kompetenzgruppen->isEmpty()))
        h->KompetenzgruppenHolen(*Kompetenzgruppen);
    if (h && Kompetenzen && (!Kompetenzen->isActive() || Kompetenzen->isEmpty()))
        h->KompetenzenHolen(*Kompetenzen);
    {
        // The block ends the dialog before the groups are read again, so the editor has saved and
        // released the group query by then.
        TfrmUserGroups dlg(m_dm, Kompetenzgruppen, Kompetenzen, this);
        ui::execModal(&dlg);
    }
    // Groups may have been added, renamed or deleted, so the list is rebuilt, which also clears
    // its ticks. NachDemScrollen is called directly because first() need not move the row if it is
    // already the first; without it, the next edit would start from an account with no groups.
    GruppenFuellen();
    m_dm.qryBenutzer->first();
    NachDemScrollen();
}
