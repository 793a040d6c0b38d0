/*
 * Lets the user pick one or more schools from a catalogue dataset, split into a rule class that
 * needs no widgets and a dialog that drives it. TSchulAuswahlListe sorts, filters and looks up
 * rows of the borrowed dataset, and its record filter reads the text and school form stored in it.
 * The dialog passes each input to these rules, keeps the marked school numbers in order of
 * marking, and hands them over when the user confirms. Filter inputs are only stored until the
 * filter is switched on. Closing resets filter text and marks, so the choice must be taken over
 * before that.
 */
#include "masterdata/schulauswahl.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/dataset.h"
#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/rest/resthandler.h"
#include "core/util/messagedialog.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace {

// Indexed by the sort number, which is also the id of the radio button in the dialog, so both
// orders must stay the same. Number 2, for example, gives "Ort,SchulNr"; the trailing SchulNr puts
// rows with the same name, town or postcode in a fixed order.
const char *const kSchulAuswahlSortierungen[] = {"SchulNr", "ABez1,SchulNr", "Ort,SchulNr", "PLZ,SchulNr"};

// Fields searched by the filter text.
const char *const kSchulAuswahlSuchfelder[] = {"SchulNr", "KurzBez", "ABez1",  "ABez2",
                                               "PLZ",     "Ort",     "Strasse"};

// One grid column: the dataset field, its heading and its width.
struct SchulAuswahlSpalte
{
    const char *feld;
    const char *titel; // nullptr: the field name
    int breite;
};
// The order here is the order on screen, from left to right. Fields of the dataset that are not
// listed stay hidden while the dialog lives.
const SchulAuswahlSpalte kSchulAuswahlSpalten[] = {{"SchulNr", "Schul-Nr.", 70},
                                                   {"SF_Klar", "Schulform", 150},
                                                   {"KurzBez", "Kurz-Bez.", 170},
                                                   {"ABez1", "Name der Schule", 260},
                                                   {"ABez2", "Namensergänzung", 150},
                                                   {"PLZ", nullptr, 60},
                                                   {"Ort", nullptr, 120},
                                                   {"Strasse", nullptr, 170}};

// Reads a field of the current row as text. A field the dataset lacks gives an empty string, so
// searches and results simply find nothing there.
QString schulAuswahlText(const db::Dataset &liste, const char *feld)
{
    const db::Field *f = liste.findField(QLatin1String(feld));
    return f ? f->asString() : QString();
}

// Marks change only by the user's clicks and keys; moving the current row (navigator, search)
// leaves them as they are.
class SchulAuswahlGrid : public DataGrid
{
public:
    using DataGrid::DataGrid;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override
    {
        // Qt passes no event when the current index is set by code. In MultiSelection mode that
        // would toggle the mark of the row moved to; NoUpdate moves the current row only.
        if (!event)
            return QItemSelectionModel::NoUpdate;
        return DataGrid::selectionCommand(index, event);
    }
};

} // namespace

// ---------------------------------------------------------------- rules

TSchulAuswahlListe::TSchulAuswahlListe(db::Dataset *liste) : m_liste(liste)
{
    // The handler captures this, so the dataset must not ask it after this object is gone; the
    // destructor takes it off again. Without a dataset the object still works, but finds nothing.
    if (m_liste)
        m_liste->onFilterRecord = [this](db::Dataset &d, bool &accept) { accept = Akzeptiert(d); };
}

// Leaves the borrowed dataset closed and without any filter. It is closed first, so that switching
// the filter off no longer works on open data.
TSchulAuswahlListe::~TSchulAuswahlListe()
{
    if (!m_liste)
        return;
    m_liste->close();
    m_liste->setFiltered(false);
    m_liste->setFilter(QString());
    m_liste->onFilterRecord = nullptr;
}

