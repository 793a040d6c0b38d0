/*
 * Collects partial grades for a group in a grid window, with a separate dialog that chooses class
 * or course, subject, kind, date and teacher. The window has two modes, set before it is built: in
 * one the dialog opens once the window is shown and its TTLOptionen go to the data object; in the
 * other, two filter boxes pick the rows that FilterLaden reads. Edits stay in the table mdTL until
 * Speichern. The buttons that replace the rows go through SpeichernFragen first, and closing does
 * the same unless m_ohneFrage is set.
 */
#include "groups/grids/gruppenteilleistungen.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "signin/mtnuser.h"
#include "ui/datagrid.h"
#include "ui/datumfeld.h"
#include "ui/modalhook.h"

namespace groups {

namespace {

// Wide enough for a whole date and for the hint of an empty field.
void datumsbreite(QLineEdit *feld)
{
    // The wider of the two sample texts counts; the first has one digit more than a real date and
    // so gives some slack. With 80 pixels of text and a frame of 2 the minimum is 80 + 4 + 12 =
    // 96.
    const QFontMetrics fm(feld->font());
    const int text = std::max(fm.horizontalAdvance(QStringLiteral("00.00.00000")),
                              fm.horizontalAdvance(QStringLiteral("TT.MM.JJJJ")));
    feld->setMinimumWidth(text + 2 * feld->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 12);
}

// An entry shows "M - Mathematik" with mitText and "M" without; an entry that has no text shows
// its krz alone. The ID travels as item data. The first entry added to an empty box becomes
// current, so the selection is taken back at the end.
void fuellen(QComboBox *cb, const QList<TTLEintrag> &liste, bool mitText)
{
    cb->clear();
    for (const TTLEintrag &e : liste)
        cb->addItem(mitText && !e.text.isEmpty() ? e.krz + QStringLiteral(" - ") + e.text : e.krz, e.ID);
    cb->setCurrentIndex(-1);
}

int gewaehlt(const QComboBox *cb)
{
    return cb->currentIndex() >= 0 ? cb->currentData().toInt() : -1;
}

// Undoes the display form of fuellen: "M - Mathematik" gives "M", and an entry without the
// separator comes back whole.
QString krzVon(const QComboBox *cb)
{
    return cb->currentIndex() >= 0 ? cb->currentText().section(QStringLiteral(" - "), 0, 0) : QString();
}

} // namespace

// --- the options dialog

TFrm_GruppenTeilleistungOptionen::TFrm_GruppenTeilleistungOptionen(db::Connection &c, int sjaId,
                                                                   QWidget *parent)
    : QDialog(parent), m_c(c), m_sja(sjaId)
{
    setObjectName(QStringLiteral("TFrm_GruppenTeilleistungOptionen"));
    setWindowTitle(QStringLiteral("Optionen für Eingabe von Teilleistungen"));
    auto *lay = new QVBoxLayout(this);
    auto *fuer = new QGroupBox(QStringLiteral("Eingabe für"), this);
    auto *fl = new QHBoxLayout(fuer);
    rbKlasse = new QRadioButton(QStringLiteral("Klasse"), fuer);
    rbKurs = new QRadioButton(QStringLiteral("Kurs"), fuer);
    rbKlasse->setChecked(true);
    fl->addWidget(rbKlasse);
    fl->addWidget(rbKurs);
    lay->addWidget(fuer);

    grpKlasse = new QGroupBox(QStringLiteral("Klasse und Fach auswählen"), this);
    auto *kl = new QFormLayout(grpKlasse);
    cbKlasse = new QComboBox(grpKlasse);
    cbFach = new QComboBox(grpKlasse);
    kl->addRow(QStringLiteral("Klasse"), cbKlasse);
    kl->addRow(QStringLiteral("Fach"), cbFach);
    lay->addWidget(grpKlasse);

    grpKurs = new QGroupBox(QStringLiteral("Kurs auswählen"), this);
    auto *ku = new QFormLayout(grpKurs);
    cbKursFach = new QComboBox(grpKurs);
    cbKurs = new QComboBox(grpKurs);
    ku->addRow(QStringLiteral("Fach"), cbKursFach);
    ku->addRow(QStringLiteral("Kurs"), cbKurs);
    lay->addWidget(grpKurs);
    grpKurs->hide();

    auto *weitere = new QGroupBox(QStringLiteral("Weitere Optionen"), this);
    auto *wl = new QFormLayout(weitere);
    cbArt = new QComboBox(weitere);
    edDatum = new TDatumFeld(weitere);
    edDatum->setDate(QDate::currentDate());
    datumsbreite(edDatum);
    cbLehrer = new QComboBox(weitere);
    cbLehrer->installEventFilter(this);
    edBemerkung = new QLineEdit(weitere);
    edBemerkung->setMaxLength(100);
    wl->addRow(QStringLiteral("Art der Teilleistung"), cbArt);
    wl->addRow(QStringLiteral("Datum"), edDatum);
    wl->addRow(QStringLiteral("Notenvergabe durch"), cbLehrer);
    wl->addRow(QStringLiteral("Bemerkung"), edBemerkung);
    lay->addWidget(weitere);
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &TFrm_GruppenTeilleistungOptionen::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(knoepfe);

    db::ResultSet rs;
    cbKlasse->clear();
    if (m_c.select(QStringLiteral("select ID, Klasse from Klassen where Schuljahresabschnitts_ID=? order by "
                                  "Sortierung, Klasse"),
                   rs, {m_sja}))
        for (const QVariantList &r : std::as_const(rs.rows))
            cbKlasse->addItem(r.at(1).toString(), r.at(0));
    cbKlasse->setCurrentIndex(-1);
    fuellen(cbArt, teilleistung::Arten(m_c), false);
    // The dependent boxes stay off until the choice they hang on has been made.
    cbFach->setEnabled(false);
    cbKurs->setEnabled(false);
    cbLehrer->setEnabled(false);

    // Connected after the first filling, so the handlers see no signals from it.
    connect(cbKlasse, &QComboBox::currentIndexChanged, this, [this] { klasseGewaehlt(); });
    connect(cbFach, &QComboBox::currentIndexChanged, this, [this] { fachGewaehlt(); });
    connect(cbKursFach, &QComboBox::currentIndexChanged, this, [this] { kursFachGewaehlt(); });
    connect(cbKurs, &QComboBox::currentIndexChanged, this, [this] { kursGewaehlt(); });
    connect(rbKurs, &QRadioButton::toggled, this, [this] { gruppeUmschalten(); });
}

// Shows the group that fits the chosen button. The subjects with courses are read when the course
// side is first opened and kept as long as the list is not empty. Choices on the hidden side are
// not cleared; Optionen decides which side counts.
void TFrm_GruppenTeilleistungOptionen::gruppeUmschalten()
{
    const bool kurs = rbKurs->isChecked();
    grpKlasse->setVisible(!kurs);
    grpKurs->setVisible(kurs);
    if (kurs && cbKursFach->count() == 0)
        fuellen(cbKursFach, teilleistung::FaecherMitKursen(m_c), true);
    adjustSize();
}

void TFrm_GruppenTeilleistungOptionen::klasseGewaehlt()
{
    cbLehrer->clear();
    cbLehrer->setEnabled(false);
    fuellen(cbFach, teilleistung::FaecherDerKlasse(m_c, m_sja, gewaehlt(cbKlasse)), true);
    cbFach->setEnabled(gewaehlt(cbKlasse) > 0);
}

// Also runs when the box loses its selection, for instance when it is cleared for another class;
// the lookup is made only with both IDs present.
void TFrm_GruppenTeilleistungOptionen::fachGewaehlt()
{
    if (gewaehlt(cbKlasse) > 0 && gewaehlt(cbFach) > 0)
        lehrerSetzen(teilleistung::LehrerFuerKlasseFach(m_c, m_sja, gewaehlt(cbKlasse), gewaehlt(cbFach)));
}

void TFrm_GruppenTeilleistungOptionen::kursFachGewaehlt()
{
    const int fach = gewaehlt(cbKursFach);
    cbKurs->setEnabled(fach > 0);
    if (fach > 0)
        fuellen(cbKurs, teilleistung::KurseDesFachs(m_c, m_sja, fach), true);
    else
        cbKurs->clear();
}

void TFrm_GruppenTeilleistungOptionen::kursGewaehlt()
{
    if (gewaehlt(cbKurs) > 0)
        lehrerSetzen(teilleistung::LehrerFuerKurs(m_c, gewaehlt(cbKurs)));
}

// A list with one entry is preselected, so its ID is in the options at once; with none, or with
// two and more, the box is enabled but has no choice.
void TFrm_GruppenTeilleistungOptionen::lehrerSetzen(const QList<TTLEintrag> &lehrer)
{
    cbLehrer->clear();
    for (const TTLEintrag &e : lehrer)
        cbLehrer->addItem(e.text + QStringLiteral(" (") + e.krz + QLatin1Char(')'), e.ID);
    cbLehrer->setEnabled(true);
    // One teacher: he gives the grades.
    cbLehrer->setCurrentIndex(lehrer.size() == 1 ? 0 : -1);
}

// Opens nothing itself: it tells whether the teacher list may open and otherwise names the missing
// choice in a message. The list depends on class and subject, or on the course, so these must be
// chosen first.
bool TFrm_GruppenTeilleistungOptionen::LehrerlisteOeffnen()
{
    if (!rbKurs->isChecked() && (gewaehlt(cbKlasse) <= 0 || gewaehlt(cbFach) <= 0)) {
        util::MessageDialog(QStringLiteral("Bitte wählen Sie eine Klasse und ein Fach aus"), util::mtError,
                            util::mbOK);
        return false;
    }
    if (rbKurs->isChecked() && (gewaehlt(cbKursFach) <= 0 || gewaehlt(cbKurs) <= 0)) {
        util::MessageDialog(QStringLiteral("Bitte wählen Sie ein Fach und einen Kurs aus"), util::mtError,
                            util::mbOK);
        return false;
    }
    return true;
}

bool TFrm_GruppenTeilleistungOptionen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cbLehrer && event->type() == QEvent::MouseButtonPress && !LehrerlisteOeffnen())
        return true;
    return QDialog::eventFilter(watched, event);
}

