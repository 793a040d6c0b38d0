/*
 * Turns a stored, comma-separated sort list into two lists of display names and back, and lets the
 * user rearrange them in a dual-list dialog. Anzeigen parses FSelectedSortFields and fills both
 * list widgets; from then on the widgets hold the state, and SelectedSortFields and
 * SelectedSortText read the right-hand list anew on each call. The sort direction of a column
 * exists only as the suffix "(abst.)" in the entry text, so the suffix has to come off before a
 * name is looked up in the table. FSelectedSortFields is not updated here: a caller fetches the
 * result through the two getters.
 */
#include "selection/sortierfelder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace selection {

// The table is built on the first call and then shared, so the returned reference stays valid. Its
// order is the order in which SortAuswahlLesen fills the left list. Display names and columns must
// both stay unique, because nameZu and spalteZu stop at the first match.
const QList<std::pair<QString, QString>> &SortFelder()
{
    static const QList<std::pair<QString, QString>> felder{
        {QStringLiteral("Entlassdatum"), QStringLiteral("Schueler.Entlassdatum")},
        {QStringLiteral("Einschulungsjahr"), QStringLiteral("Schueler.Einschulungsjahr")},
        {QStringLiteral("E-Mail"), QStringLiteral("Schueler.Email")},
        {QStringLiteral("Geburtsdatum"), QStringLiteral("Schueler.Geburtsdatum")},
        {QStringLiteral("Geburtsmonat"), QStringLiteral("Schueler.Geburtsmonat")},
        {QStringLiteral("Geburtsort"), QStringLiteral("Schueler.Geburtsort")},
        {QStringLiteral("Geburtstag"), QStringLiteral("Schueler.Geburtstag")},
        {QStringLiteral("Geschlecht"), QStringLiteral("Schueler.Geschlecht")},
        {QStringLiteral("Gliederung"), QStringLiteral("SchuelerLernabschnittsdaten.ASDSchulgliederung")},
        {QStringLiteral("Jahrgang"), QStringLiteral("EigeneSchule_Jahrgaenge.InternKrz")},
        {QStringLiteral("Klasse"), QStringLiteral("Klassen.Klasse")},
        {QStringLiteral("Konfession"), QStringLiteral("K_Religion.Bezeichnung")},
        {QStringLiteral("Name"), QStringLiteral("Schueler.Name")},
        {QStringLiteral("Nr. der abgebenden Schule"), QStringLiteral("Schueler.LSSchulNr")},
        {QStringLiteral("Nr. der aufnehmenden Schule"), QStringLiteral("Schueler.SchulwechselNr")},
        {QStringLiteral("Ort"), QStringLiteral("K_Ort.Bezeichnung")},
        {QStringLiteral("Ortsteil"), QStringLiteral("K_Ortsteil.Bezeichnung")},
        {QStringLiteral("Postleitzahl"), QStringLiteral("K_Ort.PLZ")},
        {QStringLiteral("schulische E-Mail"), QStringLiteral("Schueler.SchulEmail")},
        {QStringLiteral("Straße"), QStringLiteral("Schueler.Strassenname")},
        {QStringLiteral("Vorname"), QStringLiteral("Schueler.Vorname")},
    };
    return felder;
}

namespace {

// Ignores case, so "klassen.klasse" in a stored list still yields "Klasse". An unknown column
// gives an empty string, which SortAuswahlLesen takes as the signal to skip the part.
QString nameZu(const QString &spalte)
{
    for (const auto &[name, s] : SortFelder())
        if (s.compare(spalte, Qt::CaseInsensitive) == 0)
            return name;
    return {};
}

// Compares exactly, so the marker has to be removed first: "Name" gives "Schueler.Name", while
// "Name (abst.)" would give an empty string.
QString spalteZu(const QString &name)
{
    for (const auto &[n, s] : SortFelder())
        if (n == name)
            return s;
    return {};
}

// Tests for the marker without the leading space that AbsteigendMarke has, so the result does not
// depend on the spacing in front of it.
bool istAbsteigend(const QString &eintrag)
{
    return eintrag.endsWith(QStringLiteral("(abst.)"), Qt::CaseInsensitive);
}

// Cuts the seven characters of the marker and trims the space left over: "Name (abst.)" becomes
// "Name " and then "Name". A text without the marker is only trimmed, so calling this on a plain
// name does no harm.
QString ohneMarke(QString eintrag)
{
    if (istAbsteigend(eintrag))
        eintrag.chop(int(qstrlen("(abst.)")));
    return eintrag.trimmed();
}

} // namespace