// Pairs of display name and the code compared with the field SF. The position in this list is the
// school form index used by setSchulformIndex, and the dialog fills its combo box in the same
// order.
const QList<QPair<QString, QString>> &TSchulAuswahlListe::Schulformen()
{
    static const QList<QPair<QString, QString>> formen = {
        {QStringLiteral("Grundschule"), QStringLiteral("02")},
        {QStringLiteral("Hauptschule"), QStringLiteral("04")},
        {QStringLiteral("nicht umorganisierte Volksschule"), QStringLiteral("06")},
        {QStringLiteral("Förderschule im Bereich G/H"), QStringLiteral("08")},
        {QStringLiteral("Realschule"), QStringLiteral("10")},
        {QStringLiteral("Schulversuch PRIMUS"), QStringLiteral("13")},
        {QStringLiteral("Sekundarschule"), QStringLiteral("14")},
        {QStringLiteral("Gesamtschule"), QStringLiteral("15")},
        {QStringLiteral("Gemeinschaftsschule"), QStringLiteral("16")},
        {QStringLiteral("Freie Waldorfschule"), QStringLiteral("17")},
        {QStringLiteral("Hibernia"), QStringLiteral("18")},
        {QStringLiteral("Freie Waldorfschule (Förderschule)"), QStringLiteral("19")},
        {QStringLiteral("Gymnasium"), QStringLiteral("20")},
        {QStringLiteral("Weiterbildungskolleg"), QStringLiteral("25")},
        {QStringLiteral("Berufskolleg"), QStringLiteral("30")},
        {QStringLiteral("Klinikschule"), QStringLiteral("83")},
        {QStringLiteral("Förderschule im Bereich Realschule"), QStringLiteral("85")},
        {QStringLiteral("Förderschule im Bereich Gymnasium"), QStringLiteral("87")},
        {QStringLiteral("Förderschule im Bereich Berufskolleg"), QStringLiteral("88")},
    };
    return formen;
}

// A number outside the known range falls back to sorting by SchulNr. The number is remembered even
// without a dataset, and the dialog applies it again after loading.
void TSchulAuswahlListe::Sortieren(int sortierung)
{
    if (sortierung < nachSchulNr || sortierung > nachPLZ)
        sortierung = nachSchulNr;
    m_sortierung = sortierung;
    if (m_liste)
        m_liste->setSortOrder(QString::fromLatin1(kSchulAuswahlSortierungen[sortierung]));
}

// Only stores the text and marks the filter as ready to be activated; FilterAktivieren has to
// follow to run it over the rows. An unchanged text leaves the state alone.
void TSchulAuswahlListe::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    m_aktivierenMoeglich = true;
}

// An index outside the list becomes -1, which means every school form. As with the text, the new
// value waits for FilterAktivieren.
void TSchulAuswahlListe::setSchulformIndex(int index)
{
    if (index < 0 || index >= Schulformen().size())
        index = -1;
    if (index == m_schulform)
        return;
    m_schulform = index;
    m_aktivierenMoeglich = true;
}

void TSchulAuswahlListe::FilterAktivieren()
{
    if (m_liste) {
        // Off and on again: the record filter is asked once more for every row.
        m_liste->setFiltered(false);
        m_liste->setFiltered(true);
    }
    m_zuruecksetzenMoeglich = true;
    m_aktivierenMoeglich = false;
}

// Empties both conditions before switching the filter off, so nothing is left over that a later
// activation could pick up.
void TSchulAuswahlListe::FilterZuruecksetzen()
{
    m_filterText.clear();
    m_schulform = -1;
    if (m_liste)
        m_liste->setFiltered(false);
    m_aktivierenMoeglich = false;
}