// Turns the controls into plain values; the radio button decides whether the subject comes from
// the class or the course side. The class is taken over in both modes, so readers have to go by
// kurs. Nothing chosen becomes 0 for class and kind, since std::max(-1, 0) is 0, but stays -1 for
// subject, course and teacher.
TTLOptionen TFrm_GruppenTeilleistungOptionen::Optionen() const
{
    TTLOptionen o;
    o.kurs = rbKurs->isChecked();
    o.TL_Klasse = cbKlasse->currentIndex() >= 0 ? cbKlasse->currentText() : QString();
    o.TL_Klasse_ID = std::max(gewaehlt(cbKlasse), 0);
    o.TL_Fach_ID = o.kurs ? gewaehlt(cbKursFach) : gewaehlt(cbFach);
    o.TL_Fach = o.kurs ? krzVon(cbKursFach) : krzVon(cbFach);
    o.TL_Kurs_ID = o.kurs ? gewaehlt(cbKurs) : -1;
    o.TL_Kurs = o.kurs ? krzVon(cbKurs) : QString();
    o.TL_Art_ID = std::max(gewaehlt(cbArt), 0);
    o.TL_ArtText = cbArt->currentIndex() >= 0 ? cbArt->currentText() : QString();
    o.TL_Datum = edDatum->date();
    o.TL_Lehrer_ID = gewaehlt(cbLehrer);
    o.TL_Lehrer = cbLehrer->currentIndex() >= 0 ? cbLehrer->currentText() : QString();
    o.TL_Bemerkung = edBemerkung->text();
    return o;
}

