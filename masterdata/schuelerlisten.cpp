/*
 * Manages named lists of students: choosing one, editing the lists, and adding or removing
 * members. TSchuelerListe owns the rules on visibility, creation and deletion, while the two
 * dialogs work on its query and hold no copy of the rows. Scrolling in the lists re-reads the
 * members through InhaltAktualisieren(), but only while fInhaltZeigen is set, which the editing
 * session does and the chooser does not. Both sessions close the query, set the visibility
 * condition, read, show the dialog, and then close and reset. The dialogs must let go of the
 * datasets before these are closed.
 */
#include "masterdata/schuelerlisten.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/db/connection.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "masterdata/katalogobjekthilfen.h"
#include "signin/mtnuser.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace masterdata {

namespace {

// The variable exists only for its initialiser, which registers the factory for "TSchuelerListe"
// during static initialisation, before anyone can ask for the object by that name.
[[maybe_unused]] const bool registriert =
    ::KatalogKlasseRegistrieren(QStringLiteral("TSchuelerListe"), [](db::Query *query) {
        return std::unique_ptr<TBasisObjekt>(std::make_unique<TSchuelerListe>(query));
    });

// The class comes from the student's current school term, through the match on
// Schuljahresabschnitts_ID. These are inner joins, so a member without a term row or class there
// is not shown, although the entry in SchuelerListe_Inhalt exists.
const QString inhaltSQL = QStringLiteral(
    "SELECT SL.*, S.Name, S.Vorname, S.Geburtsdatum, K.Klasse FROM SchuelerListe_Inhalt SL, Schueler S, "
    "SchuelerLernabschnittsdaten A, Klassen K WHERE Liste_ID=:LID AND S.ID=SL.Schueler_ID AND "
    "A.Schueler_ID=S.ID AND A.Schuljahresabschnitts_ID=S.Schuljahresabschnitts_ID AND K.ID=A.Klassen_ID "
    "ORDER BY S.Name, S.Vorname");

// A member already on the list stays as it is: adding it again is no failure.
const QString hinzufuegenSQL =
    QStringLiteral("INSERT INTO SchuelerListe_Inhalt (Liste_ID,Schueler_ID) SELECT ?, ? FROM EigeneSchule "
                   "WHERE NOT EXISTS (SELECT 1 FROM SchuelerListe_Inhalt WHERE Liste_ID=? AND Schueler_ID=?) "
                   "AND ID=(SELECT MIN(ID) FROM EigeneSchule)");

// Shows only the named columns, now and after every re-read of the rows.
void spaltenZeigen(DataGrid *grid, const QStringList &sichtbar, const QList<int> &breiten = {})
{
    // Captures by value because the lambda outlives this call as a slot. The dataset is fetched
    // anew each time and may be null, in which case nothing is done.
    const auto anwenden = [grid, sichtbar, breiten] {
        db::Dataset *d = grid->dataset();
        for (int c = 0; d && c < d->fieldCount(); ++c) {
            // pos is the column's place in sichtbar and also picks its width: with {Bezeichnung,
            // Erzeuger} and {240, 120}, Erzeuger has pos 1 and gets 120. A column that is not
            // named keeps -1 and is hidden.
            int pos = -1;
            for (int k = 0; k < sichtbar.size(); ++k)
                if (sichtbar[k].compare(d->field(c)->fieldName(), Qt::CaseInsensitive) == 0)
                    pos = k;
            grid->setColumnHidden(c, pos < 0);
            if (pos >= 0 && pos < breiten.size())
                grid->setColumnWidth(c, breiten[pos]);
        }
    };
    anwenden();
    // The grid is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    if (grid->model())
        QObject::connect(grid->model(), &QAbstractItemModel::modelReset, grid, anwenden);
}

// Returns 0 for a null or closed query, an empty result or a NULL ID. Callers treat anything not
// above 0 as "no list".
qint64 aktuelleID(db::Query *q)
{
    if (!q || !q->isActive() || q->recordCount() == 0)
        return 0;
    const db::Field *f = q->findField(QStringLiteral("ID"));
    return f && !f->isNull() ? f->asLargeInt() : 0;
}

} // namespace

TSchuelerListe *SchuelerListeObjekt()
{
    return KatalogObjektAls<TSchuelerListe>(QStringLiteral("SchuelerListeObjekt"));
}