// A row passes if the school form fits and the text occurs in at least one search field, ignoring
// case. Without a text the school form alone decides.
bool TSchulAuswahlListe::Akzeptiert(const db::Dataset &liste) const
{
    const QString sf = schulAuswahlText(liste, "SF");
    const bool formPasst = m_schulform < 0 || sf == Schulformen().at(m_schulform).second;
    if (m_filterText.isEmpty())
        return formPasst;
    // Stars are dropped rather than treated as wildcards: "*berg*" searches for "berg", and
    // "Bad*berg" for "Badberg".
    QString gesucht = m_filterText;
    gesucht.remove(QLatin1Char('*'));
    // A text of stars only leaves nothing to find, and an empty text is in no field.
    if (gesucht.isEmpty())
        return false;
    for (const char *feld : kSchulAuswahlSuchfelder) {
        if (schulAuswahlText(liste, feld).contains(gesucht, Qt::CaseInsensitive))
            return formPasst;
    }
    return false;
}

QString TSchulAuswahlListe::text(const char *field) const
{
    return m_liste ? schulAuswahlText(*m_liste, field).trimmed() : QString();
}

// Takes the marked numbers in the order given. With none marked the current row counts as the
// choice; if the list is closed or empty too, the result is empty.
void TSchulAuswahlListe::Uebernehmen(const QStringList &markierteSchulNr)
{
    FSchulNrListe.clear();
    if (markierteSchulNr.isEmpty()) {
        if (m_liste && m_liste->isActive() && !m_liste->isEmpty())
            FSchulNrListe.append(text("SchulNr"));
        return;
    }
    FSchulNrListe = markierteSchulNr;
}

// Moves to the school with this number and copies its row to Ergebnis. The return value tells
// whether it was found.
bool TSchulAuswahlListe::SucheSchulNr(const QString &schulNr)
{
    bool gefunden = false;
    if (m_liste && m_liste->isActive())
        gefunden = m_liste->locate(QStringLiteral("SchulNr"), schulNr.trimmed());
    TSchulAuswahlDaten &e = Ergebnis;
    // Old values are wiped first, so a closed or empty list leaves an empty result. If the number
    // is not found in a filled list, the row that is then current is still copied, so callers must
    // check the return value before using Ergebnis.
    e = TSchulAuswahlDaten();
    if (!m_liste || !m_liste->isActive() || m_liste->isEmpty())
        return false;
    e.fSchulNr = text("SchulNr");
    e.fBez1 = text("ABez1");
    e.fBez2 = text("ABez2");
    e.fBez3 = text("ABez3");
    e.fPLZ = text("PLZ");
    e.fOrt = text("Ort");
    e.fStrasse = text("Strasse");
    // Area code and number are joined by a hyphen: "0201" and "12345" give "0201-12345". With both
    // empty a lone "-" remains, not an empty string.
    e.fTelNr = (text("TelVorw") + QLatin1Char('-') + text("Telefon")).trimmed();
    e.fFaxNr = (text("FaxVorw") + QLatin1Char('-') + text("Fax")).trimmed();
    e.fKurzBez = text("KurzBez");
    // Any text in the field counts as yes and gives "+"; only an empty or blank field gives "-".
    e.fGanztags = text("Ganztagsbetrieb").isEmpty() ? QStringLiteral("-") : QStringLiteral("+");
    e.fSchulformNr = text("SF");
    e.fTraegerArt = text("ArtDerTraegerschaft");
    e.fTraegerNr = text("SchultraegerNr");
    return gefunden;
}

// Drops the filter text and shows all rows again, but keeps the school form, just as the dialog
// keeps its combo box setting.
void TSchulAuswahlListe::Schliessen()
{
    m_filterText.clear();
    if (m_liste)
        m_liste->setFiltered(false);
}

// ---------------------------------------------------------------- dialog