// An empty text from OptionenPruefen means the options are usable; any other text is shown and the
// dialog stays open with its entries.
void TFrm_GruppenTeilleistungOptionen::accept()
{
    const QString meldung = teilleistung::OptionenPruefen(Optionen());
    if (!meldung.isEmpty()) {
        util::MessageDialog(meldung, util::mtError, util::mbOK);
        return;
    }
    QDialog::accept();
}

// --- the grid

TFrm_GruppenTeilleistungen::TFrm_GruppenTeilleistungen(std::unique_ptr<TGruppenTeilleistungenDaten> daten,
                                                       QWidget *parent)
    : TGitterFenster(parent), m_daten(std::move(daten))
{
    setObjectName(QStringLiteral("TFrm_GruppenTeilleistungen"));
    setWindowTitle(QStringLiteral("Teilleistungsnoten eingeben"));

    grpIndiv = new QGroupBox(this);
    auto *il = new QFormLayout(grpIndiv);
    lblFach = new QLabel(grpIndiv);
    lblLehrer = new QLabel(grpIndiv);
    lblKlasse = new QLabel(grpIndiv);
    lblArt = new QLabel(grpIndiv);
    lblKlasseKurs = new QLabel(QStringLiteral("Klasse"), grpIndiv);
    il->addRow(QStringLiteral("Fach"), lblFach);
    il->addRow(QStringLiteral("Notenvergabe durch"), lblLehrer);
    il->addRow(lblKlasseKurs, lblKlasse);
    il->addRow(QStringLiteral("Teilleistung"), lblArt);
    btnNeueAuswahl = new QPushButton(QStringLiteral("Neue Auswahl"), grpIndiv);
    il->addRow(QString(), btnNeueAuswahl);
    oben()->addWidget(grpIndiv);

    grpFilter = new QGroupBox(QStringLiteral("Auswahlkriterien"), this);
    auto *fl = new QHBoxLayout(grpFilter);
    fl->addWidget(new QLabel(QStringLiteral("Fach"), grpFilter));
    cbFilterFach = new QComboBox(grpFilter);
    fl->addWidget(cbFilterFach);
    fl->addWidget(new QLabel(QStringLiteral("Teilleistungsart"), grpFilter));
    cbFilterArt = new QComboBox(grpFilter);
    fl->addWidget(cbFilterArt);
    btnAktualisieren = new QPushButton(QStringLiteral("Aktualisieren"), grpFilter);
    btnAktualisieren->setEnabled(false);
    fl->addWidget(btnAktualisieren);
    fl->addSpacing(20);
    edDatum = new TDatumFeld(grpFilter);
    edDatum->setDate(QDate::currentDate());
    // Beside the filter the field gets no more room than it asks for: the whole date must show.
    datumsbreite(edDatum);
    fl->addWidget(edDatum);
    btnDatum = new QPushButton(QStringLiteral("Datum übernehmen"), grpFilter);
    fl->addWidget(btnDatum);
    chbDatumAuchVorhanden =
        new QCheckBox(QStringLiteral("Datum auch übernehmen, wenn schon vorhanden "), grpFilter);
    fl->addWidget(chbDatumAuchVorhanden);
    fl->addStretch();
    oben()->addWidget(grpFilter);

    db::MemTable &t = m_daten->mdTL();
    const QStringList sichtbar{"NameVorname", "Kursart", "Datum", "NotenKrz", "Bemerkung"};
    for (int i = 0; i < t.fieldCount(); ++i) {
        db::Field *f = t.field(i);
        f->setVisible(sichtbar.contains(f->fieldName()));
        f->setReadOnly(f->fieldName() == QLatin1String("NameVorname") ||
                       f->fieldName() == QLatin1String("Kursart"));
    }
    setDataset(&t);
    m_daten->geaendert = [this] { aenderungMelden(); };

    // Shared by both filter boxes, because a refresh needs a subject and a kind. While
    // anzeigeAnpassen fills the boxes their signals pass through here too, and end with the button
    // off because fuellen leaves index -1.
    auto filterBereit = [this] {
        btnAktualisieren->setEnabled(cbFilterFach->currentIndex() >= 0 && cbFilterArt->currentIndex() >= 0);
    };
    connect(cbFilterFach, &QComboBox::currentIndexChanged, this, filterBereit);
    connect(cbFilterArt, &QComboBox::currentIndexChanged, this, filterBereit);
    connect(btnAktualisieren, &QPushButton::clicked, this, [this] {
        if (SpeichernFragen())
            FilterLaden();
    });
    connect(btnDatum, &QPushButton::clicked, this, [this] {
        // An invalid date must not reach the rows. The date field's own error text is preferred;
        // the general prompt covers the case in which it has none.
        if (!edDatum->date().isValid()) {
            const QString fehler = edDatum->fehlertext();
            util::MessageDialog(fehler.isEmpty() ? QStringLiteral("Bitte ein Datum eingeben (TT.MM.JJJJ).") : fehler,
                                util::mtError, util::mbOK);
            return;
        }
        m_daten->DatumUebernehmen(edDatum->date(), chbDatumAuchVorhanden->isChecked());
    });
    connect(btnNeueAuswahl, &QPushButton::clicked, this, [this] {
        if (SpeichernFragen())
            AuswahlLaden();
    });
    uebernehmenSchliesst([this] { return Speichern(); });
    connect(btnAbbrechen(), &QPushButton::clicked, this, [this] { reject(); });
    // Comes last, because it fills the filter boxes whose signals are connected above. The mode
    // must already be set in the data object.
    anzeigeAnpassen();
}

