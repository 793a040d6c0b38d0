/*
 * Qt tab on which the user picks the certificate data for the text export: the term, the subjects,
 * and the subject and section details. The widgets hold the choices and an embedded TZeugnisExpOrt
 * holds the subject records; row i of the subject list stands for record i of Faecher, so both are
 * refilled and emptied together. Switching the export on or choosing a term reads the subjects
 * through the exporter and rebuilds the list. Before exporting, ZeugnisSpaltenEinstellen carries
 * the widgets' state into the exporter, which callers reach through Export(). Einstellungen and
 * EinstellungenSetzen save and restore the choices.
 */
#include "exchange/textexport/zeugnistab.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QResizeEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

#include "ui/duallist.h"
#include "ui/msgdialog.h"

namespace zeugnistab_detail {

// The wait cursor of a refresh, gone again also when the refresh fails.
struct ZeugnisSanduhr
{
    ZeugnisSanduhr() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ZeugnisSanduhr() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors, and each set needs exactly one restore. A copy would restore a
    // second time, so copying is ruled out.
    ZeugnisSanduhr(const ZeugnisSanduhr &) = delete;
    ZeugnisSanduhr &operator=(const ZeugnisSanduhr &) = delete;
};

// The subject list shows its entries in three columns of equal width.
class DreiSpaltenListe : public QListWidget
{
public:
    explicit DreiSpaltenListe(QWidget *parent) : QListWidget(parent)
    {
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setResizeMode(QListView::Adjust);
        setSpacing(2);
    }

protected:
    // The grid width follows the viewport: with 320 pixels and a scroll bar of 16, (320 - 16 - 2)
    // / 3 gives 100, so three columns take 300 and still fit once the bar appears. Below 40 pixels
    // per column the width stops shrinking and fewer columns fit in a row.
    void resizeEvent(QResizeEvent *e) override
    {
        QListWidget::resizeEvent(e);
        // Room for the scroll bar, else the third column wraps to the next row.
        const int breite =
            qMax(40, (viewport()->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2) / 3);
        setGridSize(QSize(breite, fontMetrics().height() + 10));
        doItemsLayout();
    }
};

// These names are more than labels: the chosen ones go into the settings as text and the exporter
// finds the details by them. A reworded entry no longer matches settings saved under the old
// wording.
const QStringList &FachDetailsAngebot()
{
    static const QStringList l{QStringLiteral("Internes Kürzel"),
                               QStringLiteral("Zeugnisbezeichnung"),
                               QStringLiteral("Kursart"),
                               QStringLiteral("Note"),
                               QStringLiteral("Epochenunterricht"),
                               QStringLiteral("Abgeschlossen in JG."),
                               QStringLiteral("Kurs"),
                               QStringLiteral("Fach-Bemerkung"),
                               QStringLiteral("Mahnung")};
    return l;
}

QStringList AbschnittDetailsAngebot(const QString &schulform)
{
    QStringList l{QStringLiteral("Konferenzdatum"),
                  QStringLiteral("Zeugnisdatum"),
                  QStringLiteral("Versetzungsvermerk"),
                  QStringLiteral("Folgeklasse"),
                  QStringLiteral("Abschluss"),
                  QStringLiteral("Zeugnisbemerkung"),
                  QStringLiteral("Fehlstunden"),
                  QStringLiteral("Arbeits- und Sozialhalten (ASV)"),
                  QStringLiteral("Außerunterrichtliches Engagement (AUE)")};
    // Case and surrounding blanks do not matter: " bk " becomes "BK" and gets the tenth entry,
    // while other school forms keep the nine above.
    const QString sf = schulform.trimmed().toUpper();
    if (sf == QLatin1String("BK") || sf == QLatin1String("SB"))
        l.append(QStringLiteral("Abschluss berufsbezogen"));
    return l;
}

} // namespace zeugnistab_detail

namespace ztab = zeugnistab_detail;

// The exporter gets the address of selectList as its SelectList. Keeping both in the same heap
// object gives them the same lifetime, and the address stays fixed.
struct TZeugnisTab::Impl
{
    explicit Impl(db::Connection *con, Umgebung u) : exp(con), umgebung(std::move(u)) {}
    TZeugnisExpOrt exp;
    Umgebung umgebung;
    QStringList selectList;
    QGroupBox *grpFaecher = nullptr;
    bool fuellt = false; // ticks set by code do not count as clicks
};

