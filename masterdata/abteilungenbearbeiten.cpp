/*
 * Lets the user edit the departments of one school term and link classes to them. FormShow fills
 * the term list, loads teachers and classes, sets the term in the shared department object and
 * only then attaches the two grids. Choosing another term refilters the classes and reloads the
 * departments under the new term condition. The class links sit in a detail panel inside the
 * department grid and change through its toolbar, where new links are written in one transaction.
 * The department, teacher and class objects are shared with the rest of the program, so FormClose
 * has to put back the filters and the term that this form changed.
 */
#include "masterdata/abteilungenbearbeiten.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "masterdata/katalogobjekte.h"
#include "masterdata/lehrer.h"
#include "masterdata/schulklasse.h"
#include "ui/choicewidgets.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

struct AbtSpalte
{
    const char *feld;
    const char *titel;
};
// The order here is the column order in the grid; spaltenAufbauen hides every field of the query
// that is not listed. The titles are read as UTF-8.
const AbtSpalte kAbtSpalten[] = {
    {"Bezeichnung", "Bezeichnung"},
    {"AbteilungsLeiter_ID", "Abteilungsleiter/ Koordinator"},
    {"Raum", "Raum"},
    {"Durchwahl", "Durchwahl"},
    {"Email", "E-Mail"},
};

// True while a row has unsaved input. A null dataset counts as not being edited, so callers can
// pass the result of a failed lookup directly.
bool abtInBearbeitung(const db::Dataset *q)
{
    return q && (q->state() == db::DatasetState::Edit || q->state() == db::DatasetState::Insert);
}

} // namespace

// Picks the IDs to be linked from a list separated by "|", keeping its order. Parts that are not
// numbers, values below 1, classes already linked and repeats are dropped: "3|x|5|3|0" with 5
// already linked gives just 3.
QList<int> NeueAbteilungsKlassen(const QString &ausgewaehlt, const QSet<int> &verknuepft)
{
    QList<int> neu;
    for (const QString &teil : ausgewaehlt.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = teil.trimmed().toInt(&ok);
        if (ok && id > 0 && !verknuepft.contains(id) && !neu.contains(id))
            neu.append(id);
    }
    return neu;
}