// Starts with every name on the left and moves each recognised one to the right, so a name is
// never in both lists and none of the table gets lost. "Schueler.Name desc,foo,Schueler.Name"
// gives "Name (abst.)" on the right: foo is unknown, and the second Name has already left the left
// list.
TSortAuswahl SortAuswahlLesen(const QString &gespeichert)
{
    TSortAuswahl a;
    for (const auto &f : SortFelder())
        a.Links << f.first;
    const QString text = gespeichert.trimmed().isEmpty()
                             ? QStringLiteral("Klassen.Klasse,Schueler.Name,Schueler.Vorname")
                             : gespeichert;
    for (const QString &roh : text.split(u',')) {
        QString teil = roh.trimmed();
        // The direction must be noted before the next step removes " desc" from the text; the five
        // characters removed there are the space and the word.
        const bool ab = teil.endsWith(QStringLiteral(" desc"), Qt::CaseInsensitive);
        if (const qsizetype pos = teil.indexOf(QStringLiteral(" desc"), 0, Qt::CaseInsensitive); pos >= 0)
            teil.remove(pos, 5);
        teil = teil.trimmed();
        // A month or day expression is replaced as a whole by its own column, whatever its
        // argument is. The direction survives because it was read before. SortFelderAus later
        // writes the column name, not the expression.
        if (teil.startsWith(QStringLiteral("Month("), Qt::CaseInsensitive))
            teil = QStringLiteral("Schueler.Geburtsmonat");
        else if (teil.startsWith(QStringLiteral("Day("), Qt::CaseInsensitive))
            teil = QStringLiteral("Schueler.Geburtstag");
        const QString name = nameZu(teil);
        // The second test catches a column that is listed twice: the first occurrence and its
        // direction win.
        if (name.isEmpty() || !a.Links.contains(name))
            continue;
        a.Links.removeOne(name);
        a.Rechts << (ab ? name + QString::fromLatin1(AbsteigendMarke) : name);
    }
    return a;
}

// The counterpart of SortAuswahlLesen. Entries whose name is not in the table are left out. An
// empty list gives an empty string, which SortAuswahlLesen would read back as the default sorting,
// not as "no sorting".
QString SortFelderAus(const QStringList &rechts)
{
    QStringList out;
    for (const QString &e : rechts) {
        const QString spalte = spalteZu(ohneMarke(e));
        if (!spalte.isEmpty())
            out << (istAbsteigend(e) ? spalte + QStringLiteral(" desc") : spalte);
    }
    return out.join(u',');
}

QString SortTextAus(const QStringList &rechts)
{
    return rechts.join(QStringLiteral(", "));
}

// Chosen entries outside the standard go behind the available ones and lose their marker. With
// "Ort" on the left and "Name (abst.)", "Geschlecht" on the right, the left becomes "Ort",
// "Geschlecht", and Name is sorted ascending again. The left list is not put back into table
// order.
TSortAuswahl StandardSortAuswahl(const TSortAuswahl &a)
{
    TSortAuswahl s;
    // These must match display names in SortFelder exactly, otherwise spalteZu finds no column for
    // them when the choice is written out.
    const QStringList standard{QStringLiteral("Klasse"), QStringLiteral("Name"), QStringLiteral("Vorname")};
    for (const QString &e : a.Links + a.Rechts) {
        const QString n = ohneMarke(e);
        if (!standard.contains(n))
            s.Links << n;
    }
    s.Rechts = standard;
    return s;
}

} // namespace selection

using namespace selection;