TZeugnisTab::TZeugnisTab(db::Connection *con, Umgebung umgebung, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Impl>(con, std::move(umgebung)))
{
    auto *haupt = new QVBoxLayout(this);
    auto *oben = new QHBoxLayout;
    oben->addWidget(new QLabel(QStringLiteral("Aktueller Abschnitt:"), this));
    lblAbschnitt = new QLabel(d->umgebung.aktAbschnittBez, this);
    lblAbschnitt->setObjectName(QStringLiteral("lblAbschnitt"));
    QFont f = lblAbschnitt->font();
    f.setBold(true);
    lblAbschnitt->setFont(f);
    oben->addWidget(lblAbschnitt);
    oben->addStretch();
    haupt->addLayout(oben);
    // The switch and the section below the current one: in one row they were wider than the pane
    // beside the backstage menu.
    auto *wahl = new QHBoxLayout;
    chbxExpOrtZeugnisDaten = new QCheckBox(QStringLiteral("Zeugnisdaten exportieren"), this);
    chbxExpOrtZeugnisDaten->setObjectName(QStringLiteral("chbxExpOrtZeugnisDaten"));
    wahl->addWidget(chbxExpOrtZeugnisDaten);
    wahl->addSpacing(24);
    edJahr = new QComboBox(this);
    edJahr->setObjectName(QStringLiteral("edJahr"));
    for (const auto &a : d->umgebung.abschnitte)
        edJahr->addItem(a.second, a.first);
    // Each entry carries the section ID as its data, which Einstellungen later reads back. If the
    // current section is not among the entries, findData gives -1 and the box stays on its first
    // entry.
    const int akt = edJahr->findData(d->umgebung.aktAbschnitt);
    if (akt >= 0)
        edJahr->setCurrentIndex(akt);
    wahl->addWidget(edJahr);
    wahl->addStretch();
    haupt->addLayout(wahl);

    d->grpFaecher = new QGroupBox(QStringLiteral("Fächer"), this);
    d->grpFaecher->setObjectName(QStringLiteral("grpFaecher"));
    d->grpFaecher->setEnabled(false);
    auto *g = new QVBoxLayout(d->grpFaecher);
    auto *optionen = new QGridLayout;
    chbxZeugnisRelevant = new QCheckBox(QStringLiteral("Nur Zeugnis-relevante Fächer zeigen"), d->grpFaecher);
    chbxZeugnisRelevant->setObjectName(QStringLiteral("chbxZeugnisRelevant"));
    chbxZeugnisRelevant->setChecked(true);
    chbxNoteAlsKlartext = new QCheckBox(QStringLiteral("Note als Klartext ausgeben"), d->grpFaecher);
    chbxNoteAlsKlartext->setObjectName(QStringLiteral("chbxNoteAlsKlartext"));
    chbxNoteAlsKlartext->setChecked(true);
    chbxPunkte = new QCheckBox(QStringLiteral("Noten als Punkte exportieren"), d->grpFaecher);
    chbxPunkte->setObjectName(QStringLiteral("chbxPunkte"));
    chbxTendenz = new QCheckBox(QStringLiteral("Klartext mit Tendenz"), d->grpFaecher);
    chbxTendenz->setObjectName(QStringLiteral("chbxTendenz"));
    // One box per row, so that the tab fits beside the options of the export.
    optionen->addWidget(chbxZeugnisRelevant, 0, 0);
    optionen->addWidget(chbxPunkte, 1, 0);
    optionen->addWidget(chbxNoteAlsKlartext, 2, 0);
    optionen->addWidget(chbxTendenz, 3, 0);
    g->addLayout(optionen);
    // Disabled one by one in addition to the group: enabling a group box does not enable children
    // that were disabled explicitly. So they stay locked until a read of the subjects has
    // succeeded.
    for (QCheckBox *b : {chbxZeugnisRelevant, chbxNoteAlsKlartext, chbxPunkte, chbxTendenz})
        b->setEnabled(false);

    chlbxFaecher = new ztab::DreiSpaltenListe(d->grpFaecher);
    chlbxFaecher->setObjectName(QStringLiteral("chlbxFaecher"));
    // With this policy Qt builds the context menu from the list's own actions, so no menu code is
    // needed.
    chlbxFaecher->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *mniActivate = new QAction(QStringLiteral("Alle aktivieren"), chlbxFaecher);
    auto *mnoDeactivate = new QAction(QStringLiteral("Alle deaktivieren"), chlbxFaecher);
    chlbxFaecher->addAction(mniActivate);
    chlbxFaecher->addAction(mnoDeactivate);
    g->addWidget(chlbxFaecher, 1);

    auto *details = new QGridLayout;
    details->addWidget(new QLabel(QStringLiteral("Fachdaten:"), d->grpFaecher), 0, 0);
    details->addWidget(new QLabel(QStringLiteral("Abschnittsdaten:"), d->grpFaecher), 2, 0);
    dlExpFaecher = new TDualList(d->grpFaecher);
    dlExpFaecher->setObjectName(QStringLiteral("dlExpFaecher"));
    dlExpFaecher->setFixedHeight(140);
    dlExpFaecher->setVerfuegbar(ztab::FachDetailsAngebot());
    dlExpAbschnitt = new TDualList(d->grpFaecher);
    dlExpAbschnitt->setObjectName(QStringLiteral("dlExpAbschnitt"));
    dlExpAbschnitt->setFixedHeight(140);
    dlExpAbschnitt->setVerfuegbar(ztab::AbschnittDetailsAngebot(d->umgebung.schulform));
    dlExpAbschnitt->setLinksSortiert(true);
    // One above the other, each as wide as the tab: side by side their names were cut off.
    details->addWidget(dlExpFaecher, 1, 0);
    details->addWidget(dlExpAbschnitt, 3, 0);
    g->addLayout(details);
    haupt->addWidget(d->grpFaecher, 1);

    // clicked and activated answer to the user, not to setChecked or setCurrentIndex. The handlers
    // can therefore change each other's boxes without calling each other, and code that sets the
    // switch itself must also do the handler's work, as EinstellungenSetzen and Ausschalten do.
    connect(chbxExpOrtZeugnisDaten, &QCheckBox::clicked, this, [this] { chbxExpOrtZeugnisDatenClick(); });
    connect(edJahr, &QComboBox::activated, this, [this] { edJahrCloseUp(); });
    connect(chbxZeugnisRelevant, &QCheckBox::clicked, this, [this] { chbxZeugnisRelevantClick(); });
    connect(chbxNoteAlsKlartext, &QCheckBox::clicked, this, [this] { chbxNoteAlsKlartextClick(); });
    connect(chbxPunkte, &QCheckBox::clicked, this, [this] { chbxPunkteClick(); });
    // itemChanged, unlike the signals above, is also sent when code changes an item, hence the
    // check of fuellt.
    connect(chlbxFaecher, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!d->fuellt)
            chlbxFaecherClickCheck(item);
    });
    connect(mniActivate, &QAction::triggered, this, [this] { AlleSetzen(true); });
    connect(mnoDeactivate, &QAction::triggered, this, [this] { AlleSetzen(false); });
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
TZeugnisTab::~TZeugnisTab() = default;