TFrm_GruppenTeilleistungen::~TFrm_GruppenTeilleistungen() = default;

// Shows one of the two groups, depending on the mode. The filter boxes are filled only in filter
// mode, so there is nothing to choose from in the other.
void TFrm_GruppenTeilleistungen::anzeigeAnpassen()
{
    grpIndiv->setVisible(m_daten->IndividuellerModus);
    grpFilter->setVisible(!m_daten->IndividuellerModus);
    if (!m_daten->IndividuellerModus) {
        fuellen(cbFilterFach, m_daten->FilterFaecher(), false);
        fuellen(cbFilterArt, m_daten->FilterArten(), false);
    }
}

void TFrm_GruppenTeilleistungen::panelFuellen()
{
    const TTLOptionen &o = m_daten->Optionen;
    lblFach->setText(o.TL_Fach);
    lblLehrer->setText(o.TL_Lehrer);
    lblKlasseKurs->setText(o.kurs ? QStringLiteral("Kurs") : QStringLiteral("Klasse"));
    lblKlasse->setText(o.kurs ? o.TL_Kurs : o.TL_Klasse);
    lblArt->setText(o.TL_ArtText);
}

// optionenWaehlen, when set, supplies the options instead of the dialog, so the window can be
// driven without one. An empty result means cancelled: rows and panel stay as they are and the
// caller gets false.
bool TFrm_GruppenTeilleistungen::AuswahlLaden()
{
    std::optional<TTLOptionen> o;
    if (optionenWaehlen)
        o = optionenWaehlen();
    else {
        TFrm_GruppenTeilleistungOptionen dlg(m_daten->Verbindung(), m_daten->FSJA_ID, this);
        if (ui::execModal(&dlg) == QDialog::Accepted)
            o = dlg.Optionen();
    }
    if (!o)
        return false;
    m_daten->AuswahlLaden(*o);
    panelFuellen();
    grid()->resizeColumnsToContents();
    // Switched off after the load, so that nothing reported while loading leaves the button on.
    btnUebernehmen()->setEnabled(false);
    return true;
}