TFrm_AbteilungenBearbeiten::TFrm_AbteilungenBearbeiten(QWidget *parent)
    : TStammdatenEditor(QStringLiteral("TFrm_AbteilungenBearbeiten"), parent)
{
    setWindowTitle(QStringLiteral("Klassengruppen/Abteilungen bearbeiten"));
    auto *lay = new QVBoxLayout(layMain);
    lay->setContentsMargins(4, 4, 4, 4);
    auto *kopf = new QHBoxLayout;
    kopf->addWidget(new QLabel(QStringLiteral("Zu betrachtender Abschnitt"), layMain));
    lcbxAbschnitt = new QComboBox(layMain);
    lcbxAbschnitt->setObjectName(QStringLiteral("lcbxAbschnitt"));
    lcbxAbschnitt->setMinimumWidth(140);
    kopf->addWidget(lcbxAbschnitt);
    kopf->addStretch(1);
    lay->addLayout(kopf);

    grdAbteilungen = new DataGrid(layMain);
    grdAbteilungen->setObjectName(QStringLiteral("grdAbteilungen"));
    grdAbteilungen->setSearchPanelVisible(true);
    grdAbteilungen->setRecordCountVisible(true);
    lay->addWidget(grdAbteilungen, 1);
    setHauptGrid(grdAbteilungen);

    // The detail panel of a department: its classes.
    auto *panel = new QWidget(grdAbteilungen);
    panel->setObjectName(QStringLiteral("pnlKlassen"));
    auto *pl = new QVBoxLayout(panel);
    pl->setContentsMargins(24, 2, 2, 2);
    pl->addWidget(new QLabel(QStringLiteral("Zugehörige Klassen"), panel));
    navKlassen = new QToolBar(panel);
    navKlassen->setObjectName(QStringLiteral("navKlassen"));
    actKlasseNeu = navKlassen->addAction(QStringLiteral("Neu"));
    actKlasseLoeschen = navKlassen->addAction(QStringLiteral("Löschen"));
    actKlasseSpeichern = navKlassen->addAction(QStringLiteral("Speichern"));
    actKlasseAbbrechen = navKlassen->addAction(QStringLiteral("Abbrechen"));
    pl->addWidget(navKlassen);
    grdKlassen = new DataGrid(panel);
    grdKlassen->setObjectName(QStringLiteral("grdKlassen"));
    grdKlassen->setReadOnly(true);
    grdKlassen->setMinimumHeight(120);
    pl->addWidget(grdKlassen);
    grdAbteilungen->setRowDetailPanel(panel);
    grdAbteilungen->OnRowDetailPanelShow = [this](int) { return grdAbteilungenRowDetailPanelShow(); };
    // Only visible teaching staff are offered as head.
    grdAbteilungen->OnOpenDropDown = [this](int, int column, DataGrid::ValueList &werte) {
        db::Field *f = grdAbteilungen->fieldForColumn(column);
        if (f && f->fieldName().compare(QLatin1String("AbteilungsLeiter_ID"), Qt::CaseInsensitive) == 0)
            werte = LeiterAngeboten();
    };
    grdAbteilungen->OnRowDetailPanelHide = [this](int) { return grdAbteilungenRowDetailPanelHide(); };

    connect(actKlasseNeu, &QAction::triggered, this, [this] {
        if (klassenNavigatorVorAktion())
            KlassenHinzufuegen();
    });
    // The state check of the department comes first in the condition, so it runs even when there
    // is no link to delete.
    connect(actKlasseLoeschen, &QAction::triggered, this, [this] {
        TAbteilung_Klassen *kl = klassenListe();
        db::Query *q = kl ? kl->Datenquelle() : nullptr;
        if (!klassenNavigatorVorAktion() || !q || !q->isActive() || q->isEmpty())
            return;
        if (!q->remove())
            meldeFehler(q->lastError());
    });
    // Posts just when a link row is really being edited; a post on a browsing query is never
    // attempted.
    connect(actKlasseSpeichern, &QAction::triggered, this, [this] {
        TAbteilung_Klassen *kl = klassenListe();
        db::Query *q = kl ? kl->Datenquelle() : nullptr;
        if (klassenNavigatorVorAktion() && abtInBearbeitung(q) && !q->post())
            meldeFehler(q->lastError());
    });
    // Unlike the other three actions this one skips klassenNavigatorVorAktion, so an unfinished
    // link row can be dropped even while the department itself does not pass its check.
    connect(actKlasseAbbrechen, &QAction::triggered, this, [this] {
        TAbteilung_Klassen *kl = klassenListe();
        if (db::Query *q = kl ? kl->Datenquelle() : nullptr; abtInBearbeitung(q))
            q->cancel();
    });
    // The activated signal comes from a choice by the user, not from setCurrentIndex. That is why
    // setAbschnitt calls lcbxAbschnittChange itself.
    connect(lcbxAbschnitt, &QComboBox::activated, this, [this] { lcbxAbschnittChange(); });
}

TFrm_AbteilungenBearbeiten::~TFrm_AbteilungenBearbeiten() = default;

// Null when no list is set or when it is of another type. After setListe(nullptr) in FormClose it
// finds nothing more, so callers test the result.
TAbteilung *TFrm_AbteilungenBearbeiten::abteilung() const
{
    return dynamic_cast<TAbteilung *>(Liste());
}

TAbteilung_Klassen *TFrm_AbteilungenBearbeiten::klassenListe() const
{
    TAbteilung *a = abteilung();
    return a ? a->KlassenListe() : nullptr;
}