Tfrm_SelectSortFields::Tfrm_SelectSortFields(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tfrm_SelectSortFields"));
    setWindowTitle(QStringLiteral("Sortierung"));
    auto *haupt = new QVBoxLayout(this);
    auto *gb = new QGroupBox(QStringLiteral("Sortier-Felder auswählen"), this);
    auto *raster = new QGridLayout(gb);
    // Takes the pointer by reference so that the new widget lands in the member. The move action
    // makes a drag take the entry out of its source list; a copy would leave the same name on both
    // sides.
    auto liste = [&](QListWidget *&l, const char *name) {
        l = new QListWidget(gb);
        l->setObjectName(QString::fromLatin1(name));
        l->setDragDropMode(QAbstractItemView::DragDrop);
        l->setDefaultDropAction(Qt::MoveAction);
        l->setMinimumHeight(300);
        l->setMinimumWidth(220);
    };
    liste(lbLinks, "lbLinks");
    liste(lbRechts, "lbRechts");
    // The parent is a parameter because the arrow buttons belong to the group box, while the
    // bottom row belongs to the dialog itself.
    auto knopf = [&](QPushButton *&b, const char *name, const QString &text, const QString &tipp,
                     QWidget *p) {
        b = new QPushButton(text, p);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tipp);
    };
    auto *mitte = new QVBoxLayout;
    knopf(btnRechts, "btnRechts", QStringLiteral(">"), QString(), gb);
    knopf(btnLinks, "btnLinks", QStringLiteral("<"), QString(), gb);
    mitte->addStretch();
    mitte->addWidget(btnRechts);
    mitte->addWidget(btnLinks);
    mitte->addStretch();
    auto *pfeile = new QVBoxLayout;
    knopf(btnHoch, "btnHoch", QStringLiteral("▲"), QStringLiteral("In Auswahl nach oben schieben"), gb);
    knopf(btnRunter, "btnRunter", QStringLiteral("▼"), QStringLiteral("In Auswahl nach unten schieben"), gb);
    pfeile->addStretch();
    pfeile->addWidget(btnHoch);
    pfeile->addWidget(btnRunter);
    pfeile->addStretch();
    raster->addWidget(lbLinks, 0, 0);
    raster->addLayout(mitte, 0, 1);
    raster->addWidget(lbRechts, 0, 2);
    raster->addLayout(pfeile, 0, 3);
    haupt->addWidget(gb);

    rgSortierung = new QGroupBox(QStringLiteral("Sortierreihenfolge festlegen"), this);
    rgSortierung->setObjectName(QStringLiteral("rgSortierung"));
    auto *rg = new QHBoxLayout(rgSortierung);
    rbAufsteigend = new QRadioButton(QStringLiteral("aufsteigend"), rgSortierung);
    rbAbsteigend = new QRadioButton(QStringLiteral("absteigend"), rgSortierung);
    rg->addWidget(rbAufsteigend);
    rg->addWidget(rbAbsteigend);
    rg->addStretch();
    haupt->addWidget(rgSortierung);

    auto *unten = new QHBoxLayout;
    knopf(btnStandard, "btnStandard", QStringLiteral("Standard-Sortierung wählen"), QString(), this);
    knopf(btnUebernehmen, "btnUebernehmen", QStringLiteral("Übernehmen"), QString(), this);
    knopf(btnAbbrechen, "btnAbbrechen", QStringLiteral("Abbrechen"), QString(), this);
    unten->addWidget(btnStandard);
    unten->addStretch();
    unten->addWidget(btnUebernehmen);
    unten->addWidget(btnAbbrechen);
    haupt->addLayout(unten);

    // Both buttons merely close the dialog and leave the lists as they are. The getters therefore
    // return the edited choice even after a cancel, so a caller has to look at the dialog result
    // first.
    connect(btnUebernehmen, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnStandard, &QPushButton::clicked, this, [this] { StandardWaehlen(); });
    connect(btnRechts, &QPushButton::clicked, this, [this] { NachRechts(); });
    connect(btnLinks, &QPushButton::clicked, this, [this] { NachLinks(); });
    connect(btnHoch, &QPushButton::clicked, this, [this] { Hoch(); });
    connect(btnRunter, &QPushButton::clicked, this, [this] { Runter(); });
    connect(lbLinks, &QListWidget::itemDoubleClicked, this, [this] { NachRechts(); });
    connect(lbRechts, &QListWidget::itemDoubleClicked, this, [this] { NachLinks(); });
    connect(lbRechts, &QListWidget::currentRowChanged, this, [this] { gruppeAnpassen(); });
    // The clicked signal is used because setChecked does not emit it. gruppeAnpassen can thus set
    // the radio buttons to match an entry without changing that entry's direction in turn.
    connect(rbAufsteigend, &QRadioButton::clicked, this, [this] { Absteigend(false); });
    connect(rbAbsteigend, &QRadioButton::clicked, this, [this] { Absteigend(true); });
    // A drop between the lists moves the entry; the available names never carry the marker.
    connect(lbLinks->model(), &QAbstractItemModel::rowsInserted, this, [this] { markenLinksEntfernen(); });
}

void Tfrm_SelectSortFields::setzen(const TSortAuswahl &a)
{
    lbLinks->clear();
    lbRechts->clear();
    lbLinks->addItems(a.Links);
    lbRechts->addItems(a.Rechts);
    // The first row is preselected so that the move buttons work at once; -1 means no current row
    // in an empty list.
    lbLinks->setCurrentRow(a.Links.isEmpty() ? -1 : 0);
    lbRechts->setCurrentRow(a.Rechts.isEmpty() ? -1 : 0);
    // Called explicitly because the row signal stays silent when the current row does not change,
    // for example when an empty right list is filled with nothing.
    gruppeAnpassen();
}