bool TFrm_GruppenTeilleistungen::FilterLaden()
{
    if (cbFilterFach->currentIndex() < 0 || cbFilterArt->currentIndex() < 0)
        return false;
    const bool ok =
        m_daten->FilterLaden(cbFilterFach->currentData().toInt(), cbFilterArt->currentData().toInt());
    grid()->resizeColumnsToContents();
    btnUebernehmen()->setEnabled(false);
    return ok;
}

bool TFrm_GruppenTeilleistungen::Speichern()
{
    return speichernUeber([this](QString *fehler) { return m_daten->Speichern(fehler); });
}

// Tells the caller whether it may replace the rows or close. An entry that cannot be posted stops
// it, as does Cancel; Yes goes on only if the save succeeds. No goes on without saving and leaves
// FModified as it is, so the caller has to reload or close.
bool TFrm_GruppenTeilleistungen::SpeichernFragen()
{
    if (!offeneEingabeBuchen())
        return false;
    if (!m_daten->FModified)
        return true;
    switch (Frage(QStringLiteral("Daten speichern?"), util::mtConfirmation,
                  util::mbYes | util::mbNo | util::mbCancel)) {
    case util::mrYes:
        return Speichern();
    case util::mrNo:
        return true;
    default:
        return false;
    }
}

void TFrm_GruppenTeilleistungen::showEvent(QShowEvent *event)
{
    TGitterFenster::showEvent(event);
    if (m_gezeigt || !m_daten->IndividuellerModus)
        return;
    // Set before the dialog is started, so a second show does not ask again. The timer with 0 lets
    // this show event finish first; the modal dialog then opens from the event loop.
    m_gezeigt = true;
    // Cancelled on opening: the form closes without a grid.
    QTimer::singleShot(0, this, [this] {
        if (!AuswahlLaden()) {
            // Set before reject, so that schliessenErlaubt raises no question about a window that
            // never got its rows.
            m_ohneFrage = true;
            QDialog::reject();
        }
    });
}