// Can be called with lastError() unconditionally.
void TFrm_AbteilungenBearbeiten::meldeFehler(const QString &text)
{
    // An empty text: the table object has shown the failure already.
    if (!text.isEmpty())
        ui::MessageDlg(text, ui::mtError, ui::mbOK);
}

// Gives 0 when nothing is selected; lcbxAbschnittChange takes that as "no term" and does nothing.
int TFrm_AbteilungenBearbeiten::Abschnitt() const
{
    return lcbxAbschnitt->currentIndex() >= 0 ? lcbxAbschnitt->currentData().toInt() : 0;
}

// An unknown ID gives index -1, which clears the selection; Abschnitt() is then 0 and the
// departments loaded so far stay as they are.
void TFrm_AbteilungenBearbeiten::setAbschnitt(int sjaId)
{
    const int i = lcbxAbschnitt->findData(sjaId);
    lcbxAbschnitt->setCurrentIndex(i);
    lcbxAbschnittChange();
}

// Fills the term list, newest first, with the term ID as the data of each entry, which Abschnitt()
// and findData rely on. If the query fails the list stays empty, and a later findData returns -1.
void TFrm_AbteilungenBearbeiten::abschnitteLesen()
{
    TAbteilung *a = abteilung();
    db::Query *q = a ? a->Datenquelle() : nullptr;
    if (!q)
        return;
    // Created once, on the connection of the department query, and reused each time the form is
    // shown.
    if (!m_abschnitte)
        m_abschnitte = std::make_unique<db::Query>(q->connection());
    m_abschnitte->close();
    m_abschnitte->setSql(QStringLiteral(
        "select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr desc, Abschnitt desc"));
    lcbxAbschnitt->clear();
    if (!m_abschnitte->open()) {
        meldeFehler(m_abschnitte->lastError());
        return;
    }
    const int id = m_abschnitte->fieldIndex(QStringLiteral("ID"));
    const int jahr = m_abschnitte->fieldIndex(QStringLiteral("Jahr"));
    const int abschnitt = m_abschnitte->fieldIndex(QStringLiteral("Abschnitt"));
    for (int r = 0; r < m_abschnitte->recordCount(); ++r)
        lcbxAbschnitt->addItem(ui::SchuljahrAlsText(m_abschnitte->rowValue(r, jahr).toInt(),
                                                    m_abschnitte->rowValue(r, abschnitt).toInt()),
                               m_abschnitte->rowValue(r, id).toInt());
}

// Has to run before spaltenAufbauen, because lehrerListe builds the names in the grid from the
// query opened here and returns an empty list while it is closed.
void TFrm_AbteilungenBearbeiten::lehrerLesen()
{
    // Only visible teaching staff head a department; the object follows for the other views.
    if (TLehrer *l = LehrerObjekt())
        l->Filtern(true, true);
    TAbteilung *a = abteilung();
    db::Query *q = a ? a->Datenquelle() : nullptr;
    if (!q)
        return;
    if (!m_lehrer)
        m_lehrer = std::make_unique<db::Query>(q->connection());
    m_lehrer->close();
    // Fixed texts of the program, no outside values.
    // Every teacher, so that a head who left still shows by name; the drop-down offers fewer.
    m_lehrer->setSql(
        QStringLiteral("select ID, Kuerzel, Nachname, Vorname, Sichtbar, PersonTyp from K_Lehrer "
                       "order by Nachname, Vorname"));
    if (!m_lehrer->open())
        meldeFehler(m_lehrer->lastError());
}

// Loads the classes first if their query is not open yet, then sets the filter. KlassenAngeboten
// reads the same object, so this filter decides which classes the add dialog offers.
void TFrm_AbteilungenBearbeiten::klassenFiltern(int sjaId, bool nurSichtbare)
{
    if (TSchulKlasse *k = KlassenObjekt()) {
        db::Query *q = k->Datenquelle();
        if (q && !q->isActive())
            k->Lese_Alle_Daten();
        k->Filtern(sjaId, 0, nurSichtbare);
    }
}