// The reference points into this tab and is valid only as long as the tab lives. Changes made in
// the widgets reach most exporter options only with the next EigenschaftenSetzen.
TZeugnisExpOrt &TZeugnisTab::Export()
{
    return d->exp;
}

void TZeugnisTab::chbxExpOrtZeugnisDatenClick()
{
    const bool an = chbxExpOrtZeugnisDaten->isChecked();
    d->grpFaecher->setEnabled(an);
    if (an) {
        ZeugnisFaecherAktualisieren();
    } else {
        FaecherLeeren();
    }
}

// activated is also sent when the same term is chosen again, which reads the subjects anew and
// ticks them all. With the export switched off nothing is read; the term is picked up from the box
// when it is switched on.
void TZeugnisTab::edJahrCloseUp()
{
    if (chbxExpOrtZeugnisDaten->isChecked())
        ZeugnisFaecherAktualisieren();
}

// The option stays as the users know it: it reads the subjects again and ticks them all, the
// subjects listed do not depend on it.
void TZeugnisTab::chbxZeugnisRelevantClick()
{
    // Only this option is handed over; term and students stay as the last refresh left them in the
    // exporter.
    d->exp.NurZeugnisRelevant = chbxZeugnisRelevant->isChecked();
    d->exp.SelectList = &d->selectList;
    if (!d->exp.FaecherListeHolen())
        ui::MessageDialog(d->exp.Fehler(), ui::mtError, ui::mbOK);
    ListeFuellen();
}