// Discards any moves made in the widgets since the last call and rebuilds both lists from the
// stored text.
void Tfrm_SelectSortFields::Anzeigen()
{
    setzen(SortAuswahlLesen(FSelectedSortFields));
}

// Row order is sort priority: the top entry is the first sort column. The texts still carry their
// markers, which SortFelderAus needs to see the direction.
QStringList Tfrm_SelectSortFields::rechts() const
{
    QStringList out;
    for (int i = 0; i < lbRechts->count(); ++i)
        out << lbRechts->item(i)->text();
    return out;
}

QString Tfrm_SelectSortFields::SelectedSortFields() const
{
    return SortFelderAus(rechts());
}

QString Tfrm_SelectSortFields::SelectedSortText() const
{
    return SortTextAus(rechts());
}

// Changing a text inserts no row, so this does not trigger the rowsInserted handler that calls it.
// Running it again on plain names changes nothing.
void Tfrm_SelectSortFields::markenLinksEntfernen()
{
    for (int i = 0; i < lbLinks->count(); ++i)
        if (QListWidgetItem *it = lbLinks->item(i); istAbsteigend(it->text()))
            it->setText(ohneMarke(it->text()));
}

void Tfrm_SelectSortFields::NachRechts()
{
    const int r = lbLinks->currentRow();
    if (r < 0)
        return;
    // takeItem releases ownership and addItem hands the same item to the other list, so nothing is
    // copied or leaked. The entry goes to the end and becomes the last sort column, then is made
    // current so that the radio buttons act on it.
    lbRechts->addItem(lbLinks->takeItem(r));
    lbRechts->setCurrentRow(lbRechts->count() - 1);
    gruppeAnpassen();
}

// The entry goes to the end of the left list, not to its place in the table, and its direction is
// forgotten with the marker. gruppeAnpassen then follows whichever entry is current on the right,
// or hides the group when none is left.
void Tfrm_SelectSortFields::NachLinks()
{
    const int r = lbRechts->currentRow();
    if (r < 0)
        return;
    lbLinks->addItem(lbRechts->takeItem(r));
    markenLinksEntfernen();
    gruppeAnpassen();
}

void Tfrm_SelectSortFields::Hoch()
{
    const int r = lbRechts->currentRow();
    // Covers both no selection (-1) and the top row, which cannot go higher.
    if (r <= 0)
        return;
    // With A, B, C and r = 2, taking C leaves A, B, and inserting at 1 gives A, C, B. The row is
    // set again afterwards so that repeated clicks keep moving the same entry.
    lbRechts->insertItem(r - 1, lbRechts->takeItem(r));
    lbRechts->setCurrentRow(r - 1);
}

void Tfrm_SelectSortFields::Runter()
{
    const int r = lbRechts->currentRow();
    if (r < 0 || r >= lbRechts->count() - 1)
        return;
    // The list is already one shorter when the entry goes back in, so r + 1 is one place down:
    // with A, B, C and r = 0, taking A leaves B, C, and inserting at 1 gives B, A, C.
    lbRechts->insertItem(r + 1, lbRechts->takeItem(r));
    lbRechts->setCurrentRow(r + 1);
}

// Works from the current widgets rather than the stored text. Both sides are passed on, because a
// name missing from both would vanish from the dialog.
void Tfrm_SelectSortFields::StandardWaehlen()
{
    TSortAuswahl a;
    for (int i = 0; i < lbLinks->count(); ++i)
        a.Links << lbLinks->item(i)->text();
    a.Rechts = rechts();
    setzen(StandardSortAuswahl(a));
}

void Tfrm_SelectSortFields::Absteigend(bool ab)
{
    QListWidgetItem *it = lbRechts->currentItem();
    if (!it)
        return;
    // The marker is added only when absent; a second click on "absteigend" would otherwise produce
    // "Name (abst.) (abst.)", of which ohneMarke removes just one.
    if (ab && !istAbsteigend(it->text()))
        it->setText(it->text() + QString::fromLatin1(AbsteigendMarke));
    else if (!ab)
        it->setText(ohneMarke(it->text()));
    lbRechts->setFocus();
}

// Keeps the direction group in step with the current entry on the right. Without one, the group is
// hidden and reset to ascending, since there is nothing the direction could apply to.
void Tfrm_SelectSortFields::gruppeAnpassen()
{
    QListWidgetItem *it = lbRechts->currentItem();
    rgSortierung->setVisible(it != nullptr);
    if (!it) {
        rbAufsteigend->setChecked(true);
        return;
    }
    rgSortierung->setTitle(QStringLiteral("Sortierung ") + ohneMarke(it->text()));
    (istAbsteigend(it->text()) ? rbAbsteigend : rbAufsteigend)->setChecked(true);
}