// The three functions look at MtnUser when they are called, not now, so the object may be created
// before anyone has signed in. Without a user the name is empty and no right is granted.
TSchuelerListe::TSchuelerListe(db::Query *query)
    : TBasisObjekt(query), LoginName([] { return MtnUser ? MtnUser->Loginname() : QString(); }),
      IstAdministrator([] { return MtnUser && MtnUser->IsAdmin(); }),
      HatRecht([](int recht) { return MtnUser && MtnUser->Darf(recht); })
{
    // Each move to another list passes through InhaltAktualisieren(); fInhaltZeigen decides there
    // whether the members are really read.
    bindEvent(&db::Dataset::afterScroll, &TSchuelerListe::InhaltAktualisieren);
    fInhaltZeigen = false;
}

TSchuelerListe::~TSchuelerListe() = default;

// Restricts the lists to those the user created and those marked '-' in Privat, the public ones.
// It only sets the condition and its value; callers close the query first and read it again
// afterwards.
void TSchuelerListe::SichtbarkeitSetzen()
{
    Zusatzbedingung = QStringLiteral("(Erzeuger=:Erzeuger OR Privat='-')");
    ZusatzbedingungWerte = {{QStringLiteral("Erzeuger"), LoginName ? LoginName() : QString()}};
}

void TSchuelerListe::SichtbarkeitAufheben()
{
    Zusatzbedingung.clear();
    ZusatzbedingungWerte.clear();
}

// Returns the ID of the chosen list and keeps its name in fBezeichnung. The result is 0 when the
// dialog is cancelled or accepted with no list in it, and fBezeichnung then stays as it was.
int TSchuelerListe::Ausgewaehlt()
{
    db::Query *q = Datenquelle();
    q->close();
    fInhaltZeigen = false;
    // In the chooser everybody, administrators too, sees only his own and the public lists.
    SichtbarkeitSetzen();
    Lese_Alle_Daten();
    int ergebnis = 0;
    {
        // The inner block destroys the dialog, and with it the grid's link to the query, before
        // the query is closed. The ID and name must be read inside it, while the row is still
        // current.
        TFrm_SchuelerListeWaehlen dlg(q);
        if (ui::execModal(&dlg) == QDialog::Accepted && aktuelleID(q) > 0) {
            ergebnis = int(aktuelleID(q));
            fBezeichnung = q->fieldByName(QStringLiteral("Bezeichnung"))->asString();
        }
    }
    // Closing and lifting the condition run after a cancel too; otherwise the restriction would
    // stay set for later reads through this object.
    q->close();
    SichtbarkeitAufheben();
    return ergebnis;
}

bool TSchuelerListe::Hinzufuegen(qint64 l_ID, qint64 s_ID)
{
    return Hinzufuegen(l_ID, QList<qint64>{s_ID});
}

// Adds all students or reports failure: commit() is reached only when every insert succeeded. An
// ID that occurs twice, or is already on the list, adds no second row.
bool TSchuelerListe::Hinzufuegen(qint64 l_ID, const QList<qint64> &s_IDs)
{
    db::Connection *c = Datenquelle()->connection();
    if (!c || l_ID <= 0)
        return false;
    db::Transaction t(*c);
    // The list and student IDs are bound twice, first as the values to insert and then for the NOT
    // EXISTS test.
    for (qint64 s : s_IDs)
        if (!execute(hinzufuegenSQL, {l_ID, s, l_ID, s}))
            return false;
    return t.commit();
}

bool TSchuelerListe::InhaltLoeschen(qint64 l_ID, qint64 s_ID)
{
    return InhaltLoeschen(l_ID, QList<qint64>{s_ID});
}

// Removes the given students in one transaction; the first failing delete returns before commit().
// A student who is not on the list simply matches no row.
bool TSchuelerListe::InhaltLoeschen(qint64 l_ID, const QList<qint64> &s_IDs)
{
    db::Connection *c = Datenquelle()->connection();
    if (!c)
        return false;
    db::Transaction t(*c);
    for (qint64 s : s_IDs)
        if (!execute(QStringLiteral("DELETE FROM SchuelerListe_Inhalt WHERE Liste_ID=? AND Schueler_ID=?"),
                     {l_ID, s}))
            return false;
    return t.commit();
}

void TSchuelerListe::InhaltZeigen()
{
    InhaltAktualisieren();
}