// Carries one tick into the record with the same index. This relies on the list being neither
// sorted nor filtered apart from Faecher.
void TZeugnisTab::chlbxFaecherClickCheck(QListWidgetItem *item)
{
    if (!item)
        return;
    const int i = chlbxFaecher->row(item);
    if (i >= 0 && i < d->exp.Faecher.size())
        d->exp.Faecher[i].Aktiv = item->checkState() == Qt::Checked;
}

// Plain text and points exclude each other, and each handler clears the other side. Unticking
// changes nothing else, so both may be off.
void TZeugnisTab::chbxNoteAlsKlartextClick()
{
    if (chbxNoteAlsKlartext->isChecked())
        chbxPunkte->setChecked(false);
}

// The tendency belongs to the plain text and goes with it. With plain text and tendency ticked, a
// click on points leaves only points; a later click on plain text removes the points but does not
// bring the tendency back.
void TZeugnisTab::chbxPunkteClick()
{
    if (chbxPunkte->isChecked()) {
        chbxNoteAlsKlartext->setChecked(false);
        chbxTendenz->setChecked(false);
    }
}

// The guard keeps each setCheckState from running the click handler, so the records are set in a
// loop of their own. Both loops are needed to keep ticks and Aktiv equal.
void TZeugnisTab::AlleSetzen(bool aktiv)
{
    d->fuellt = true;
    for (int i = 0; i < chlbxFaecher->count(); ++i)
        chlbxFaecher->item(i)->setCheckState(aktiv ? Qt::Checked : Qt::Unchecked);
    for (TFachRec &f : d->exp.Faecher)
        f.Aktiv = aktiv;
    d->fuellt = false;
}

// Builds one row per record, in the order of Faecher, and resets every subject to active. Earlier
// ticks are lost, so a caller that wants others must set them afterwards.
void TZeugnisTab::ListeFuellen()
{
    d->fuellt = true;
    chlbxFaecher->clear();
    for (TFachRec &f : d->exp.Faecher) {
        auto *item = new QListWidgetItem(f.FachKrz, chlbxFaecher);
        // The ID travels with the row so that Einstellungen can collect the ticked subjects from
        // the list alone.
        item->setData(Qt::UserRole, f.Fach_ID);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        f.Aktiv = true;
    }
    d->fuellt = false;
}

// Empties rows, records and abbreviations together, so that no row index points to a stale record.
// The option boxes are locked but keep their ticks.
void TZeugnisTab::FaecherLeeren()
{
    d->fuellt = true;
    chlbxFaecher->clear();
    d->fuellt = false;
    d->exp.Faecher.clear();
    d->selectList.clear();
    for (QCheckBox *b : {chbxZeugnisRelevant, chbxNoteAlsKlartext, chbxPunkte, chbxTendenz})
        b->setEnabled(false);
}

// The general part comes from the host's callback, or from the defaults if none is set. The
// certificate part is always replaced by what this tab shows.
TTextExportEinstellungen TZeugnisTab::AlleEinstellungen() const
{
    TTextExportEinstellungen e =
        d->umgebung.einstellungen ? d->umgebung.einstellungen() : TTextExportEinstellungen();
    e.zeugnis = Einstellungen();
    return e;
}

void TZeugnisTab::EigenschaftenSetzen()
{
    TZeugnisExpOrt &x = d->exp;
    // Copied before Einstellen runs, so that the records can be put back whatever that call does
    // to them.
    const QList<TFachRec> faecher = x.Faecher;
    x.Einstellen(AlleEinstellungen(), d->umgebung.schulform);
    x.Faecher = faecher; // the ticks stay as the list shows them
    x.SelectList = &d->selectList;
}

void TZeugnisTab::ZeugnisFaecherAktualisieren()
{
    ztab::ZeugnisSanduhr sanduhr;
    d->exp.Schueler_IDs = d->umgebung.schuelerIds ? d->umgebung.schuelerIds() : QString();
    // Has to come before the read, which works with the options held by the exporter and not with
    // the widgets.
    EigenschaftenSetzen();
    const bool ok = d->exp.FaecherListeHolen();
    // Done on failure too, so that the list matches whatever Faecher holds after the attempt.
    ListeFuellen();
    if (!ok) {
        ui::MessageDialog(d->exp.Fehler(), ui::mtError, ui::mbOK);
        return;
    }
    for (QCheckBox *b : {chbxZeugnisRelevant, chbxNoteAlsKlartext, chbxPunkte, chbxTendenz})
        b->setEnabled(true);
}