Tfrm_SchulAuswahl::Tfrm_SchulAuswahl(db::Dataset *liste, bool nichtKelv, QWidget *parent)
    : QDialog(parent), m_auswahl(liste), m_nichtKelv(nichtKelv)
{
    setObjectName(QStringLiteral("frm_SchulAuswahl"));
    setWindowTitle(QStringLiteral("Schule aus Kelv-Katalog auswählen"));
    resize(1180, 620);
    auto *layout = new QVBoxLayout(this);

    auto *oben = new QHBoxLayout;
    auto *sortBox = new QGroupBox(QStringLiteral("Sortierung"), this);
    auto *sortLayout = new QHBoxLayout(sortBox);
    rgSortierung = new QButtonGroup(this);
    // The position becomes the button id and so the sort number passed to Sortieren.
    const char *const titel[] = {"Schul-Nr.", "Name", "Ort", "PLZ"};
    for (int i = 0; i < 4; ++i) {
        auto *rb = new QRadioButton(QString::fromUtf8(titel[i]), sortBox);
        rgSortierung->addButton(rb, i);
        sortLayout->addWidget(rb);
    }
    rgSortierung->button(0)->setChecked(true);
    oben->addWidget(sortBox);

    auto *filterBox = new QGroupBox(QStringLiteral("Filter"), this);
    auto *filterLayout = new QHBoxLayout(filterBox);
    filterLayout->addWidget(new QLabel(QStringLiteral("Filterbedingung"), filterBox));
    edtFilter = new QLineEdit(filterBox);
    edtFilter->setMinimumWidth(200);
    filterLayout->addWidget(edtFilter, 1);
    filterLayout->addWidget(new QLabel(QStringLiteral("Schulform"), filterBox));
    cbSchulform = new QComboBox(filterBox);
    cbSchulform->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The blank first entry stands for every school form. It shifts the rest by one, so the
    // handler below passes index - 1: entry 0 becomes -1, entry 1 becomes 0, "Grundschule".
    cbSchulform->addItem(QString());
    for (const auto &form : TSchulAuswahlListe::Schulformen())
        cbSchulform->addItem(form.first, form.second);
    filterLayout->addWidget(cbSchulform);
    btnFilterAktivieren = new QPushButton(QStringLiteral("Filter Aktivieren"), filterBox);
    btnFilterZuruecksetzen = new QPushButton(QStringLiteral("Filter zurücksetzen"), filterBox);
    filterLayout->addWidget(btnFilterAktivieren);
    filterLayout->addWidget(btnFilterZuruecksetzen);
    oben->addWidget(filterBox, 1);
    layout->addLayout(oben);

    Grid = new SchulAuswahlGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setReadOnly(true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each click toggles a row, so several schools can be marked without holding a key.
    Grid->setSelectionMode(QAbstractItemView::MultiSelection);
    layout->addWidget(Grid, 1);

    auto *unten = new QHBoxLayout;
    auto navKnopf = [this, &unten](const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        unten->addWidget(b);
        return b;
    };
    btnErster = navKnopf(QStringLiteral("|◀"), QStringLiteral("Erster Datensatz"));
    btnVoriger = navKnopf(QStringLiteral("◀"), QStringLiteral("Voriger Datensatz"));
    btnNaechster = navKnopf(QStringLiteral("▶"), QStringLiteral("Nächster Datensatz"));
    btnLetzter = navKnopf(QStringLiteral("▶|"), QStringLiteral("Letzter Datensatz"));
    unten->addStretch(1);
    btnUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    btnUebernehmen->setDefault(true);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    unten->addWidget(btnUebernehmen);
    unten->addWidget(btnAbbrechen);
    layout->addLayout(unten);

    // The grid shows the chosen columns only, in their order, while the dialog lives.
    if (liste) {
        // Hiding comes before the grid gets the dataset. The fields must exist by now, as fields
        // added later would not be hidden or given a heading.
        for (int i = 0; i < liste->fieldCount(); ++i)
            liste->field(i)->setVisible(false);
        for (const auto &spalte : kSchulAuswahlSpalten) {
            if (db::Field *f = liste->findField(QLatin1String(spalte.feld))) {
                f->setVisible(true);
                f->setDisplayLabel(spalte.titel ? QString::fromUtf8(spalte.titel) : f->fieldName());
            }
        }
    }
    Grid->setDataset(liste);
    if (liste) {
        QHeaderView *kopf = Grid->horizontalHeader();
        int ziel = 0;
        for (const auto &spalte : kSchulAuswahlSpalten) {
            const int spalteNr = Grid->datasetModel()->columnForField(QLatin1String(spalte.feld));
            if (spalteNr < 0)
                continue;
            // The target position only advances for columns that exist, so a missing field leaves
            // no gap: without SF_Klar, KurzBez moves to position 1. Logical column numbers stay as
            // they are, which is why the visual index is looked up for every move.
            kopf->moveSection(kopf->visualIndex(spalteNr), ziel++);
            Grid->setColumnWidth(spalteNr, spalte.breite);
        }
    }

    // Sorting again forgets the remembered marks.
    connect(rgSortierung, &QButtonGroup::idClicked, this, [this](int id) {
        m_auswahl.Sortieren(id);
        m_markiert.clear();
    });
    connect(edtFilter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_auswahl.setFilterText(text);
        knoepfeAktualisieren();
    });
    connect(cbSchulform, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_auswahl.setSchulformIndex(index - 1);
        knoepfeAktualisieren();
    });
    connect(btnFilterAktivieren, &QPushButton::clicked, this, [this] {
        // The marks go before the filter runs, because markierungGeaendert reads the numbers by
        // row position, and the rows are about to change.
        Grid->clearSelection();
        m_markiert.clear();
        m_auswahl.FilterAktivieren();
        knoepfeAktualisieren();
    });
    connect(btnFilterZuruecksetzen, &QPushButton::clicked, this, [this] {
        Grid->clearSelection();
        m_markiert.clear();
        m_auswahl.FilterZuruecksetzen();
        // The rules are already reset, so the widgets are emptied without running their change
        // handlers; the buttons are refreshed once at the end.
        const QSignalBlocker b1(edtFilter), b2(cbSchulform);
        edtFilter->clear();
        cbSchulform->setCurrentIndex(0);
        knoepfeAktualisieren();
    });
    connect(btnErster, &QToolButton::clicked, this, [liste] {
        if (liste)
            liste->first();
    });
    connect(btnVoriger, &QToolButton::clicked, this, [liste] {
        if (liste)
            liste->prior();
    });
    connect(btnNaechster, &QToolButton::clicked, this, [liste] {
        if (liste)
            liste->next();
    });
    connect(btnLetzter, &QToolButton::clicked, this, [liste] {
        if (liste)
            liste->last();
    });
    connect(btnUebernehmen, &QPushButton::clicked, this, &Tfrm_SchulAuswahl::btnUebernehmenClick);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &QAbstractItemView::doubleClicked, this, &Tfrm_SchulAuswahl::GridDblClick);
    // Connected only after setDataset, since the selection model belongs to the model the grid
    // shows.
    if (Grid->selectionModel())
        connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &Tfrm_SchulAuswahl::markierungGeaendert);
    knoepfeAktualisieren();
}