// Reads the members of the current list. It runs on every scroll and through InhaltZeigen(), and
// does nothing when TotalDataset supplies no query.
void TSchuelerListe::InhaltAktualisieren()
{
    if (!fQryInhalt)
        fQryInhalt = qobject_cast<db::Query *>(TotalDataset.data());
    if (!fQryInhalt)
        return;
    // Connection and SQL are set once, even while fInhaltZeigen is off; later calls only change
    // the parameter and reopen.
    if (!m_inhaltVorbereitet) {
        fQryInhalt->close();
        fQryInhalt->setConnection(Datenquelle()->connection());
        fQryInhalt->setSql(inhaltSQL);
        m_inhaltVorbereitet = true;
    }
    if (!fInhaltZeigen)
        return;
    fQryInhalt->close();
    // With no current list, 0 is bound, so the grid does not keep showing the members of the list
    // before.
    fQryInhalt->setParam(QStringLiteral("LID"), aktuelleID(Datenquelle()));
    fQryInhalt->open();
}

void TSchuelerListe::DoNewRecord()
{
    TBasisObjekt::DoNewRecord();
    NeuAnlegen();
}

// A new list starts as private and belongs to the signed-in user. VorDemLoeschen() later compares
// this Erzeuger value to decide who may delete it.
void TSchuelerListe::NeuAnlegen()
{
    db::Query *q = Datenquelle();
    q->fieldByName(QStringLiteral("Privat"))->setValue(QStringLiteral("+"));
    q->fieldByName(QStringLiteral("Erzeuger"))->setValue(LoginName ? LoginName() : QString());
}

void TSchuelerListe::DoBeforeDelete()
{
    TBasisObjekt::DoBeforeDelete();
    VorDemLoeschen();
}

// Checks the right to delete and removes the members before the list's own row goes. The
// transaction is kept in m_loeschTransaktion because it has to span the time between
// DoBeforeDelete() and DoAfterDelete().
void TSchuelerListe::VorDemLoeschen()
{
    db::Query *q = Datenquelle();
    const qint64 id = aktuelleID(q);
    if (id <= 0)
        return;
    // Checked here, where every delete passes (editor, navigator, key), not only on a button.
    const QString erzeuger = q->fieldByName(QStringLiteral("Erzeuger"))->asString();
    const bool admin = IstAdministrator && IstAdministrator();
    // A list without a creator can be deleted by administrators only. Without the isEmpty() test
    // an empty login name would match an empty Erzeuger.
    if (!admin && (erzeuger.isEmpty() || erzeuger != (LoginName ? LoginName() : QString()))) {
        util::MessageDialog(QStringLiteral("Diese Schülergruppe kann von Ihnen nicht gelöscht werden"),
                            util::mtError, util::mbOK);
        // The code below relies on silentStop() leaving the method, as nothing else here keeps the
        // members from being deleted.
        silentStop();
    }
    // The members go with the list, or nothing goes.
    if (!TransaktionBeginnen(q, m_loeschTransaktion))
        return;
    if (!execute(QStringLiteral("DELETE FROM SchuelerListe_Inhalt WHERE Liste_ID=?"), {id})) {
        // The transaction is dropped before the message appears, so it does not stay open while
        // the user reads it.
        m_loeschTransaktion.reset();
        util::MessageDialog(LastMessage(), util::mtError, util::mbOK);
        silentStop();
    }
    TransaktionNachLoeschenAbschliessen(m_loeschTransaktion);
}

// Second half of the delete: passes on the transaction that VorDemLoeschen() began, now that the
// list's row has been deleted.
void TSchuelerListe::DoAfterDelete()
{
    TBasisObjekt::DoAfterDelete();
    LoeschenAbschliessen(*this, m_loeschTransaktion);
}

// Administrators see every list here, unlike in the chooser; others see their own and the public
// ones. fInhaltZeigen is set before the lists are read, so that the first scroll can already load
// members.
void TSchuelerListe::OnBeforeEdit()
{
    Datenquelle()->close();
    fInhaltZeigen = true;
    if (!(IstAdministrator && IstAdministrator()))
        SichtbarkeitSetzen();
    else
        SichtbarkeitAufheben();
    TBasisObjekt::OnBeforeEdit();
}

// Runs a whole editing session. OnBeforeEdit() must come before the read, since it sets the
// condition, and FormShow() after it, since it takes columns and rows from the open query.
void TSchuelerListe::Bearbeiten()
{
    OnBeforeEdit();
    {
        TFrm_SchuelerListen_Bearbeiten editor(*this);
        Lese_Alle_Daten();
        editor.FormShow();
        ui::execModal(&editor);
        // The editor lets go of both queries here, before OnAfterEdit() closes them. Its
        // destructor calls FormClose() again, which merely sets null once more.
        editor.FormClose();
    }
    OnAfterEdit();
}