// True if there is at least one column to write. Subject columns need both an active subject and a
// chosen subject detail; section columns need just a section detail. Five ticked subjects without
// any detail give false, no ticked subject but a chosen "Zeugnisdatum" gives true.
bool TZeugnisTab::ZeugnisModusAktiv() const
{
    return chbxExpOrtZeugnisDaten->isChecked() &&
           ((d->exp.AnzahlAktiv() > 0 && !dlExpFaecher->Auswahl().isEmpty()) ||
            !dlExpAbschnitt->Auswahl().isEmpty());
}

// To be called before the exporter is asked for student data: it hands over the current choices
// and prepares the reads. On false the user has already seen the error.
bool TZeugnisTab::ZeugnisSpaltenEinstellen()
{
    EigenschaftenSetzen();
    if (!d->exp.Initialisieren()) {
        ui::MessageDialog(
            QStringLiteral("Die Zeugnisdaten können nicht gelesen werden:\n%1").arg(d->exp.Fehler()),
            ui::mtError, ui::mbOK);
        return false;
    }
    return true;
}

TZeugnisEinstellungen TZeugnisTab::Einstellungen() const
{
    TZeugnisEinstellungen z;
    z.aktiv = chbxExpOrtZeugnisDaten->isChecked();
    // An empty box has no data, which toInt turns into 0.
    z.sjaId = edJahr->currentData().toInt();
    z.nurRelevanteFaecher = chbxZeugnisRelevant->isChecked();
    z.punkte = chbxPunkte->isChecked();
    z.notenKlartext = chbxNoteAlsKlartext->isChecked();
    z.tendenz = chbxTendenz->isChecked();
    for (int i = 0; i < chlbxFaecher->count(); ++i)
        if (chlbxFaecher->item(i)->checkState() == Qt::Checked)
            z.faecher.append(chlbxFaecher->item(i)->data(Qt::UserRole).toInt());
    z.faecherFelder = dlExpFaecher->Auswahl();
    z.abschnittFelder = dlExpAbschnitt->Auswahl();
    return z;
}

void TZeugnisTab::EinstellungenSetzen(const TZeugnisEinstellungen &z)
{
    chbxExpOrtZeugnisDaten->setChecked(z.aktiv);
    d->grpFaecher->setEnabled(z.aktiv);
    if (!z.aktiv) {
        FaecherLeeren();
        return;
    }
    // Comes before the saved choices are applied, because the refresh rebuilds the list and ticks
    // every subject.
    ZeugnisFaecherAktualisieren();
    // The term of the template is shown without reading its subjects.
    const int jahr = edJahr->findData(z.sjaId);
    // A term that is not offered gives -1 and leaves the selection alone.
    if (jahr >= 0)
        edJahr->setCurrentIndex(jahr);
    chbxZeugnisRelevant->setChecked(z.nurRelevanteFaecher);
    chbxPunkte->setChecked(z.punkte);
    chbxNoteAlsKlartext->setChecked(z.notenKlartext);
    chbxTendenz->setChecked(z.tendenz);
    AlleSetzen(false);
    // Set again because AlleSetzen has just cleared the guard.
    d->fuellt = true;
    // Matches by subject ID, not by position. With 3 and 7 saved and the subjects 3 and 5 listed,
    // only 3 is ticked; 7 is passed over silently.
    for (int i = 0; i < chlbxFaecher->count() && i < d->exp.Faecher.size(); ++i) {
        if (z.faecher.contains(d->exp.Faecher.at(i).Fach_ID)) {
            chlbxFaecher->item(i)->setCheckState(Qt::Checked);
            d->exp.Faecher[i].Aktiv = true;
        }
    }
    d->fuellt = false;
    // A detail already chosen is not chosen twice: it would give the same columns twice.
    for (const QString &feld : z.faecherFelder)
        if (!feld.isEmpty() && !dlExpFaecher->Auswahl().contains(feld))
            dlExpFaecher->Waehlen(feld);
    for (const QString &feld : z.abschnittFelder)
        if (!feld.isEmpty() && !dlExpAbschnitt->Auswahl().contains(feld))
            dlExpAbschnitt->Waehlen(feld);
}

void TZeugnisTab::Ausschalten()
{
    chbxExpOrtZeugnisDaten->setChecked(false);
    d->grpFaecher->setEnabled(false);
    FaecherLeeren();
}