void TFrm_AbteilungenBearbeiten::FormShow()
{
    TAbteilung *a = abteilung();
    if (!a)
        return;
    // While this is set lcbxAbschnittChange returns at once, so filling the form cannot start a
    // second reload. It must be cleared again at the end, or choosing a term would have no effect.
    m_aufbau = true;
    abschnitteLesen();
    const int akt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    lcbxAbschnitt->setCurrentIndex(lcbxAbschnitt->findData(akt));
    // At the start the hidden classes of the term are offered too.
    klassenFiltern(akt, false);
    lehrerLesen();
    db::Query *q = a->Datenquelle();
    const QString k = QStringLiteral("Schuljahresabschnitts_ID");
    // The term condition may still come from an earlier use. With 5 stored and 7 current, 7 is
    // entered and the departments are read again; without a current term (0) the stored condition
    // stays. A missing value reads as 0 and so also differs from a valid term.
    const bool andererAbschnitt = akt > 0 && a->ZusatzbedingungWerte.value(k).toInt() != akt;
    if (andererAbschnitt)
        a->ZusatzbedingungWerte.insert(k, akt);
    if (!q->isActive() || andererAbschnitt)
        a->Lese_Alle_Daten();
    a->SetActiveCatalogObject();
    a->MainGrID = grdAbteilungen;
    grdAbteilungen->setDataset(q);
    // The old connection is cut first, otherwise every further FormShow would add another handler
    // and the columns would be rebuilt several times per reset.
    disconnect(m_abtReset);
    m_abtReset = connect(grdAbteilungen->model(), &QAbstractItemModel::modelReset, this,
                         [this] { spaltenAufbauen(); });
    // The handler is connected after setDataset, so the columns for the data already attached are
    // built by this direct call. Later resets of the model, which discard the layout, go through
    // the handler.
    spaltenAufbauen();
    if (TAbteilung_Klassen *kl = klassenListe()) {
        grdKlassen->setDataset(kl->Datenquelle());
        disconnect(m_klassenReset);
        m_klassenReset = connect(grdKlassen->model(), &QAbstractItemModel::modelReset, this,
                                 [this] { klassenSpaltenAufbauen(); });
        klassenSpaltenAufbauen();
    }
    const bool nurLesen = NurLesen();
    grdAbteilungen->setReadOnly(nurLesen);
    // The class grid is read-only from the constructor on, so links change just through this
    // toolbar.
    navKlassen->setEnabled(!nurLesen);
    TStammdatenEditor::FormShow();
    // FormClose makes the matching call with true.
    if (OnHauptAktionenFreigeben)
        OnHauptAktionenFreigeben(false);
    m_aufbau = false;
}

// Rebuilds order, titles, visibility and the names of the heads from kAbtSpalten. Runs after each
// model reset, so it must work from any starting order of the columns.
void TFrm_AbteilungenBearbeiten::spaltenAufbauen()
{
    db::Dataset *q = grdAbteilungen->dataset();
    if (!q)
        return;
    QSet<int> gezeigt;
    QHeaderView *h = grdAbteilungen->horizontalHeader();
    int ziel = 0;
    for (const AbtSpalte &s : kAbtSpalten) {
        const QString name = QLatin1String(s.feld);
        const int c = q->fieldIndex(name);
        if (c < 0)
            continue;
        grdAbteilungen->setColumnTitle(name, QString::fromUtf8(s.titel));
        // Moves the column from wherever it is now to the next free place on the left. A field
        // missing from the query leaves no gap: without "Raum", "Durchwahl" takes place 2 instead
        // of 3.
        h->moveSection(h->visualIndex(c), ziel++);
        gezeigt.insert(c);
    }
    for (int c = 0; c < q->fieldCount(); ++c)
        grdAbteilungen->setColumnHidden(c, !gezeigt.contains(c));
    // Unfiltered on purpose: the drop-down is narrowed separately in OnOpenDropDown.
    grdAbteilungen->setValueList(QStringLiteral("AbteilungsLeiter_ID"), lehrerListe(false));
}