// Runs before m_auswahl is destroyed, which closes the dataset, and before Qt deletes the child
// widgets. The grid therefore lets go of the dataset while it is still open. Afterwards all fields
// are visible, whatever their state was before the dialog.
Tfrm_SchulAuswahl::~Tfrm_SchulAuswahl()
{
    Grid->setDataset(nullptr);
    if (db::Dataset *liste = m_auswahl.Liste()) {
        for (int i = 0; i < liste->fieldCount(); ++i)
            liste->field(i)->setVisible(true);
    }
}

// Fetches the catalogue through the REST handler, unless nichtKelv is set, and makes sure the list
// is open, sorted and on its first row. Returns false without a dataset or handler, or when the
// fetch fails; in the last two cases the list is still opened with what it holds.
bool Tfrm_SchulAuswahl::ListeHolen()
{
    db::Dataset *liste = m_auswahl.Liste();
    if (!liste)
        return false;
    bool ok = true;
    if (!m_nichtKelv) {
        if (!rest::RESTHandler) {
            ok = false;
        } else {
            // Cleared beforehand so that the message below shows only errors from this fetch.
            rest::RESTHandler->FFehlerMeldungen.clear();
            ok = rest::RESTHandler->KelvSchulenHolen(*liste);
            if (!ok && !rest::RESTHandler->FFehlerMeldungen.isEmpty())
                util::MessageDialog(rest::RESTHandler->FFehlerMeldungen.join(QLatin1Char('\n')),
                                    util::mtError, util::mbOK);
        }
    }
    if (!liste->isActive())
        liste->open();
    // Applies the chosen sort order to the freshly loaded rows.
    m_auswahl.Sortieren(m_auswahl.Sortierung());
    liste->first();
    return ok;
}