void TSchuelerListe::OnAfterEdit()
{
    Datenquelle()->close();
    SichtbarkeitAufheben();
    fInhaltZeigen = false;
    if (fQryInhalt)
        fQryInhalt->close();
}

// ---------------------------------------------------------------- chooser

TFrm_SchuelerListeWaehlen::TFrm_SchuelerListeWaehlen(db::Query *listen, QWidget *parent)
    : QDialog(parent), m_listen(listen)
{
    setObjectName(QStringLiteral("Frm_SchuelerListeWaehlen"));
    setWindowTitle(QStringLiteral("Schülergruppe auswählen"));
    auto *lay = new QVBoxLayout(this);
    edS = new QLineEdit(this);
    edS->setObjectName(QStringLiteral("edS"));
    edS->setPlaceholderText(QStringLiteral("Suchen"));
    lay->addWidget(edS);
    grd = new DataGrid(this);
    grd->setObjectName(QStringLiteral("grd"));
    grd->setReadOnly(true);
    // The dataset has to be set before spaltenZeigen(), which goes through the fields of the
    // grid's dataset.
    grd->setDataset(listen);
    spaltenZeigen(grd, {QStringLiteral("Bezeichnung"), QStringLiteral("Erzeuger")}, {240, 120});
    grd->setColumnTitle(QStringLiteral("Bezeichnung"), QStringLiteral("Bezeichnung"));
    grd->setColumnTitle(QStringLiteral("Erzeuger"), QStringLiteral("Erzeugt von"));
    grd->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(grd);
    auto *knoepfe = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("Übernehmen"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
    knoepfe->addStretch();
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnAbbrechen);
    lay->addLayout(knoepfe);
    connect(edS, &QLineEdit::textChanged, this, &TFrm_SchuelerListeWaehlen::edSChange);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(grd, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    resize(420, 360);
}

TFrm_SchuelerListeWaehlen::~TFrm_SchuelerListeWaehlen()
{
    // The query belongs to the caller and lives on, so the grid is detached before it is destroyed
    // along with the dialog.
    grd->setDataset(nullptr);
}

// Moves the current row to a match while the user types and filters nothing. Clearing the text
// goes back to the first list.
void TFrm_SchuelerListeWaehlen::edSChange(const QString &text)
{
    if (!m_listen || !m_listen->isActive())
        return;
    if (text.isEmpty())
        m_listen->first();
    else
        m_listen->locate(QStringLiteral("Bezeichnung"), text,
                         int(db::LocateOption::PartialKey) | int(db::LocateOption::CaseInsensitive));
}

// ---------------------------------------------------------------- editor

TFrm_SchuelerListen_Bearbeiten::TFrm_SchuelerListen_Bearbeiten(TSchuelerListe &liste, QWidget *parent)
    : QDialog(parent), m_liste(liste)
{
    setObjectName(QStringLiteral("Frm_SchuelerListen_Bearbeiten"));
    setWindowTitle(QStringLiteral("Schülergruppen bearbeiten"));
    auto *aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    aussen->addWidget(layMain);
    auto *lay = new QVBoxLayout(layMain);

    auto *teiler = new QSplitter(Qt::Vertical, layMain);
    lay->addWidget(teiler);

    auto *oben = new QWidget(teiler);
    auto *layOben = new QVBoxLayout(oben);
    layOben->setContentsMargins(0, 0, 0, 0);
    grdSchuelerListen = new DataGrid(oben);
    grdSchuelerListen->setObjectName(QStringLiteral("grdSchuelerListen"));
    grdSchuelerListen->setReadOnly(true);
    layOben->addWidget(grdSchuelerListen);
    auto *bezZeile = new QHBoxLayout;
    bezZeile->addWidget(new QLabel(QStringLiteral("Bezeichnung"), oben));
    edBez = new QLineEdit(oben);
    edBez->setObjectName(QStringLiteral("edBez"));
    edBez->setMaxLength(50);
    bezZeile->addWidget(edBez, 1);
    layOben->addLayout(bezZeile);
    teiler->addWidget(oben);

    auto *unten = new QWidget(teiler);
    auto *layUnten = new QVBoxLayout(unten);
    layUnten->setContentsMargins(0, 0, 0, 0);
    auto *titel = new QLabel(QStringLiteral("Mitglieder der Gruppe"), unten);
    QFont fett = titel->font();
    fett.setBold(true);
    titel->setFont(fett);
    layUnten->addWidget(titel);
    chbxPrivat = new QCheckBox(QStringLiteral("nur für eigenen Gebrauch"), unten);
    chbxPrivat->setObjectName(QStringLiteral("chbxPrivat"));
    layUnten->addWidget(chbxPrivat);
    grdListeInhalt = new DataGrid(unten);
    grdListeInhalt->setObjectName(QStringLiteral("grdListeInhalt"));
    grdListeInhalt->setReadOnly(true);
    // btnDElClick() reads selectedRows(), which reports only fully selected rows; hence whole rows
    // are selected, and several at a time.
    grdListeInhalt->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdListeInhalt->setSelectionBehavior(QAbstractItemView::SelectRows);
    layUnten->addWidget(grdListeInhalt);
    auto *fuss = new QHBoxLayout;
    lblAnzahl = new QLabel(unten);
    lblAnzahl->setObjectName(QStringLiteral("lblAnzahl"));
    fuss->addWidget(lblAnzahl);
    fuss->addStretch();
    btnDEl = new QPushButton(QStringLiteral("Markierte Schüler aus Gruppe entfernen"), unten);
    btnDEl->setObjectName(QStringLiteral("btnDEl"));
    fuss->addWidget(btnDEl);
    layUnten->addLayout(fuss);
    teiler->addWidget(unten);

    connect(btnDEl, &QPushButton::clicked, this, &TFrm_SchuelerListen_Bearbeiten::btnDElClick);
    m_quelle = new db::DataSource(this);
    connect(m_quelle, &db::DataSource::dataChanged, this, [this](db::Field *feld) {
        // A field typed into the editor needs no refresh of the editor itself.
        if (!feld)
            anzeigen();
    });
    // textEdited fires for user input only, so the setText() in anzeigen() does not write back
    // into the record or switch it to editing.
    connect(edBez, &QLineEdit::textEdited, this, [this](const QString &text) {
        db::Query *q = m_liste.Datenquelle();
        if (!m_rechtAktiv || !q->isActive() || q->recordCount() == 0)
            return;
        // Only a record in Browse has to be switched to editing; during an insert or a running
        // edit the field can be set directly. If edit() refuses, the typed text is not stored.
        if (q->state() == db::DatasetState::Browse && !q->edit())
            return;
        q->fieldByName(QStringLiteral("Bezeichnung"))->setValue(text);
    });
    // clicked, unlike toggled, is not emitted by setChecked(), so refreshing the display does not
    // post anything.
    connect(chbxPrivat, &QCheckBox::clicked, this, [this](bool an) {
        db::Query *q = m_liste.Datenquelle();
        if (!m_rechtAktiv || !q->isActive() || q->recordCount() == 0)
            return;
        if (q->state() == db::DatasetState::Browse && !q->edit())
            return;
        q->fieldByName(QStringLiteral("Privat"))->setValue(an ? QStringLiteral("+") : QStringLiteral("-"));
        // The tick is posted at once, whereas the handler for the name leaves its change pending
        // in the record.
        q->post();
    });
    resize(640, 520);
}

TFrm_SchuelerListen_Bearbeiten::~TFrm_SchuelerListen_Bearbeiten()
{
    FormClose();
}

// Expects the lists to have been read already. It connects the grids and the data source to the
// queries, which FormClose() undoes.
void TFrm_SchuelerListen_Bearbeiten::FormShow()
{
    db::Query *q = m_liste.Datenquelle();
    grdSchuelerListen->setDataset(q);
    spaltenZeigen(grdSchuelerListen,
                  {QStringLiteral("Bezeichnung"), QStringLiteral("Erzeuger"), QStringLiteral("Privat")},
                  {260, 120, 140});
    grdSchuelerListen->setColumnTitle(QStringLiteral("Bezeichnung"),
                                      QStringLiteral("Bezeichnung der Schülergruppe"));
    grdSchuelerListen->setColumnTitle(QStringLiteral("Erzeuger"), QStringLiteral("Erzeugt von"));
    grdSchuelerListen->setColumnTitle(QStringLiteral("Privat"), QStringLiteral("Für eigenen Gebrauch"));
    grdSchuelerListen->setCheckBoxColumn(QStringLiteral("Privat"));
    grdSchuelerListen->horizontalHeader()->setStretchLastSection(true);
    // Every change of the lists' data sets the rights and the fields anew.
    m_quelle->setDataset(q);
    // Has to run before Inhalt() is used, as it finds, prepares and opens the member query whose
    // fields the grid needs.
    m_liste.InhaltZeigen();
    if (db::Query *inhalt = m_liste.Inhalt()) {
        grdListeInhalt->setDataset(inhalt);
        spaltenZeigen(grdListeInhalt,
                      {QStringLiteral("Name"), QStringLiteral("Vorname"), QStringLiteral("Geburtsdatum"),
                       QStringLiteral("Klasse")},
                      {160, 140, 100, 80});
        grdListeInhalt->horizontalHeader()->setStretchLastSection(true);
    }
    anzeigen();
}

void TFrm_SchuelerListen_Bearbeiten::FormClose()
{
    m_quelle->setDataset(nullptr);
    grdSchuelerListen->setDataset(nullptr);
    grdListeInhalt->setDataset(nullptr);
}

// Administrators and holders of right 12 may edit; an unset function counts as a refusal. The
// handlers test m_rechtAktiv as well, so they do not depend on the controls being disabled.
void TFrm_SchuelerListen_Bearbeiten::RechteSetzen()
{
    m_rechtAktiv = (m_liste.IstAdministrator && m_liste.IstAdministrator()) ||
                   (m_liste.HatRecht && m_liste.HatRecht(12));
    edBez->setReadOnly(!m_rechtAktiv);
    chbxPrivat->setEnabled(m_rechtAktiv);
    btnDEl->setEnabled(m_rechtAktiv);
}

// Brings rights, name, tick and count in line with the current list; without a row the name is
// empty and the tick is off.
void TFrm_SchuelerListen_Bearbeiten::anzeigen()
{
    RechteSetzen();
    db::Query *q = m_liste.Datenquelle();
    const bool zeile = q->isActive() && q->recordCount() > 0;
    const QString bez = zeile ? q->fieldByName(QStringLiteral("Bezeichnung"))->asString() : QString();
    // Setting the same text again would move the cursor to the end of the field, which would
    // disturb someone typing in the middle of a name.
    if (edBez->text() != bez)
        edBez->setText(bez);
    chbxPrivat->setChecked(zeile &&
                           q->fieldByName(QStringLiteral("Privat"))->asString() == QLatin1String("+"));
    anzahlZeigen();
}

void TFrm_SchuelerListen_Bearbeiten::anzahlZeigen()
{
    db::Query *inhalt = m_liste.Inhalt();
    const int n = inhalt && inhalt->isActive() ? inhalt->recordCount() : 0;
    lblAnzahl->setText(QStringLiteral("Anzahl: %1").arg(n));
}

// The focus goes to the name only when the insert succeeded; the new record stays open for typing.
void TFrm_SchuelerListen_Bearbeiten::NeueListe()
{
    db::Query *q = m_liste.Datenquelle();
    if (!m_rechtAktiv || !q->isActive())
        return;
    if (q->insert())
        edBez->setFocus();
}

void TFrm_SchuelerListen_Bearbeiten::btnDElClick()
{
    db::Query *inhalt = m_liste.Inhalt();
    db::Query *q = m_liste.Datenquelle();
    if (!m_rechtAktiv || !inhalt || !inhalt->isActive() || inhalt->recordCount() == 0)
        return;
    const qint64 listeID = q->fieldByName(QStringLiteral("ID"))->asLargeInt();
    QList<qint64> ids;
    const QModelIndexList zeilen = grdListeInhalt->selectionModel()
                                       ? grdListeInhalt->selectionModel()->selectedRows()
                                       : QModelIndexList();
    // Several marked rows are collected by moving through the query. With one or none marked, the
    // current member is taken instead.
    if (zeilen.size() > 1) {
        const int vorher = inhalt->recNo();
        for (const QModelIndex &z : zeilen) {
            // Model rows count from 0 and record numbers from 1, so row 4 is record 5. The former
            // position is restored after the loop.
            inhalt->setRecNo(z.row() + 1);
            ids << inhalt->fieldByName(QStringLiteral("Schueler_ID"))->asLargeInt();
        }
        inhalt->setRecNo(vorher);
    } else {
        ids << inhalt->fieldByName(QStringLiteral("Schueler_ID"))->asLargeInt();
    }
    if (!m_liste.InhaltLoeschen(listeID, ids))
        util::MessageDialog(m_liste.LastMessage(), util::mtError, util::mbOK);
    // The members are read again after a failure too, so the grid and the count show what is
    // really stored.
    m_liste.InhaltZeigen();
    anzahlZeigen();
}

} // namespace masterdata