// Pairs of ID and "Nachname, Vorname" in the order of the query. With nurLehrkraefte a row needs
// exactly "+" in Sichtbar and "LEHRKRAFT" in PersonTyp; an empty value in either drops it.
DataGrid::ValueList TFrm_AbteilungenBearbeiten::lehrerListe(bool nurLehrkraefte) const
{
    DataGrid::ValueList lehrer;
    if (!m_lehrer || !m_lehrer->isActive())
        return lehrer;
    const auto wert = [this](int r, const char *feld) {
        return m_lehrer->rowValue(r, m_lehrer->fieldIndex(QLatin1String(feld))).toString();
    };
    for (int r = 0; r < m_lehrer->recordCount(); ++r) {
        if (nurLehrkraefte &&
            (wert(r, "Sichtbar") != QLatin1String("+") || wert(r, "PersonTyp") != QLatin1String("LEHRKRAFT")))
            continue;
        lehrer.append({wert(r, "ID"), wert(r, "Nachname") + QStringLiteral(", ") + wert(r, "Vorname")});
    }
    return lehrer;
}

DataGrid::ValueList TFrm_AbteilungenBearbeiten::LeiterAngeboten() const
{
    return lehrerListe(true);
}

// Reads the shared class list as currently filtered, that is by the last klassenFiltern. If the
// list is closed or one of the two columns is missing, nothing is offered.
QList<QPair<int, QString>> TFrm_AbteilungenBearbeiten::KlassenAngeboten() const
{
    QList<QPair<int, QString>> klassen;
    TSchulKlasse *k = KlassenObjekt();
    db::Query *q = k ? k->Datenquelle() : nullptr;
    if (!q || !q->isActive())
        return klassen;
    const int id = q->fieldIndex(QStringLiteral("ID"));
    const int name = q->fieldIndex(QStringLiteral("Klasse"));
    for (int r = 0; id >= 0 && name >= 0 && r < q->recordCount(); ++r)
        klassen.append({q->rowValue(r, id).toInt(), q->rowValue(r, name).toString()});
    return klassen;
}

// Shows the single column Klassen_ID and has the grid display the class name in place of the
// number.
void TFrm_AbteilungenBearbeiten::klassenSpaltenAufbauen()
{
    db::Dataset *q = grdKlassen->dataset();
    if (!q)
        return;
    const int kid = q->fieldIndex(QStringLiteral("Klassen_ID"));
    for (int c = 0; c < q->fieldCount(); ++c)
        grdKlassen->setColumnHidden(c, c != kid);
    grdKlassen->setColumnTitle(QStringLiteral("Klassen_ID"), QStringLiteral("Klasse"));
    // Every class of the school, so that links into other terms still show a name.
    DataGrid::ValueList namen;
    TSchulKlasse *k = KlassenObjekt();
    db::Dataset *alle = k ? k->Datenquelle() : nullptr;
    if (alle && alle->isActive()) {
        // The filter belongs to the shared class list and also limits KlassenAngeboten, so its
        // state is remembered and restored after the names have been collected.
        const bool gefiltert = alle->isFiltered();
        alle->setFiltered(false);
        const int id = alle->fieldIndex(QStringLiteral("ID"));
        const int name = alle->fieldIndex(QStringLiteral("Klasse"));
        for (int r = 0; id >= 0 && name >= 0 && r < alle->recordCount(); ++r)
            namen.append({alle->rowValue(r, id).toString(), alle->rowValue(r, name).toString()});
        alle->setFiltered(gefiltert);
    }
    grdKlassen->setValueList(QStringLiteral("Klassen_ID"), namen);
}