// The dialog also appears when loading failed; the result of ListeHolen is not evaluated here.
// Returns the dialog result.
int Tfrm_SchulAuswahl::Ausfuehren()
{
    ListeHolen();
    return ui::execModal(this);
}

// Marks or unmarks a school from code. It goes straight to the selection model, because the grid
// ignores selection requests without an event. The resulting signal updates m_markiert. Returns
// false if no row has this number; spaces around it do not matter.
bool Tfrm_SchulAuswahl::Markieren(const QString &schulNr, bool an)
{
    db::Dataset *liste = m_auswahl.Liste();
    if (!liste || !Grid->datasetModel() || !Grid->selectionModel())
        return false;
    const int feld = liste->fieldIndex(QStringLiteral("SchulNr"));
    for (int row = 0; row < liste->recordCount(); ++row) {
        if (liste->rowValue(row, feld).toString().trimmed() != schulNr.trimmed())
            continue;
        Grid->selectionModel()->select(Grid->datasetModel()->index(row, 0),
                                       (an ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                           QItemSelectionModel::Rows);
        return true;
    }
    return false;
}

// Brings m_markiert in line with the grid selection. Dataset rows and grid rows share the same
// numbering here.
void Tfrm_SchulAuswahl::markierungGeaendert()
{
    db::Dataset *liste = m_auswahl.Liste();
    if (!liste || !Grid->selectionModel())
        return;
    const int feld = liste->fieldIndex(QStringLiteral("SchulNr"));
    QStringList jetzt;
    for (const QModelIndex &index : Grid->selectionModel()->selectedRows())
        jetzt.append(liste->rowValue(index.row(), feld).toString().trimmed());
    // Keep the order of marking: drop what was unmarked, append what is new.
    QStringList neu;
    // The selection does not tell the order of marking, so the old list leads. If 300 and 100 were
    // marked, and 100 is then unmarked and 200 marked, the list becomes 300, 200. A number that
    // occurs in several marked rows is entered once.
    for (const QString &nr : std::as_const(m_markiert))
        if (jetzt.contains(nr))
            neu.append(nr);
    for (const QString &nr : std::as_const(jetzt))
        if (!neu.contains(nr))
            neu.append(nr);
    m_markiert = neu;
}

void Tfrm_SchulAuswahl::knoepfeAktualisieren()
{
    btnFilterAktivieren->setEnabled(m_auswahl.AktivierenMoeglich());
    btnFilterZuruecksetzen->setEnabled(m_auswahl.ZuruecksetzenMoeglich());
}

void Tfrm_SchulAuswahl::btnUebernehmenClick()
{
    // Must come before accept, which leads to done, where the marks are cleared and the filter is
    // removed. Without marks the current row is taken, and it has to be read while the user's view
    // still stands.
    m_auswahl.Uebernehmen(m_markiert);
    accept();
}

void Tfrm_SchulAuswahl::GridDblClick()
{
    m_auswahl.Uebernehmen(m_markiert);
}

// Qt leads both accept and reject through here, so the reset happens on confirming and cancelling
// alike. The numbers already taken over stay in the rules object for the caller.
void Tfrm_SchulAuswahl::done(int result)
{
    m_auswahl.Schliessen();
    {
        // Schliessen has already emptied the stored text. Blocking the signal keeps the field's
        // handler from running while the dialog closes.
        const QSignalBlocker b(edtFilter);
        edtFilter->clear();
    }
    Grid->clearSelection();
    m_markiert.clear();
    QDialog::done(result);
}