bool TFrm_GruppenTeilleistungen::schliessenErlaubt()
{
    return m_ohneFrage || SpeichernFragen();
}

namespace {

// Builds the window for both actions. indiv picks the mode and has to be in the data object before
// the constructor runs, which already reads it. Without a connection there is no window and the
// caller gets null.
std::unique_ptr<QWidget> erzeugen(TGruppenAktion &engine, bool indiv)
{
    db::Connection *c = engine.Verbindung();
    if (!c)
        return nullptr;
    auto daten = std::make_unique<TGruppenTeilleistungenDaten>(
        *c, EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : engine.Schuljahresabschnitts_ID);
    daten->IndividuellerModus = indiv;
    daten->Schueler_IDs = engine.SchuelerListe();
    // Without a signed-in user right 23 counts as missing and the teacher ID is 0.
    daten->Recht23 = MtnUser && MtnUser->Darf(23);
    daten->Lehrer_ID = MtnUser ? MtnUser->Lehrer_ID() : 0;
    return std::make_unique<TFrm_GruppenTeilleistungen>(std::move(daten));
}

} // namespace

} // namespace groups

TESSIL_GRUPPEN_DIALOG(
    gaTeilleistungenNotenVorbereitet, TFrm_GruppenTeilleistungen,
    [](groups::TGruppenAktion &e) { return groups::erzeugen(e, false); }, nullptr);
TESSIL_GRUPPEN_DIALOG(
    gaTeilleistungenNeueAnlegen, TFrm_GruppenTeilleistungen,
    [](groups::TGruppenAktion &e) { return groups::erzeugen(e, true); }, nullptr);