// If the department object refuses the change of state, neither filter nor data are touched. After
// a change of term hidden classes are no longer offered, unlike right after opening.
void TFrm_AbteilungenBearbeiten::lcbxAbschnittChange()
{
    TAbteilung *a = abteilung();
    const int sja = Abschnitt();
    if (!a || sja <= 0 || m_aufbau)
        return;
    if (!a->ZustandPruefen())
        return;
    klassenFiltern(sja, true);
    // The condition stays in the shared object beyond this form; FormClose sets it back to the
    // current term.
    a->ZusatzbedingungWerte.insert(QStringLiteral("Schuljahresabschnitts_ID"), sja);
    a->Lese_Alle_Daten();
}

// Gate for adding, deleting and saving links: false when the form is read-only, when there is no
// department list or when its state check fails.
bool TFrm_AbteilungenBearbeiten::klassenNavigatorVorAktion()
{
    if (NurLesen())
        return false;
    TAbteilung *a = abteilung();
    return a && a->ZustandPruefen();
}

// Collects the existing links, lets the user tick classes, and writes the difference as new link
// rows in one transaction. Without a department row there is nothing to link to, so it ends before
// the dialog opens.
void TFrm_AbteilungenBearbeiten::KlassenHinzufuegen()
{
    TAbteilung *a = abteilung();
    TAbteilung_Klassen *kl = klassenListe();
    if (!a || !kl || NurLesen() || !a->ZustandPruefen())
        return;
    db::Query *abt = a->Datenquelle();
    db::Query *links = kl->Datenquelle();
    if (!abt || abt->isEmpty() || !links)
        return;
    QSet<int> verknuepft;
    if (links->isActive()) {
        const int kid = links->fieldIndex(QStringLiteral("Klassen_ID"));
        for (int r = 0; kid >= 0 && r < links->recordCount(); ++r)
            verknuepft.insert(links->rowValue(r, kid).toInt());
    }
    const QList<QPair<int, QString>> angeboten = KlassenAngeboten();
    TFrm_AnkreuzListe dlg(window());
    dlg.setWindowTitle(QStringLiteral("Klassen zu Abteilung hinzufügen"));
    for (const auto &[id, name] : angeboten)
        dlg.EintragAnlegen(id, name);
    // Linked classes appear ticked. Unticking one does not remove its link, because
    // NeueAbteilungsKlassen yields additions only; links are removed with "Löschen".
    for (const auto &[id, name] : angeboten)
        if (verknuepft.contains(id))
            dlg.EintragAnkreuzen(id, name);
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return;
    const QList<int> neu = NeueAbteilungsKlassen(dlg.AuswahlIDs(), verknuepft);
    if (neu.isEmpty())
        return;
    QHash<int, QString> namen;
    for (const auto &[id, name] : angeboten)
        namen.insert(id, name);
    // All new links or none.
    db::Connection *con = links->connection();
    // Held by pointer so that reset() below can end the transaction at a fixed point, before the
    // list is read again, and not just when the method returns.
    auto t = std::make_unique<db::Transaction>(*con);
    bool ok = true;
    for (int id : neu) {
        if (!links->append()) {
            ok = false;
            break;
        }
        if (db::Field *f = links->findField(QStringLiteral("Klassen_ID")))
            f->setValue(id);
        // The name is filled in along with the ID, and just if the query has such a field.
        if (db::Field *f = links->findField(QStringLiteral("Klasse")))
            f->setValue(namen.value(id));
        // A refused row has been reported by the link object.
        if (!links->post()) {
            ok = false;
            // A refused row can still be open for input; it is cancelled so that the query is back
            // in browse state before the reread.
            if (links->state() != db::DatasetState::Browse)
                links->cancel();
            break;
        }
    }
    // Reached with ok still true only if every row was posted. If the second of three classes is
    // refused, the loop stops, there is no commit, and the first one is undone as well.
    if (ok && !t->commit()) {
        ok = false;
        meldeFehler(con->lastErrorText());
    }
    // Rolled back, unless committed, before the list is read again.
    t.reset();
    if (!ok) {
        if (!links->lastError().isEmpty())
            meldeFehler(links->lastError());
        // The query may still hold rows that the rollback took out of the database; reading again
        // brings both into line.
        kl->Lese_Alle_Daten();
        return;
    }
    kl->Lese_Alle_Daten();
    links->first();
}

// A department still being edited is saved before its classes are shown. If the post is refused,
// the error is reported and false is returned.
bool TFrm_AbteilungenBearbeiten::grdAbteilungenRowDetailPanelShow()
{
    TAbteilung *a = abteilung();
    db::Query *q = a ? a->Datenquelle() : nullptr;
    if (abtInBearbeitung(q) && !q->post()) {
        meldeFehler(q->lastError());
        return false;
    }
    return true;
}

// Counterpart for the links: an open link row is posted before the panel closes, and a refusal
// returns false so the input is not lost silently.
bool TFrm_AbteilungenBearbeiten::grdAbteilungenRowDetailPanelHide()
{
    TAbteilung_Klassen *kl = klassenListe();
    db::Query *q = kl ? kl->Datenquelle() : nullptr;
    if (abtInBearbeitung(q) && !q->post()) {
        meldeFehler(q->lastError());
        return false;
    }
    return true;
}

// Posts the department first and its links second. The first refusal is reported and stops the
// closing, and the links are then not tried.
bool TFrm_AbteilungenBearbeiten::FormCloseQuery()
{
    for (TBasisObjekt *o : std::initializer_list<TBasisObjekt *>{abteilung(), klassenListe()}) {
        db::Query *q = o ? o->Datenquelle() : nullptr;
        if (abtInBearbeitung(q) && !q->post()) {
            meldeFehler(q->lastError());
            return false;
        }
    }
    return true;
}

// Undoes what FormShow and the term choice did to the shared objects, then detaches the grids.
// setListe(nullptr) has to come after the work on the department, since abteilung() and
// klassenListe() both go through Liste().
void TFrm_AbteilungenBearbeiten::FormClose()
{
    TStammdatenEditor::FormClose();
    if (TLehrer *l = LehrerObjekt())
        l->Filtern(false, false);
    if (TSchulKlasse *k = KlassenObjekt())
        k->FilterAufheben();
    if (TAbteilung *a = abteilung()) {
        a->UNregisterControls();
        // Cleared just if it still points to this grid; another view may have entered its own
        // meanwhile.
        if (a->MainGrID == grdAbteilungen)
            a->MainGrID = nullptr;
        // The rest of the program sees the current term's departments again.
        const QString k = QStringLiteral("Schuljahresabschnitts_ID");
        // Reads again only if the user left another term selected: with 5 in the condition and 7
        // current, 7 is entered and loaded, while an equal value saves the reload.
        if (EigeneSchuleObj &&
            a->ZusatzbedingungWerte.value(k).toInt() != EigeneSchuleObj->AktAbschnittID()) {
            a->ZusatzbedingungWerte.insert(k, EigeneSchuleObj->AktAbschnittID());
            a->Lese_Alle_Daten();
        }
    }
    grdAbteilungen->hideRowDetailPanel();
    grdKlassen->setDataset(nullptr);
    grdAbteilungen->setDataset(nullptr);
    setListe(nullptr);
    if (OnHauptAktionenFreigeben)
        OnHauptAktionenFreigeben(true);
}

// The two blocked actions return true without reaching the base class; all others are passed on to
// it.
bool TFrm_AbteilungenBearbeiten::AktionAusfuehren(const QString &aktion)
{
    // Neither export nor renumbering while the editor is open.
    if (aktion == QLatin1String("Act_Katalog_ExcelExport") ||
        aktion == QLatin1String("Act_Katalog_Reorganise"))
        return true;
    return TStammdatenEditor::AktionAusfuehren(aktion);
}
